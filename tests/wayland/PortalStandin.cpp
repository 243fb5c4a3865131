// SPDX-License-Identifier: MIT
// A stand-in for the desktop's portal on the session bus: answers every
// org.freedesktop.portal.Screenshot.PickColor with the colour given on the
// command line, as a user's pick, and prints one line per pick.
// Usage: portal_standin '#rrggbb'
#include <cstdio>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QTimer>

namespace {

// Channels run from 0 to 1, and the two operators below carry them over D-Bus as one structure of
// three doubles, (ddd).
struct Rgb {
    double r = 0, g = 0, b = 0;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Rgb& c)
{
    argument.beginStructure();
    argument << c.r << c.g << c.b;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Rgb& c)
{
    argument.beginStructure();
    argument >> c.r >> c.g >> c.b;
    argument.endStructure();
    return argument;
}

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, and before the
// first QVariant::fromValue of an Rgb, which needs it.
Q_DECLARE_METATYPE(Rgb)

namespace {

class Portal : public QDBusVirtualObject {
public:
    explicit Portal(const Rgb& colour) : colour_(colour) {}

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.portal.Screenshot\">"
                              "<method name=\"PickColor\"><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"o\" direction=\"out\"/></method>"
                              "</interface>");
    }

    // Returning false leaves a message unhandled, so QtDBus answers the caller with an error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.portal.Screenshot")
            || message.member() != QLatin1String("PickColor") || message.arguments().size() != 2)
            return false;
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().at(1));
        // A unique bus name becomes a path element: ":1.42" loses its colon and turns into "1_42".
        // With the token "t1" the handle ends in "/request/1_42/t1", which a caller can work out
        // beforehand and listen on.
        QString sender = message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                   .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        std::printf("PickColor parent=%s\n", qPrintable(message.arguments().at(0).toString()));
        std::fflush(stdout);
        // The reply only hands over the request's path; the colour follows in a Response signal
        // sent from that path.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        // The user's pick comes a moment later.
        QDBusConnection bus = connection;
        const Rgb rgb = colour_;
        // Captures copies, since the locals are gone when the timer fires from the event loop.
        QTimer::singleShot(200, [bus, handle, rgb]() mutable {
            QDBusMessage response = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                               QStringLiteral("Response"));
            // Code 0 means success. The suffix matters: a plain 0 would go out as a signed integer
            // and change the signal's signature.
            response << 0u << QVariantMap{{QStringLiteral("color"), QVariant::fromValue(rgb)}};
            bus.send(response);
        });
        return true;
    }

private:
    Rgb colour_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Must come before an Rgb is sent, or QtDBus cannot marshal it.
    qDBusRegisterMetaType<Rgb>();
    unsigned r = 0, g = 0, b = 0;
    // "#ff8000" gives 255, 128, 0, while "#fff" fills just two fields and is refused.
    if (argc != 2 || std::sscanf(argv[1], "#%2x%2x%2x", &r, &g, &b) != 3) {
        std::fprintf(stderr, "usage: portal_standin '#rrggbb'\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    Portal portal(Rgb{r / 255.0, g / 255.0, b / 255.0});
    // The object goes up before the name, so whoever sees the name appear finds the object there.
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "portal_standin: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    // Piped output is buffered, so without the flush a waiting process would not see the line.
    std::fflush(stdout);
    return app.exec();
}
