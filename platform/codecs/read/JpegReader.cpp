// SPDX-License-Identifier: MIT
// JPEG files through libjpeg(-turbo), decoded straight into the rows of a
// 24-bit bitmap. libjpeg reports fatal errors through a callback that must
// not return: it jumps back (longjmp) to the two small functions below that
// drive the library. Those functions hold no C++ object with a destructor,
// so nothing is skipped by the jump; everything that needs cleaning up lives
// in the caller's frame.
//
// Damaged data: libjpeg's warnings (corrupt data, a file that ends early)
// do not stop a decode the library completes; a file cut short gives the
// full-size picture with the missing part filled by the library, as the
// reference libjpeg decoder does, and the result is marked damaged so the
// user is told. Errors raise an Exception with the library's message.
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include <QCoreApplication>

#include "platform/ColourProfile.h"
#include "platform/JpegImage.h"
#include "platform/Orientation.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/read/JpegReader.h"
#include "platform/codecs/read/PhotoReading.h"

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Set when the size in the header is past the library's limit.
    bool tooLarge;
    unsigned width, height;
};

struct JpegDecoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    bool created = false;

    JpegDecoder() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~JpegDecoder()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
};

extern "C" void onJpegError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    if (cinfo->err->msg_code == JERR_IMAGE_TOO_BIG && cinfo->is_decompressor) {
        const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        err->tooLarge = true;
        err->width = unsigned(d->image_width);
        err->height = unsigned(d->image_height);
    }
    std::longjmp(err->jump, 1);
}

// Warnings and trace messages are not shown. The warnings that mean the
// compressed data ran out before the picture did are counted; stray bytes
// between markers, which many cameras write, are not damage.
extern "C" void onJpegMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
        ++cinfo->err->num_warnings;
}

extern "C" void onJpegProgress(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "JPEG file has too many scans");
        std::longjmp(err->jump, 1);
    }
}

// Creates the decompressor and reads the header. False on a libjpeg error.
bool readHeader(JpegDecoder* s, const uint8_t* data, std::size_t size)
{
    s->cinfo.err = jpeg_std_error(&s->err.pub);
    s->err.pub.error_exit = onJpegError;
    s->err.pub.emit_message = onJpegMessage;
    s->err.message[0] = 0;
    s->err.tooLarge = false;
    if (setjmp(s->err.jump))
        return false;
    jpeg_create_decompress(&s->cinfo);
    s->created = true;
    s->progress.progress_monitor = onJpegProgress;
    s->cinfo.progress = &s->progress;
    jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&s->cinfo, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(s->err.message, sizeof s->err.message, "JPEG file holds no picture");
        return false;
    }
    return true;
}

// Starts decompression at the output size set in cinfo. False on a libjpeg
// error.
bool startDecode(JpegDecoder* s)
{
    if (setjmp(s->err.jump))
        return false;
    jpeg_start_decompress(&s->cinfo);
    return true;
}

// How decoded rows reach sRGB: grey through the file's profile when
// LittleCMS can use it, CMYK through it or the standard press profile.
struct RowColour {
    std::unique_ptr<CmykToSrgb> cmyk;
    std::unique_ptr<GreyToSrgb> grey;
};

// Adobe writes the ink amounts inverted. Without a usable profile, the
// file's or the press profile, the inks are taken as plain complements of
// red, green and blue.
void cmykToBgr(const uint8_t* in, uint8_t* out, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
        const int c = inverted ? 255 - in[0] : in[0];
        const int m = inverted ? 255 - in[1] : in[1];
        const int y = inverted ? 255 - in[2] : in[2];
        const int nk = inverted ? in[3] : 255 - in[3];
        // nk - c * nk / 255, rounded.
        auto channel = [nk](int ink) {
            const int t = ink * nk + 128;
            return uint8_t(nk - (((t >> 8) + t) >> 8));
        };
        out[0] = channel(y);
        out[1] = channel(m);
        out[2] = channel(c);
    }
}

// Decodes the next rows, up to `count` (at most 8), into rows (top, step)
// and sets *got to how many came. CMYK files come as 4-byte pixels into
// cmykRows (8 rows) and are converted. False on a libjpeg error.
bool readRows(JpegDecoder* s, uint8_t* top, std::ptrdiff_t step, JDIMENSION count, uint8_t* cmykRows,
              bool invertedCmyk, const RowColour* colour, JDIMENSION* got)
{
    *got = 0;
    if (setjmp(s->err.jump))
        return false;
    j_decompress_ptr cinfo = &s->cinfo;
    const JDIMENSION width = cinfo->output_width;
    JSAMPROW rows[8];
    for (JDIMENSION i = 0; i < count; ++i)
        rows[i] = cmykRows ? cmykRows + std::size_t(i) * width * 4 : top + std::ptrdiff_t(i) * step;
    *got = jpeg_read_scanlines(cinfo, rows, count);
    for (JDIMENSION i = 0; i < *got; ++i) {
        uint8_t* row = top + std::ptrdiff_t(i) * step;
        if (cmykRows && colour->cmyk)
            colour->cmyk->Convert(cmykRows + std::size_t(i) * width * 4, row, int(width));
        else if (cmykRows)
            cmykToBgr(cmykRows + std::size_t(i) * width * 4, row, width, invertedCmyk);
        else if (colour->grey)
            colour->grey->Convert(row, int(width));
    }
    return true;
}

