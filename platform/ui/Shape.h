// SPDX-License-Identifier: MIT
// TShape: a filled circle whose brush colour is the value it shows (the
// colour swatches of the tool bar).
#pragma once

#include <functional>

#include <QWidget>

#include "platform/Colors.h"

class TShape : public QWidget {
public:
    explicit TShape(QWidget* parent = nullptr) : QWidget(parent) {}

    TColor BrushColor() const { return brush_; }
    void SetBrushColor(TColor color)
    {
        brush_ = color;
        repaint();
    }

    std::function<void(QWidget* sender, QMouseEvent* event)> OnMouseDown, OnMouseMove, OnMouseUp;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TColor brush_ = clWhite;
};
