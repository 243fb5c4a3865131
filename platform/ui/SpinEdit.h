// SPDX-License-Identifier: MIT
// TSpinEdit: an integer field with up/down arrows, held to its limits,
// with a change event and a double-click event.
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
    bool eventFilter(QObject* watched, QEvent* event) override;
};
