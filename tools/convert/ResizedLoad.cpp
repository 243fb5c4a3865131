// SPDX-License-Identifier: MIT
#include "ResizedLoad.h"

#include "imaging/Resample.h"
#include "platform/FileNames.h"
#include "platform/PictureFormats.h"
#include "platform/codecs/read/JpegReader.h"
#include "platform/codecs/read/PhotoReading.h"

// Decodes a JPEG row by row into the resampler and leaves what it cannot take to the ordinary
// load. The format's loader, the first three bytes and the EXIF orientation are checked in turn
// before any row is decoded. StretchRowsToBitmap then pulls the rows through the callback, and an
// exception on the way ends in false.
bool LoadResizedJpeg(TPicture& picture, const QString& file, int maxDimension, PhotoInfo& photo, bool& damaged)
{
    // What the ordinary load would take to the JPEG reader.
    const PictureFormat* format = FindPictureFormat(ExtractFileExt(file).mid(1));
    if (!format || format->load != LoadJpeg)
        return false;
    try {
        const FileContents contents = ReadWholeFile(file);
        const ByteView data = contents.View();
        if (data.size() < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
            return false;
        PhotoInfo info = ReadJpegPhoto(data);
        // The reader turns a picture stored sideways upright first.
        if (ExifOrientation(info.exif) > 1)
            return false;
        JpegRowReader rows(data, info.icc);
        const TRect target = FitSize(rows.Width(), rows.Height(), maxDimension);
        const std::unique_ptr<TBitmap> resized =
            StretchRowsToBitmap(rows.Width(), rows.Height(),
                                [&rows](uint8_t* top, std::ptrdiff_t stride, int count) {
                                    return rows.Read(top, stride, count);
                                },
                                target.Right, target.Bottom, ResampleFilter::Lanczos3);
        // The outputs are set only once the whole resize has succeeded. Damaged() is asked after
        // the rows were read, as data that ends early shows only then.
        picture.SetBitmap(*resized);
        photo = std::move(info);
        damaged = rows.Damaged();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
