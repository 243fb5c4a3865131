// SPDX-License-Identifier: MIT
// The file size a save would give: estimated quickly from a sample of the
// picture while the quality is being chosen, and the highest quality whose
// file fits a size, found by bisection. The window's save dialog and
// mervane-convert share these.
#pragma once

#include <cstdint>

#include <QString>

#include "platform/PhotoInfo.h"

class TBitmap;

// How the user saves: the save dialog's choices beside the name, which the
// quick save uses too.
struct SaveChoices {
    int quality = kDefaultQuality;                  // JPEG, WebP and AVIF
    MetadataPolicy metadata = MetadataPolicy::Keep; // Keep: "Remove location"; Strip: "Remove all metadata"
    int maxKB = 0; // the largest file in KB (1000 bytes), reached by the quality; 0: none
};

// Pictures up to this many pixels are encoded whole for an estimate.
constexpr std::int64_t kEstimateSamplePixels = 2'000'000;

// The size of the file a save under fileName's type would write. A larger
// picture is sampled: bands of whole rows, evenly spread over its height,
// are encoded stacked, once and again twice as tall; the difference of the
// two sizes gives what a row costs, free of the bands' own seams and edges,
// and the file's fixed part (its headers and metadata, from a tiny picture)
// is added to that cost for every row. A picture too short for enough
// bands is encoded whole. Throws as WritePictureFile does.
std::uint64_t EstimatedFileSize(const TBitmap& bitmap, const QString& fileName, const SaveOptions& options);

struct QualityFit {
    int quality = 0;        // the highest quality whose file fits; 0: none does
    std::uint64_t size = 0; // that file's size (or quality 1's when none fits)
    int encodes = 0;        // the encodes it took
};

// The highest quality from 1 to 100 whose file, written under fileName's
// type with the options' metadata, is at most maxBytes: a bisection of whole
// encodes (7 at most), assuming the size grows with the quality.
QualityFit HighestQualityWithin(const TBitmap& bitmap, const QString& fileName, SaveOptions options,
                                std::uint64_t maxBytes);

// The options with the quality HighestQualityWithin finds for a writer that
// takes one (the others keep theirs); throws "The picture cannot be saved in
// N KB: at the lowest quality it takes M KB." when no quality fits.
SaveOptions FitToSize(const TBitmap& bitmap, const QString& fileName, SaveOptions options, std::uint64_t maxBytes);

// A size in kilobytes (1000 bytes) as the save dialog and messages show it.
QString KilobytesText(std::uint64_t bytes);

// A size such as "500k", "500 KB", "2M", "2 MB" or "80000" (bytes) in bytes;
// 0 for text that is not one.
std::uint64_t ParseFileSize(const QString& text);
