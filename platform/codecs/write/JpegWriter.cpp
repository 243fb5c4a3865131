// SPDX-License-Identifier: MIT
// JPEG writer: libjpeg-turbo, baseline colour, quality 80 unless asked,
// everything else at the library's defaults. 24-bit rows go to the encoder
// as they are. A photo's profile and metadata go into their marker segments
// right after the JFIF header.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/codecs/write/ExifEdit.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/write/WriterFormats.h"

namespace {

// What goes into the file besides the pixels.
struct Extras {
    int quality = kDefaultQuality;
    PhotoInfo::Density density;
    std::vector<JpegSegment> segments;
};

// Between jpeg_start_compress and the first row, as libjpeg asks.
void writeExtras(jpeg_compress_struct& cinfo, const Extras& extras)
{
    for (const JpegSegment& segment : extras.segments)
        jpeg_write_marker(&cinfo, segment.marker, reinterpret_cast<const JOCTET*>(segment.body.constData()),
                          unsigned(segment.body.size()));
}

void addSegment(std::vector<JpegSegment>& segments, int marker, const char* header, std::size_t headerSize,
                const QByteArray& body)
{
    if (!body.isEmpty())
        segments.push_back({marker, QByteArray(header, qsizetype(headerSize)) + body});
}

// libjpeg reports errors by calling error_exit, which must not return.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void errorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }
void quietMessage(j_common_ptr) {}

// Hands the compressed bytes to the output file. A failed write is kept
// aside and turned into libjpeg's error path: no C++ exception may cross
// the library's frames.
struct Destination {
    jpeg_destination_mgr pub;
    OutputFile* out;
    std::vector<JOCTET> buffer;
    QString error;
};

Destination* destinationOf(j_compress_ptr cinfo) { return reinterpret_cast<Destination*>(cinfo->dest); }

bool pass(Destination* d, std::size_t bytes)
{
    try {
        d->out->Write(d->buffer.data(), bytes);
        return true;
    } catch (const std::exception& e) {
        d->error = QString::fromUtf8(e.what());
        return false;
    }
}

void initDestination(j_compress_ptr cinfo)
{
    Destination* d = destinationOf(cinfo);
    d->pub.next_output_byte = d->buffer.data();
    d->pub.free_in_buffer = d->buffer.size();
}

boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    Destination* d = destinationOf(cinfo);
    if (!pass(d, d->buffer.size()))
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    initDestination(cinfo);
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    Destination* d = destinationOf(cinfo);
    if (!pass(d, d->buffer.size() - d->pub.free_in_buffer))
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
}

// Everything that lives across setjmp is set up by the caller, so that a
// jump out of the library skips no destructor.
void encode(const TBitmap& rgb, jpeg_compress_struct& cinfo, ErrorManager& err, Destination& dest, const Extras& extras)
{
    if (setjmp(err.jump)) {
        char text[JMSG_LENGTH_MAX] = {};
        (*cinfo.err->format_message)(reinterpret_cast<j_common_ptr>(&cinfo), text);
        jpeg_destroy_compress(&cinfo);
        throw Exception(dest.error.isEmpty() ? QStringLiteral("JPEG error: %1").arg(QString::fromLatin1(text))
                                             : dest.error);
    }
    jpeg_create_compress(&cinfo);
    cinfo.dest = &dest.pub;
    cinfo.image_width = JDIMENSION(rgb.Width());
    cinfo.image_height = JDIMENSION(rgb.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, extras.quality, TRUE);
    if (extras.density.x > 0) {
        cinfo.density_unit = UINT8(extras.density.unit);
        cinfo.X_density = UINT16(extras.density.x);
        cinfo.Y_density = UINT16(extras.density.y);
    }
    jpeg_start_compress(&cinfo, TRUE);
    writeExtras(cinfo, extras);
    JSAMPROW rows[16];
    while (cinfo.next_scanline < cinfo.image_height) {
        const int first = int(cinfo.next_scanline);
        const int count = std::min<int>(16, int(cinfo.image_height) - first);
        for (int i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(rgb.ConstScanLine(first + i));
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

} // namespace

namespace {

void writeJpeg(const TBitmap& bitmap, OutputFile& out, const Extras& extras)
{
    if (bitmap.Empty())
        throw Exception(QCoreApplication::translate("JpegWriter", "Cannot write an empty picture"));
    TBitmap converted;
    const TBitmap* rgb = &As24Bit(bitmap, converted);
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = quietMessage;
    Destination dest{};
    dest.out = &out;
    dest.buffer.resize(std::size_t(1) << 16);
    dest.pub.init_destination = initDestination;
    dest.pub.empty_output_buffer = emptyOutputBuffer;
    dest.pub.term_destination = termDestination;
    encode(*rgb, cinfo, err, dest, extras);
}

} // namespace

std::vector<JpegSegment> JpegPhotoSegments(const PhotoInfo& photo, int width, int height, MetadataPolicy policy)
{
    std::vector<JpegSegment> segments;
    const SavedMetadata metadata = MetadataForJpeg(photo, width, height, policy);
    addSegment(segments, JPEG_APP0 + 1, "Exif\0\0", 6, metadata.exif);
    addSegment(segments, JPEG_APP0 + 1, "http://ns.adobe.com/xap/1.0/", 29, metadata.xmp);
    addSegment(segments, JPEG_APP0 + 13, "Photoshop 3.0", 14, metadata.iptc);
    if (policy != MetadataPolicy::Strip && photo.comment.size() <= kMaxSegmentBody)
        addSegment(segments, JPEG_COM, "", 0, photo.comment);
    // The profile in numbered APP2 chunks: "ICC_PROFILE\0", the chunk's
    // number from 1, the count, and at most 65519 bytes of the profile.
    constexpr qsizetype kChunk = 65519;
    const QByteArray& icc = photo.icc;
    const qsizetype count = (icc.size() + kChunk - 1) / kChunk;
    if (count > 255)
        return segments; // more than a JPEG can number: left out
    for (qsizetype i = 0; i < count; ++i) {
        QByteArray body("ICC_PROFILE", 12);
        body += char(i + 1);
        body += char(count);
        body += icc.mid(i * kChunk, kChunk);
        segments.push_back({JPEG_APP0 + 2, body});
    }
    return segments;
}

void WriteJpegPhoto(const TBitmap& bitmap, OutputFile& out, const SaveOptions& options)
{
    if (options.quality < 1 || options.quality > 100)
        throw Exception(QCoreApplication::translate("JpegWriter", "JPEG quality must be 1 to 100, not %1").arg(options.quality));
    Extras extras;
    extras.quality = options.quality;
    extras.density = options.photo.density;
    extras.segments = JpegPhotoSegments(options.photo, bitmap.Width(), bitmap.Height(), options.metadata);
    writeJpeg(bitmap, out, extras);
}
