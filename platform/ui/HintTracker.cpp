// SPDX-License-Identifier: MIT
#include "platform/ui/HintTracker.h"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

// Watches the mouse enter and leave widgets through an event filter on the application object,
// which must exist before a tracker is made. Such an event looks up a hint with HintOf, and
// setHint calls OnHint when the text differs from the last.
HintTracker::HintTracker(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

void HintTracker::SetHint(QWidget* widget, const QString& hint, bool showHint)
{
    widget->setProperty("hint", hint);
    if (showHint)
        widget->setToolTip(hint);
}

QString HintTracker::HintOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QString hint = widget->property("hint").toString();
        if (!hint.isEmpty())
            return hint;
    }
    return QString();
}

// On leaving a child the parent's hint is shown, because Qt sends the parent no new enter event.
bool HintTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Enter)
            setHint(HintOf(widget));
        else if (event->type() == QEvent::Leave)
            setHint(HintOf(widget->parentWidget()));
    }
    // False lets the event go on to its widget.
    return false;
}

void HintTracker::setHint(const QString& hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    if (OnHint)
        OnHint();
}

QString GetLongHint(const QString& hint)
{
    const int bar = int(hint.indexOf(QLatin1Char('|')));
    return bar < 0 ? hint : hint.mid(bar + 1);
}
