// JPEG writer: libjpeg-turbo, baseline colour, quality 80, everything else
// at the library's defaults. 24-bit rows go to the encoder as they are.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "platform/Bitmap.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/WriterFormats.h"

namespace {

constexpr int kQuality = 80;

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
void encode(const TBitmap& rgb, jpeg_compress_struct& cinfo, ErrorManager& err, Destination& dest)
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
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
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

void WriteJpeg(const TBitmap& bitmap, OutputFile& out)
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
    encode(*rgb, cinfo, err, dest);
}
