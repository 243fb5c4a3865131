// SPDX-License-Identifier: MIT
// The resize dialog: the longest side, the width, the height or a
// percentage, the web presets, and whether a larger picture is allowed. It
// shows the size the choice gives (ResizeTarget) and takes no choice that
// ResizeTarget refuses.
#pragma once

#include <QCoreApplication>
#include <QDialog>

#include "platform/ResizeForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class ResizeDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(ResizeDialog)

public:
    ResizeDialog(QSize picture, const ResizeForm& start, QWidget* parent = nullptr);
    ResizeForm form() const;

private:
    void showTarget();

    QSize picture_;
    QComboBox* by_;
    QSpinBox* value_;
    QCheckBox* enlarge_;
    QLabel* target_;
    QPushButton* ok_;
};
