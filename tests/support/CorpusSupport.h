// SPDX-License-Identifier: MIT
// The third-party sample pictures and their reference decodes: one table
// row per file, and a pixel comparison that treats every picture alike
// (both sides laid on white, as the program shows translucent pixels).
#pragma once

#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTextStream>
#include <vector>

#include "TestSupport.h"
#include "platform/Bitmap.h"

struct CorpusEntry {
    QString path;    // absolute path of the file
    QString format;  // extension folder
    QString status;  // known-good, known-broken, edge-case, suspect, ...
    QString refPng;  // absolute path of the reference decode, or empty
    QString headerSize;
    QString description;
    QString notes;
};

// Every real corpus file of the given extension folders.
inline std::vector<CorpusEntry> CorpusFiles(const QStringList& formats)
{
    std::vector<CorpusEntry> out;
    QFile f(CorpusDir() + QStringLiteral("/MANIFEST.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QTextStream in(&f);
    const QStringList header = in.readLine().split(QLatin1Char('\t'));
    const auto col = [&](const char* name) { return header.indexOf(QLatin1String(name)); };
    const int cPath = col("path"), cFormat = col("format"), cStatus = col("status"), cRef = col("ref_png"),
              cHeader = col("header_size"), cDesc = col("description"), cNotes = col("notes");
    while (!in.atEnd()) {
        const QStringList row = in.readLine().split(QLatin1Char('\t'));
        if (row.size() < header.size() - 1 || !formats.contains(row[cFormat]))
            continue;
        CorpusEntry e;
        e.path = CorpusDir() + QLatin1Char('/') + row[cPath];
        e.format = row[cFormat];
        e.status = row[cStatus];
        e.refPng = row[cRef].isEmpty() ? QString() : CorpusDir() + QLatin1Char('/') + row[cRef];
        e.headerSize = row[cHeader];
        e.description = row.value(cDesc);
        e.notes = row.value(cNotes);
        out.push_back(e);
    }
    return out;
}

// The generated (not third-party) files of one extension folder.
inline QStringList GeneratedFiles(const QString& format)
{
    QStringList out;
    QFile f(CorpusDir() + QStringLiteral("/generated/GENERATED.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QTextStream in(&f);
    in.readLine();
    while (!in.atEnd()) {
        const QStringList row = in.readLine().split(QLatin1Char('\t'));
        if (row.size() > 1 && row[1] == format)
            out << CorpusDir() + QLatin1Char('/') + row[0];
    }
    return out;
}

struct PixelDifference {
    bool sizeMatches = false;
    int maxDifference = 0;    // largest channel difference
    long long differing = 0;  // pixels with any channel difference above the tolerance
};

// Compares a bitmap with a reference image, both laid on white.
inline PixelDifference CompareWithReference(const TBitmap& bitmap, const QImage& reference, int tolerance = 0)
{
    PixelDifference d;
    if (bitmap.Width() != reference.width() || bitmap.Height() != reference.height())
        return d;
    d.sizeMatches = true;
    TBitmap ours(bitmap);
    ours.SetPixelFormat(TPixelFormat::pf24bit);
    const QImage ref = reference.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < ref.height(); ++y) {
        const uint8_t* o = ours.ConstScanLine(y);
        const auto* r = reinterpret_cast<const QRgb*>(ref.constScanLine(y));
        for (int x = 0; x < ref.width(); ++x) {
            const int a = qAlpha(r[x]);
            const int rc[3] = {qBlue(r[x]), qGreen(r[x]), qRed(r[x])};
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int v = a == 255 ? rc[c] : (rc[c] * a + 255 * (255 - a) + 127) / 255;
                worst = std::max(worst, std::abs(v - int(o[3 * x + c])));
            }
            d.maxDifference = std::max(d.maxDifference, worst);
            if (worst > tolerance)
                ++d.differing;
        }
    }
    return d;
}
