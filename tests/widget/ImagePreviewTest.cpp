// SPDX-License-Identifier: MIT
// What the picture control shows is kept between paints and made again
// whenever the bitmap changes, however it changed; a transparent bitmap
// shows exactly what drawing it at every paint would.
#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "tests/unit/BitmapCheck.h"

namespace {

// The control as the screen shows it, over a known background.
QImage shown(TImage& image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(QColor(10, 200, 30));
    image.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

// The bitmap drawn straight into the control's picture rectangle.
QImage drawnDirectly(TImage& image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(QColor(10, 200, 30));
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const TRect r = image.DestRect();
    image.Picture().Graphic()->Draw(p, QRect(r.Left, r.Top, r.Width(), r.Height()));
    return out;
}

} // namespace

// Full size and shrunk, a transparent picture's kept look is its direct
// drawing; changing the transparent colour shows through at once.
TEST(ImagePreview, TransparentPictureShowsItsDirectDrawing)
{
    for (const QSize size : {QSize(120, 80), QSize(47, 31)}) {
        SCOPED_TRACE(size.width());
        TImage image;
        image.resize(size);
        image.SetProportional(true);
        TBitmap picture = NoiseBitmap(120, 80, 6);
        picture.SetPixelFormat(TPixelFormat::pf8bit);
        image.Picture().SetBitmap(picture);
        image.SetTransparent(true);
        TBitmap& held = image.Picture().Bitmap();
        held.SetTransparentColor(held.PixelColor(3, 3));
        EXPECT_EQ(shown(image), drawnDirectly(image));
        held.SetTransparentColor(held.PixelColor(50, 40));
        EXPECT_EQ(shown(image), drawnDirectly(image));
    }
}

// Pixels written through row access, with no word to the control, still
// reach the screen at the next paint: the kept look follows the bitmap's
// changes, not its address.
TEST(ImagePreview, KeptLookFollowsEveryChange)
{
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        TImage image;
        image.resize(60, 40);
        image.SetProportional(true);
        image.Picture().SetBitmap(NoiseBitmap(240, 160, 2));
        image.SetTransparent(transparent);
        const QImage before = shown(image);
        TBitmap& held = image.Picture().Bitmap();
        for (int y = 0; y < held.Height(); ++y)
            std::fill_n(held.ScanLine(y), 3 * held.Width(), uint8_t(255 - y));
        const QImage after = shown(image);
        EXPECT_NE(after, before);
        // Shown row 20 covers picture rows 80 to 83.
        EXPECT_NEAR(QColor(after.pixel(30, 20)).red(), 255 - 81, 3);
    }
}
