// SPDX-License-Identifier: MIT
// Reading colours off the screen on every desktop. Where the program may
// read screen pixels (X11) it does so directly; where it may not (a native
// Wayland desktop) or where reads come back black (an X11 program on a
// Wayland desktop), the desktop's portal lets the user pick a colour
// anywhere, and the program's own window can always be read.
#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QObject>
#include <QString>

class QWidget;

namespace ScreenColour {

// Whether screen reads show what is on the screen: false on a native
// Wayland desktop, and where a read of the window's own area comes back
// black while the window draws something else.
bool ScreenReadsWork(QWidget* window);

// The colour of the screen pixel at a global position.
std::optional<QColor> ScreenPixel(const QPoint& global);

// The colour the window draws at one of its points (rendered, not read
// from the screen); nothing outside the window.
std::optional<QColor> WindowPixel(QWidget* window, const QPoint& local);

} // namespace ScreenColour

// One colour pick through the desktop portal
// (org.freedesktop.portal.Screenshot.PickColor on the session bus). The
// answer comes later, through exactly one of the handlers.
class PortalColourPick : public QObject {
    Q_OBJECT
public:
    explicit PortalColourPick(QObject* parent = nullptr);

    // Asks the portal for a pick; a pick still waiting is dropped.
    // parentWindow is the portal's window identifier ("x11:<id>" or "").
    void Start(const QString& parentWindow);
    bool Waiting() const { return !token_.isEmpty(); }
    // Whether the last pick found no portal.
    bool Unavailable() const { return unavailable_; }

    std::function<void(const QColor&)> OnColour;
    std::function<void()> OnCancelled;
    // No portal answered (no session bus, no portal, or it failed).
    std::function<void(const QString& reason)> OnUnavailable;

    // The bus name asked; a test may point it elsewhere.
    static QString ServiceName;

private slots:
    void response(uint code, const QVariantMap& results);

private:
    void finish();
    void unavailable(const QString& reason);
    QString token_;
    QString path_;
    bool unavailable_ = false;
};