// The output size for the scale set in cinfo. False on a libjpeg error.
bool calcOutputSize(JpegDecoder* s)
{
    if (setjmp(s->err.jump))
        return false;
    jpeg_calc_output_dimensions(&s->cinfo);
    return true;
}

QString jpegError(const JpegDecoder& s)
{
    // Past the library's own size limit: the text every reader gives.
    if (s.err.tooLarge)
        return QCoreApplication::translate("JpegReader", "Picture too large (%1 x %2)").arg(s.err.width).arg(s.err.height);
    return QStringLiteral("JPEG error: %1").arg(QString::fromLocal8Bit(s.err.message));
}

// Reads the header and sets up the output (colour space, memory bound),
// refusing what LoadJpeg refuses.
// The scans of a file: start-of-scan markers. Inside coded data a 0xFF is
// followed by a stuffed 0 or a restart marker, so FF DA is always a marker.
int countScans(ByteView data)
{
    int scans = 0;
    const uint8_t* p = data.data();
    const uint8_t* end = p + data.size();
    while (p + 1 < end) {
        p = static_cast<const uint8_t*>(std::memchr(p, 0xFF, std::size_t(end - p - 1)));
        if (!p)
            break;
        if (p[1] == 0xDA)
            ++scans;
        ++p;
    }
    return scans;
}

// Each scan of a progressive file is a pass over the whole picture, and an
// arithmetic-coded scan costs the same however few bytes it has: the scans
// times the pixels are limited to what a progressive camera or web photo
// of 50 megapixels with 64 scans needs.
constexpr double kMaxScanPixels = 64.0 * 50e6;

} // namespace

bool JpegScansWithinLimits(ByteView data, unsigned width, unsigned height)
{
    const int scans = countScans(data);
    return scans <= kMaxJpegScans && double(scans) * width * height <= kMaxScanPixels;
}

namespace {

void startJpeg(JpegDecoder* s, ByteView data)
{
    if (data.empty() || !readHeader(s, data.data(), data.size()))
        throw Exception(data.empty() ? QCoreApplication::translate("JpegReader", "JPEG error: empty file") : jpegError(*s));
    jpeg_decompress_struct& cinfo = s->cinfo;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    CheckPictureSize(cinfo.image_width, cinfo.image_height, 24);
    // Counted before anything is decoded: a small file may hold thousands.
    if ((cinfo.progressive_mode || cinfo.arith_code) && !JpegScansWithinLimits(data, cinfo.image_width, cinfo.image_height))
        throw Exception(QCoreApplication::translate("JpegReader", "JPEG file has too many scans (%1 for %2 x %3 pixels)")
                            .arg(countScans(data))
                            .arg(cinfo.image_width)
                            .arg(cinfo.image_height));
    // libjpeg keeps whole-picture coefficient buffers for progressive files;
    // give it room for those, never more than a picture may take.
    cinfo.mem->max_memory_to_use = long(std::min<std::size_t>(MaxPictureBytes() * 3, std::size_t(LONG_MAX)));
}

// Decoding from the top down, a few rows at a time, at the output size set
// in cinfo; throws the library's error.
class RowDecoding {
public:
    // The file's profile, when it is grey or CMYK, brings the rows into
    // sRGB and is cleared: it no longer describes them.
    RowDecoding(JpegDecoder* s, QByteArray& icc) : s_(s)
    {
        if (!calcOutputSize(s) || !startDecode(s))
            throw Exception(jpegError(*s));
        const jpeg_decompress_struct& cinfo = s->cinfo;
        if (cinfo.out_color_space == JCS_CMYK) {
            cmykRows_.resize(std::size_t(cinfo.output_width) * 4 * 8);
            invertedCmyk_ = cinfo.saw_Adobe_marker;
            colour_.cmyk = CmykToSrgb::Create(icc, invertedCmyk_);
        } else if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
            colour_.grey = GreyToSrgb::Create(icc, 3);
        }
        // Converted CMYK is sRGB, whatever profile the file carried.
        if (cinfo.out_color_space == JCS_CMYK || KindOfProfile(icc) != ProfileKind::Rgb)
            icc.clear();
    }

    int Width() const { return int(s_->cinfo.output_width); }
    int Height() const { return int(s_->cinfo.output_height); }

