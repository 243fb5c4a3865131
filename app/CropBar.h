// SPDX-License-Identifier: MIT
// The crop bar: shown while a selection lies on the picture. It holds the
// aspect choice (a preset or a custom W:H, landscape or portrait), the
// selection's X, Y, W and H in picture pixels to type, "Crop" and "Cancel".
#pragma once

#include <functional>

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QSpinBox>

#include "imaging/CropSelection.h"

class CropBar : public QFrame {
    Q_OBJECT

public:
    explicit CropBar(QWidget* parent);

    // The choice and the selection as the bar shows them; neither calls back.
    void setAspect(const CropAspect& aspect);
    CropAspect aspect() const;
    void showSelection(const TRect& selection, int pictureWidth, int pictureHeight);
    // Lays the bar out in one row when it fits the width, else in two.
    void fitTo(int width);

    std::function<void()> onAspectChanged;
    std::function<void(CropField, int)> onFieldTyped;
    std::function<void()> onCrop;
    std::function<void()> onCancel;

    QComboBox* aspectList;
    QSpinBox* customWidth;
    QSpinBox* customHeight;
    QComboBox* orientation; // landscape, portrait
    QSpinBox* xField;
    QSpinBox* yField;
    QSpinBox* widthField;
    QSpinBox* heightField;
    QPushButton* cropButton;
    QPushButton* cancelButton;

private:
    // The custom sides for a custom ratio, the orientation where it matters.
    void enableForChoice();
    bool quiet_ = false; // the bar is being set, not typed into
    QBoxLayout* rows_;
};
