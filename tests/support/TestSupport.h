// SPDX-License-Identifier: MIT
// Helpers shared by the tests: fixture paths and small picture builders.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "platform/Bitmap.h"

// The sample corpus: MERVANE_CORPUS when set, else the folder beside the tree.
inline QString CorpusDir()
{
    const QString chosen = qEnvironmentVariable("MERVANE_CORPUS");
    return chosen.isEmpty() ? QStringLiteral(CORPUS_DIR) : chosen;
}
inline QString FixtureDir() { return QStringLiteral(FIXTURE_DIR); }

inline bool CorpusAvailable() { return QFile::exists(CorpusDir() + QStringLiteral("/MANIFEST.tsv")); }

// True when this run must have every input a test uses: under CI, or
// when MERVANE_REQUIRE_CORPUS=1.
inline bool InputsRequired()
{
    const QByteArray ci = qgetenv("CI");
    return (!ci.isEmpty() && ci != "false" && ci != "0") || qgetenv("MERVANE_REQUIRE_CORPUS") == "1";
}

// Ends a test whose input is missing: a failure when the run must have
// every input, else a skip that the run's summary counts.
#define REQUIRE_INPUT(available, what)                                  \
    do {                                                                \
        if (!(available)) {                                             \
            if (InputsRequired())                                       \
                FAIL() << what << " is missing";                        \
            GTEST_SKIP() << what << " is missing";                      \
        }                                                               \
    } while (0)

#define REQUIRE_CORPUS() REQUIRE_INPUT(CorpusAvailable(), "the sample corpus " << CorpusDir().toStdString())

// For the corpus part of a test whose main part needs none: true when it
// can run; a missing corpus is a failure when the run must have every input.
inline bool CorpusPartRuns()
{
    if (CorpusAvailable())
        return true;
    if (InputsRequired())
        ADD_FAILURE() << "the sample corpus " << CorpusDir().toStdString() << " is missing";
    return false;
}

// The whole content of a file, or nothing when it cannot be read.
inline QByteArray FileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gradients with a little noise: lossy file sizes that grow steadily with
// the quality.
inline TBitmap NoisyBitmap(int width, int height)
{
    TBitmap b;
    b.Allocate(width, height, TPixelFormat::pf24bit);
    uint32_t seed = 7;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < width * 3; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = uint8_t((x / 3 + y + x % 3 * 60 + int(seed >> 26)) & 0xff);
        }
    }
    return b;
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