    // The next `count` rows, fewer only at the bottom. Rows the library
    // cannot give (it stopped early) are grey, never left unwritten.
    int Read(uint8_t* top, std::ptrdiff_t step, int count)
    {
        jpeg_decompress_struct& cinfo = s_->cinfo;
        count = std::min(count, int(cinfo.output_height) - next_);
        for (int done = 0; done < count;) {
            JDIMENSION got = 0;
            if (!stopped_ &&
                !readRows(s_, top + std::ptrdiff_t(done) * step, step, JDIMENSION(std::min(count - done, 8)),
                          cmykRows_.empty() ? nullptr : cmykRows_.data(), invertedCmyk_, &colour_, &got))
                throw Exception(jpegError(*s_));
            if (got == 0) {
                stopped_ = true;
                for (; done < count; ++done)
                    std::memset(top + std::ptrdiff_t(done) * step, 0x80, std::size_t(Width()) * 3);
            }
            done += int(got);
        }
        next_ += count;
        return count;
    }

private:
    JpegDecoder* s_;
    std::vector<uint8_t> cmykRows_;
    bool invertedCmyk_ = false;
    RowColour colour_;
    bool stopped_ = false;
    int next_ = 0;
};

// Decodes at the scale set in cinfo (the full size unless changed).
TBitmap decodePicture(JpegDecoder* s, QByteArray& icc)
{
    RowDecoding rows(s, icc);
    TBitmap bitmap;
    bitmap.Allocate(rows.Width(), rows.Height(), TPixelFormat::pf24bit);
    rows.Read(bitmap.ScanLine(0), bitmap.RowStride(), rows.Height());
    return bitmap;
}

// Orientations 5 to 8 swap width and height.
bool swapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// libjpeg's output size at 1/denominator, as jpeg_calc_output_dimensions
// gives it.
JDIMENSION scaledSide(JDIMENSION side, unsigned denominator) { return (side + denominator - 1) / denominator; }

} // namespace

JpegPreview DecodeJpegPreview(ByteView data, int viewWidth, int viewHeight, long long minPixels)
{
    JpegDecoder s;
    startJpeg(&s, data);
    jpeg_decompress_struct& cinfo = s.cinfo;
    PhotoInfo photo = ReadJpegPhoto(data);
    const int orientation = ExifOrientation(photo.exif);
    JpegPreview preview;
    preview.width = int(swapsSides(orientation) ? cinfo.image_height : cinfo.image_width);
    preview.height = int(swapsSides(orientation) ? cinfo.image_width : cinfo.image_height);
    const long long w = preview.width, h = preview.height;
    viewWidth = std::max(viewWidth, 1);
    viewHeight = std::max(viewHeight, 1);
    if (w <= viewWidth && h <= viewHeight)
        return preview;
    // The picture's size fitted into the view, rounded up; then along the
    // stored rows.
    long long coverWidth = viewWidth, coverHeight = viewHeight;
    if (viewWidth * h <= viewHeight * w)
        coverHeight = (h * viewWidth + w - 1) / w;
    else
        coverWidth = (w * viewHeight + h - 1) / h;
    if (swapsSides(orientation))
        std::swap(coverWidth, coverHeight);
    unsigned denominator = 1;
    for (unsigned d : {8u, 4u, 2u}) {
        if (scaledSide(cinfo.image_width, d) >= coverWidth && scaledSide(cinfo.image_height, d) >= coverHeight) {
            denominator = d;
            break;
        }
    }
    if (denominator == 1 || (long long)cinfo.image_width * cinfo.image_height < minPixels)
        return preview;
    cinfo.scale_num = 1;
    cinfo.scale_denom = denominator;
    // A first look: the fast transform and plain upsampling will do.
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    preview.bitmap = Oriented(decodePicture(&s, photo.icc), orientation);
    return preview;
}

struct JpegRowReader::State {
    JpegDecoder decoder;
    std::optional<RowDecoding> rows;
};

JpegRowReader::JpegRowReader(ByteView data, QByteArray& icc) : state_(std::make_unique<State>())
{
    startJpeg(&state_->decoder, data);
    state_->rows.emplace(&state_->decoder, icc);
}

JpegRowReader::~JpegRowReader() = default;

int JpegRowReader::Width() const { return state_->rows->Width(); }

int JpegRowReader::Height() const { return state_->rows->Height(); }

int JpegRowReader::Read(uint8_t* top, std::ptrdiff_t step, int count) { return state_->rows->Read(top, step, count); }

bool JpegRowReader::Damaged() const { return state_->decoder.err.pub.num_warnings > 0; }

std::unique_ptr<TGraphic> LoadJpeg(ByteView data, const QString&)
{
    JpegDecoder s;
    startJpeg(&s, data);
    PhotoInfo photo = ReadJpegPhoto(data);
    TBitmap bitmap = decodePicture(&s, photo.icc);
    // A camera stores the rows as the sensor saw them; show them upright.
    auto image = std::make_unique<TJPEGImage>(Oriented(bitmap, ExifOrientation(photo.exif)));
    image->SetPhoto(photo);
    image->SetDamaged(s.err.pub.num_warnings > 0);
    return image;
}
