// JPEG writer: libjpeg-turbo, baseline colour, quality 80 unless asked,
// everything else at the library's defaults. 24-bit rows go to the encoder
// as they are. A photo's profile and metadata go into their marker segments
// right after the JFIF header.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "platform/Bitmap.h"
#include "platform/codecs/ExifEdit.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/WriterFormats.h"

namespace {

constexpr int kQuality = 80;

// What goes into the file besides the pixels.
struct Extras {
    int quality = kQuality;
    const QByteArray* icc = nullptr;
    const JpegMetadata* metadata = nullptr;
};

void writeSegment(jpeg_compress_struct& cinfo, int marker, const char* header, std::size_t headerSize,
                  const QByteArray& body)
{
    if (body.isEmpty())
        return;
    jpeg_write_m_header(&cinfo, marker, unsigned(headerSize + std::size_t(body.size())));
    for (std::size_t i = 0; i < headerSize; ++i)
        jpeg_write_m_byte(&cinfo, uint8_t(header[i]));
    for (const char c : body)
        jpeg_write_m_byte(&cinfo, uint8_t(c));
}

// Between jpeg_start_compress and the first row, as libjpeg asks.
void writeExtras(jpeg_compress_struct& cinfo, const Extras& extras)
{
    if (const JpegMetadata* m = extras.metadata) {
        writeSegment(cinfo, JPEG_APP0 + 1, "Exif\0\0", 6, m->exif);
        writeSegment(cinfo, JPEG_APP0 + 1, "http://ns.adobe.com/xap/1.0/", 29, m->xmp);
        writeSegment(cinfo, JPEG_APP0 + 13, "Photoshop 3.0", 14, m->iptc);
    }
    // Split into numbered APP2 chunks by the library.
    if (extras.icc && !extras.icc->isEmpty())
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(extras.icc->constData()),
                               unsigned(extras.icc->size()));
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
        throw Exception("Cannot write an empty picture");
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

void WriteJpeg(const TBitmap& bitmap, OutputFile& out) { writeJpeg(bitmap, out, Extras{}); }

void WriteJpegPhoto(const TBitmap& bitmap, OutputFile& out, const SaveOptions& options)
{
    if (options.quality < 1 || options.quality > 100)
        throw Exception(QStringLiteral("JPEG quality must be 1 to 100, not %1").arg(options.quality));
    const JpegMetadata metadata =
        MetadataForJpeg(options.photo, bitmap.Width(), bitmap.Height(), options.metadata);
    Extras extras;
    extras.quality = options.quality;
    extras.icc = &options.photo.icc;
    extras.metadata = &metadata;
    writeJpeg(bitmap, out, extras);
}
