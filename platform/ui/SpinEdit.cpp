// SPDX-License-Identifier: MIT
#include "platform/ui/SpinEdit.h"

#include <QEvent>
#include <QLineEdit>

// An integer field that reports value changes and double-clicks through optional handlers.
// validate() corrects numbers above the maximum during typing, while those below the minimum wait
// until editing ends. Double-clicks land on the inner line edit, hence the event filter on it.
TSpinEdit::TSpinEdit(int minValue, int maxValue, int value, QWidget* parent) : QSpinBox(parent)
{
    setRange(minValue, maxValue);
    setValue(value);
    setKeyboardTracking(true);
    // Left below the lower limit, the field shows the limit.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    lineEdit()->installEventFilter(this);
    connect(this, &QSpinBox::valueChanged, this, [this](int) {
        if (OnChange)
            OnChange();
    });
}

QValidator::State TSpinEdit::validate(QString& input, int& pos) const
{
    bool number = false;
    const qlonglong typed = input.trimmed().toLongLong(&number);
    // With a maximum of 100, typing 250 turns into 100 with the cursor at its end.
    if (number && typed > maximum()) {
        input = QString::number(maximum());
        pos = int(input.size());
        return QValidator::Acceptable;
    }
    return QSpinBox::validate(input, pos);
}

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick && OnDblClick)
        OnDblClick();
    return QSpinBox::eventFilter(watched, event);
}
