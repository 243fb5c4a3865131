// SPDX-License-Identifier: MIT
// TSpinEdit: an integer field with up/down arrows, held to its limits,
// with a change event and a double-click event. A number typed beyond a
// limit shows as the limit at once, never as what is left of the typing.
#pragma once

#include <functional>

#include <QSpinBox>

class TSpinEdit : public QSpinBox {
public:
    TSpinEdit(int minValue, int maxValue, int value, QWidget* parent = nullptr);

    int Value() const { return value(); }
    // Values set by program are held to the limits.
    void SetValue(int v) { setValue(v); }

    std::function<void()> OnChange;
    std::function<void()> OnDblClick;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
