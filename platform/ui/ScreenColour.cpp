// SPDX-License-Identifier: MIT
#include "ScreenColour.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QWidget>

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// In RGB32 the top byte is always set, so black is 0xff000000 and the mask compares the colour
// alone. An image without pixels counts as black.
bool allBlack(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if ((row[x] & 0xffffff) != 0)
                return false;
    }
    return true;
}

// The part of the portal's request path that names this connection: the
// unique name without its colon, dots as underscores.
QString senderPart(const QDBusConnection& bus)
{
    // For example, ":1.42" becomes "1_42".
    QString name = bus.baseService();
    if (name.startsWith(QLatin1Char(':')))
        name.remove(0, 1);
    return name.replace(QLatin1Char('.'), QLatin1Char('_'));
}

} // namespace

namespace ScreenColour {

// Tests the reads on the window's own area: they fail if the screen gives no image, or gives pure
// black where the window draws something else. Wayland is ruled out by name, without trying a
// read.
bool ScreenReadsWork(QWidget* window)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    QScreen* screen = window->screen();
    if (!screen)
        return false;
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const QRect area = QRect(origin, window->size()) & screen->geometry();
    if (area.isEmpty())
        return true; // nothing of the window to compare with
    // Window 0 is the whole screen, and the position counts from that screen's corner: with a
    // screen starting at x 1920, a window at 2000 is read from 80.
    const QImage read = screen->grabWindow(0, area.x() - screen->geometry().x(), area.y() - screen->geometry().y(),
                                           area.width(), area.height())
                            .toImage();
    if (read.isNull())
        return false;
    if (!allBlack(read))
        return true;
    // A black window read as black tells nothing against the reads.
    return allBlack(window->grab(area.translated(-origin)).toImage());
}

std::optional<QColor> ScreenPixel(const QPoint& global)
{
    // A point on no screen, as in a gap between monitors of different height, is taken relative to
    // the primary screen.
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const QPoint local = global - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    if (pixel.isNull())
        return std::nullopt;
    return QColor(pixel.pixel(0, 0));
}

// The widget is made to draw itself, so this needs no read of the screen, but it sees only this
// window's content and not what lies over it.
std::optional<QColor> WindowPixel(QWidget* window, const QPoint& local)
{
    if (!window->rect().contains(local))
        return std::nullopt;
    const QImage pixel = window->grab(QRect(local, QSize(1, 1))).toImage();
    if (pixel.isNull())
        return std::nullopt;
    // At a device pixel ratio of 2 the grab of one unit holds 2 x 2 pixels; the top left one is
    // taken.
    return QColor(pixel.pixel(0, 0));
}

} // namespace ScreenColour

QString PortalColourPick::ServiceName = QStringLiteral("org.freedesktop.portal.Desktop");

PortalColourPick::PortalColourPick(QObject* parent) : QObject(parent) {}

// Drops a pick still under way without calling any of its handlers, then listens, then asks. The
// reply to the call only names the request; the colour comes later through response().
void PortalColourPick::Start(const QString& parentWindow)
{
    finish();
    unavailable_ = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        unavailable(QStringLiteral("no session bus"));
        return;
    }
    // The answer comes as a signal on a path made from a token of our own:
    // listening there before asking cannot miss a quick answer.
    token_ = QStringLiteral("mervane%1").arg(QRandomGenerator::global()->generate());
    path_ = QStringLiteral("%1/request/%2/%3").arg(kPortalPath, senderPart(bus), token_);
    bus.connect(ServiceName, path_, kRequestInterface, QStringLiteral("Response"), this,
                SLOT(response(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(ServiceName, kPortalPath,
                                                       QStringLiteral("org.freedesktop.portal.Screenshot"),
                                                       QStringLiteral("PickColor"));
    // The portal builds the request path from this token, which is what makes it match the path
    // already listened on.
    call << parentWindow << QVariantMap{{QStringLiteral("handle_token"), token_}};
    // The 5000 ms limit the wait for the request's handle, not the time the user takes to choose a
    // colour.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    const QString token = token_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, token](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // finish() empties token_, so a reply that comes after its pick has ended is passed over
        // here as well.
        if (token != token_)
            return; // a later pick replaced this one
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            unavailable(reply.error().message());
            return;
        }
        // An older portal answers on a path of its own choosing.
        const QString handle = reply.value().path();
        if (handle != path_) {
            QDBusConnection::sessionBus().disconnect(ServiceName, path_, kRequestInterface, QStringLiteral("Response"),
                                                     this, SLOT(response(uint, QVariantMap)));
            // path_ has to follow the new subscription, because finish() disconnects whatever
            // path_ names.
            path_ = handle;
            QDBusConnection::sessionBus().connect(ServiceName, path_, kRequestInterface, QStringLiteral("Response"),
                                                  this, SLOT(response(uint, QVariantMap)));
        }
    });
}

void PortalColourPick::response(uint code, const QVariantMap& results)
{
    if (!Waiting())
        return;
    // The pick is closed before any handler runs, so a handler may call Start() again; closing
    // afterwards would drop that new pick.
    finish();
    // In the portal's protocol 1 means that the user cancelled. Other codes but 0 leave rgb at -1
    // and end in unavailable().
    if (code == 1) {
        if (OnCancelled)
            OnCancelled();
        return;
    }
    // -1 lies outside the accepted range, so a missing colour or one of another type fails the
    // same check as a bad number.
    double rgb[3] = {-1, -1, -1};
    const QVariant value = results.value(QStringLiteral("color"));
    if (code == 0 && value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument.beginStructure();
        argument >> rgb[0] >> rgb[1] >> rgb[2];
        argument.endStructure();
    }
    // The test is written as a negated "within range" so that a NaN, for which each comparison is
    // false, is refused too.
    for (double c : rgb)
        if (!(c >= 0 && c <= 1)) {
            unavailable(QStringLiteral("the portal gave no colour"));
            return;
        }
    if (OnColour)
        OnColour(QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2])));
}

// Can be called with no pick under way: an empty path_ means there is nothing to disconnect.
void PortalColourPick::finish()
{
    if (!path_.isEmpty())
        QDBusConnection::sessionBus().disconnect(ServiceName, path_, kRequestInterface, QStringLiteral("Response"), this,
                                                 SLOT(response(uint, QVariantMap)));
    token_.clear();
    path_.clear();
}

void PortalColourPick::unavailable(const QString& reason)
{
    finish();
    // Set before the handler is called, so the handler already sees it; it stays set until the
    // next Start().
    unavailable_ = true;
    if (OnUnavailable)
        OnUnavailable(reason);
}
