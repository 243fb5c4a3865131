// SPDX-License-Identifier: MIT
// The tool bar's glyphs are drawn at the device pixel ratio they are shown
// at: on a scaled screen the icon hands out a pixmap of the screen's size,
// the vector drawing itself, not the 16 x 16 one enlarged.
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include "app/Glyphs.h"

TEST(Glyphs, DrawnAtTheDeviceScale)
{
    const Glyph glyphs[] = {Glyph::Menu,     Glyph::RotateLeft, Glyph::RotateRight, Glyph::Frame,
                            Glyph::FrameTop, Glyph::FrameBottom, Glyph::Undo};
    for (const Glyph glyph : glyphs) {
        for (const double ratio : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << int(glyph) << " at " << ratio);
            const QIcon icon = MakeGlyph(glyph);
            const QPixmap shown = icon.pixmap(QSize(16, 16), ratio);
            const QSize logical = icon.actualSize(QSize(16, 16));
            // The glyph's shape in the device pixels of a 16 x 16 place.
            ASSERT_EQ(shown.size(), logical.scaled((QSizeF(16, 16) * ratio).toSize(), Qt::KeepAspectRatio));
            EXPECT_NEAR(shown.devicePixelRatio(), ratio, 0.05);
            QImage drawn(shown.size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            QPainter p(&drawn);
            PaintGlyph(p, glyph, drawn.rect());
            p.end();
            EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn);
            QImage empty(drawn.size(), drawn.format());
            empty.fill(Qt::transparent);
            EXPECT_NE(drawn, empty);
        }
    }
}
