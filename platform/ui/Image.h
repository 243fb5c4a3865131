// TImage: a control that shows a picture. It draws the picture into the
// rectangle its fit rule gives (Stretch, Proportional, Center); a shrunken
// view of a large bitmap is made once per picture or size change and kept,
// never rescaled at every paint.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/Picture.h"

class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent = nullptr);

    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }

    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool value);
    bool Center() const { return center_; }
    void SetCenter(bool value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

    // Moves and sizes the control; with AutoSize the size is the picture's.
    void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }

    // Where the picture is drawn, in control coordinates.
    TRect DestRect() const;

    // Repaints and forgets the kept view (the pixels may have changed).
    void Invalidate();
    void Refresh();

    // The control's own reaction to picture changes: resize when AutoSize,
    // then repaint. Owners may replace the picture's OnChange.
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPicture picture_;
    bool stretch_ = false;
    bool proportional_ = false;
    bool center_ = false;
    bool autoSize_ = false;
    bool transparent_ = false;
    mutable QImage preview_;
    mutable const TGraphic* previewSource_ = nullptr;
};
