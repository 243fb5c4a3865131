// Helpers shared by the tests: fixture paths and small picture builders.
#pragma once

#include <QFile>
#include <QString>

#include "platform/Bitmap.h"

inline QString CorpusDir() { return QStringLiteral(CORPUS_DIR); }
inline QString FixtureDir() { return QStringLiteral(FIXTURE_DIR); }

// The whole content of a file, or nothing when it cannot be read.
inline QByteArray FileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 24-bit bitmap whose pixel (x, y) has blue x, green y, red x + y (mod 256).
inline TBitmap GradientBitmap(int width, int height)
{
    TBitmap b;
    b.Allocate(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uint8_t(x);
            row[3 * x + 1] = uint8_t(y);
            row[3 * x + 2] = uint8_t(x + y);
        }
    }
    return b;
}
