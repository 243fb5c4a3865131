// SPDX-License-Identifier: MIT
#include "platform/ui/SpinEdit.h"

#include <QEvent>
#include <QLineEdit>

TSpinEdit::TSpinEdit(int minValue, int maxValue, int value, QWidget* parent) : QSpinBox(parent)
{
    setRange(minValue, maxValue);
    setValue(value);
    setKeyboardTracking(true);
    lineEdit()->installEventFilter(this);
    connect(this, &QSpinBox::valueChanged, this, [this](int) {
        if (OnChange)
            OnChange();
    });
}

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick && OnDblClick)
        OnDblClick();
    return QSpinBox::eventFilter(watched, event);
}
