// SPDX-License-Identifier: MIT
// The lossless turn on libjpeg's coefficient API. The source's DCT blocks
// are read whole (jpeg_read_coefficients); the turned picture is never
// held: the compressor is handed stand-in coefficient arrays, and its
// memory manager's access_virt_barray is replaced by one that makes each
// band of turned block rows on demand, from the source blocks, into one
// small buffer per component. The encoder walks the bands in order (once
// per pass), so that buffer is all it needs.
//
// libjpeg reports errors through a callback that must not return: it jumps
// back (longjmp) to the small functions below that drive the library.
// Those functions hold no C++ object with a destructor, nor do the
// callbacks the library calls; what needs cleaning up lives in the
// caller's frame (Turner) or in libjpeg's own pools.
#include "LosslessTurn.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "platform/FileNames.h"
#include "platform/PictureFormats.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/read/JpegReader.h"
#include "platform/codecs/read/PhotoReading.h"
#include "platform/codecs/write/WriterFormats.h"

namespace {

// The turned file is coded with the standard Huffman tables. Tables made
// for the file (a second pass over the turned blocks) make it 7-9 % smaller
// but the turn 1.7-1.8 times as long: 1.25 s instead of 0.70 s for a noisy
// 6000 x 4000 photo (22.6 MB: 22.6 MB turned instead of 24.7 MB), 0.54 s
// instead of 0.33 s for a smooth one (3.0 MB: 3.09 MB instead of 3.32 MB).
constexpr bool kOptimizeCoding = false;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// One component of the turned picture: its size in blocks and the band of
// turned block rows the encoder is given.
struct TurnedComponent {
    JBLOCKROW* sourceRows;                // every block row of the source component
    JDIMENSION sourceWidth, sourceHeight; // the source's blocks (without padding)
    JDIMENSION width, height;             // the turned component's blocks
    JDIMENSION bandWidth, bandRows;       // the band buffer, padded to whole MCUs
    JBLOCKARRAY band;
};

// Everything the turn owns. Its destructor runs in the caller's frame,
// which no longjmp crosses.
struct Turner {
    jpeg_decompress_struct src;
    jpeg_compress_struct dst;
    ErrorManager err;
    jpeg_progress_mgr progress;
    jpeg_destination_mgr dest;
    bool srcCreated = false, dstCreated = false;
    int turn = 0; // quarter turns clockwise, 0 to 3
    jvirt_barray_ptr* sourceArrays = nullptr;
    TurnedComponent components[MAX_COMPONENTS];
    // Stand-ins for the turned coefficient arrays: the encoder only hands
    // them back to access_virt_barray.
    jvirt_barray_ptr turnedArrays[MAX_COMPONENTS];
    JBLOCKARRAY (*libraryAccess)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean) = nullptr;
    // The turned file (malloc'd, grown by the destination manager).
    unsigned char* out = nullptr;
    std::size_t outCapacity = 0, outSize = 0;

    Turner()
    {
        std::memset(&src, 0, sizeof src);
        std::memset(&dst, 0, sizeof dst);
        std::memset(components, 0, sizeof components);
        std::memset(turnedArrays, 0, sizeof turnedArrays);
    }
    ~Turner()
    {
        if (dstCreated)
            jpeg_destroy_compress(&dst);
        if (srcCreated)
            jpeg_destroy_decompress(&src);
        std::free(out);
    }
    Turner(const Turner&) = delete;
    Turner& operator=(const Turner&) = delete;
};

extern "C" void onTurnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Any warning means a damaged file: the turn stops, and the decoding path
// reads the picture as well as it can and says it is damaged.
extern "C" void onTurnMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

extern "C" void onTurnProgress(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans)
        std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// The destination: one buffer, reserved at about the file's size, grown
// by half when the file is larger.
extern "C" void startOutput(j_compress_ptr cinfo)
{
    auto* t = static_cast<Turner*>(cinfo->client_data);
    cinfo->dest->next_output_byte = t->out;
    cinfo->dest->free_in_buffer = t->outCapacity;
}

extern "C" boolean growOutput(j_compress_ptr cinfo)
{
    auto* t = static_cast<Turner*>(cinfo->client_data);
    const std::size_t capacity = t->outCapacity + t->outCapacity / 2 + 65536;
    auto* grown = static_cast<unsigned char*>(std::realloc(t->out, capacity));
    if (!grown) {
        cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
    // libjpeg calls this only with the buffer full.
    cinfo->dest->next_output_byte = grown + t->outCapacity;
    cinfo->dest->free_in_buffer = capacity - t->outCapacity;
    t->out = grown;
    t->outCapacity = capacity;
    return TRUE;
}

extern "C" void endOutput(j_compress_ptr cinfo)
{
    auto* t = static_cast<Turner*>(cinfo->client_data);
    t->outSize = t->outCapacity - cinfo->dest->free_in_buffer;
}

// Turning one block. A horizontal mirror negates the coefficients of odd
// horizontal frequency, a vertical one those of odd vertical frequency, and
// a transpose swaps the two frequencies: coefficient (u, v) of the turned
// block, u across and v down, stored at [v * 8 + u], is
//   90 clockwise (transpose, then mirror left-right): (-1)^u * source (v, u)
//   180 (mirror both ways):                          (-1)^(u+v) * source (u, v)
//   270 clockwise (transpose, then mirror top-down): (-1)^v * source (v, u)
void turnBlock(const JCOEF* in, JCOEF* out, int turn)
{
    switch (turn) {
    case 1:
        for (int u = 0; u < DCTSIZE; ++u) {
            const JCOEF* row = in + u * DCTSIZE; // source row u holds (v, u) for every v
            if (u & 1)
                for (int v = 0; v < DCTSIZE; ++v)
                    out[v * DCTSIZE + u] = JCOEF(-row[v]);
            else
                for (int v = 0; v < DCTSIZE; ++v)
                    out[v * DCTSIZE + u] = row[v];
        }
        break;
    case 2:
        for (int v = 0; v < DCTSIZE; v += 2) {
            for (int u = 0; u < DCTSIZE; u += 2) {
                out[v * DCTSIZE + u] = in[v * DCTSIZE + u];
                out[v * DCTSIZE + u + 1] = JCOEF(-in[v * DCTSIZE + u + 1]);
            }
            for (int u = 0; u < DCTSIZE; u += 2) {
                out[(v + 1) * DCTSIZE + u] = JCOEF(-in[(v + 1) * DCTSIZE + u]);
                out[(v + 1) * DCTSIZE + u + 1] = in[(v + 1) * DCTSIZE + u + 1];
            }
        }
        break;
    case 3:
        for (int u = 0; u < DCTSIZE; ++u) {
            const JCOEF* row = in + u * DCTSIZE;
            for (int v = 0; v < DCTSIZE; v += 2) {
                out[v * DCTSIZE + u] = row[v];
                out[(v + 1) * DCTSIZE + u] = JCOEF(-row[v + 1]);
            }
        }
        break;
    default:
        std::memcpy(out, in, sizeof(JBLOCK));
        break;
    }
}

// Fills the band with the turned block rows first .. first + count - 1 of
// the component. The turned block (x, y) of a component whose source is
// W x H blocks comes from the source block
//   90:  (y, H - 1 - x)      180: (W - 1 - x, H - 1 - y)      270: (W - 1 - y, x)
// Rows past the picture (padding of the last MCU row) are left empty: the
// encoder writes its own blocks there.
void fillBand(const TurnedComponent& c, int turn, JDIMENSION first, JDIMENSION count)
{
    const JDIMENSION W = c.sourceWidth, H = c.sourceHeight;
    JDIMENSION rows = 0;
    while (rows < count && first + rows < c.height)
        ++rows;
    for (JDIMENSION r = rows; r < count; ++r)
        std::memset(c.band[r], 0, sizeof(JBLOCK) * c.bandWidth);
    if (turn == 1 || turn == 3) {
        // The band's rows are source columns: walk the source rows once,
        // taking the band's few blocks from each.
        for (JDIMENSION x = 0; x < c.width; ++x) {
            const JBLOCKROW source = c.sourceRows[turn == 1 ? H - 1 - x : x];
            for (JDIMENSION r = 0; r < rows; ++r) {
                const JDIMENSION y = first + r;
                turnBlock(source[turn == 1 ? y : W - 1 - y], c.band[r][x], turn);
            }
        }
        return;
    }
    for (JDIMENSION r = 0; r < rows; ++r) {
        const JDIMENSION y = first + r;
        const JBLOCKROW source = c.sourceRows[turn == 2 ? H - 1 - y : y];
        JBLOCKROW out = c.band[r];
        for (JDIMENSION x = 0; x < c.width; ++x)
            turnBlock(source[turn == 2 ? W - 1 - x : x], out[x], turn);
    }
}

// The compressor's access_virt_barray: turned rows for the stand-in arrays,
// the library's own method for anything else.
extern "C" JBLOCKARRAY accessTurned(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION first, JDIMENSION count,
                                    boolean writable)
{
    auto* t = static_cast<Turner*>(cinfo->client_data);
    for (int ci = 0; ci < MAX_COMPONENTS; ++ci) {
        if (!t->turnedArrays[ci] || array != t->turnedArrays[ci])
            continue;
        const TurnedComponent& c = t->components[ci];
        if (writable || count > c.bandRows) {
            cinfo->err->msg_code = JERR_BAD_VIRTUAL_ACCESS;
            (*cinfo->err->error_exit)(cinfo);
        }
        fillBand(c, t->turn, first, count);
        return c.band;
    }
    return t->libraryAccess(cinfo, array, first, count, writable);
}

// Creates the decompressor and reads the header. False on any libjpeg
// error or warning.
bool readHeader(Turner* t, const unsigned char* data, std::size_t size)
{
    t->src.err = jpeg_std_error(&t->err.pub);
    t->err.pub.error_exit = onTurnError;
    t->err.pub.emit_message = onTurnMessage;
    if (setjmp(t->err.jump))
        return false;
    jpeg_create_decompress(&t->src);
    t->srcCreated = true;
    t->progress.progress_monitor = onTurnProgress;
    t->src.progress = &t->progress;
    jpeg_mem_src(&t->src, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&t->src, TRUE) != JPEG_HEADER_OK)
        return false;
    // Too many scans: the decoding path refuses the file without reading them.
    if (!JpegScansWithinLimits(ByteView(data, size), t->src.image_width, t->src.image_height))
        return false;
    // Room for the whole-picture coefficient arrays, never more than a
    // picture may take.
    t->src.mem->max_memory_to_use = long(std::min<std::size_t>(MaxPictureBytes() * 3, std::size_t(LONG_MAX)));
    return true;
}

// Whether the turn keeps every block, as libjpeg's
// jtransform_perfect_transform decides it for rot90/180/270: the partial
// blocks of a side that is not a whole number of iMCUs (max sampling
// factor x 8 pixels; 8 for a single component) stay at the right and the
// bottom edge, where a JPEG can have them, only if that side is the
// source's width for 90 (which becomes the height), its height for 270,
// and neither for 180. So 90 needs a whole number of iMCU rows, 270 of
// iMCU columns, 180 both.
bool turnIsPerfect(const jpeg_decompress_struct& src, int turn)
{
    const JDIMENSION mcuWidth = src.num_components == 1 ? DCTSIZE : JDIMENSION(src.max_h_samp_factor * DCTSIZE);
    const JDIMENSION mcuHeight = src.num_components == 1 ? DCTSIZE : JDIMENSION(src.max_v_samp_factor * DCTSIZE);
    const bool wholeColumns = src.image_width % mcuWidth == 0;
    const bool wholeRows = src.image_height % mcuHeight == 0;
    switch (turn) {
    case 1:
        return wholeRows;
    case 2:
        return wholeColumns && wholeRows;
    case 3:
        return wholeColumns;
    default:
        return true;
    }
}

// Reads every DCT block of the source and the pointers to its block rows.
bool readCoefficients(Turner* t)
{
    if (setjmp(t->err.jump))
        return false;
    j_decompress_ptr src = &t->src;
    t->sourceArrays = jpeg_read_coefficients(src);
    if (!t->sourceArrays)
        return false;
    // The whole picture is in memory (libjpeg has no backing store here),
    // so a row's address stays valid.
    for (int ci = 0; ci < src->num_components; ++ci) {
        const jpeg_component_info& comp = src->comp_info[ci];
        TurnedComponent& c = t->components[ci];
        c.sourceWidth = comp.width_in_blocks;
        c.sourceHeight = comp.height_in_blocks;
        c.sourceRows = static_cast<JBLOCKROW*>(
            (*src->mem->alloc_small)(reinterpret_cast<j_common_ptr>(src), JPOOL_IMAGE,
                                     sizeof(JBLOCKROW) * std::max<JDIMENSION>(c.sourceHeight, 1)));
        for (JDIMENSION y = 0; y < c.sourceHeight; ++y)
            c.sourceRows[y] = (*src->mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(src),
                                                              t->sourceArrays[ci], y, 1, FALSE)[0];
    }
    return true;
}

// Sets up the compressor for the turned picture: the source's parameters
// with width and height, sampling factors and quantisation tables
// transposed for a quarter turn.
bool startTurned(Turner* t, std::size_t reserve, bool optimizeCoding)
{
    if (setjmp(t->err.jump))
        return false;
    j_compress_ptr dst = &t->dst;
    dst->err = &t->err.pub;
    jpeg_create_compress(dst);
    t->dstCreated = true;
    dst->client_data = t;
    jpeg_copy_critical_parameters(&t->src, dst);
    const bool sideways = t->turn == 1 || t->turn == 3;
    if (sideways) {
        std::swap(dst->image_width, dst->image_height);
        std::swap(dst->X_density, dst->Y_density);
        for (int ci = 0; ci < dst->num_components; ++ci)
            std::swap(dst->comp_info[ci].h_samp_factor, dst->comp_info[ci].v_samp_factor);
        for (JQUANT_TBL* table : dst->quant_tbl_ptrs) {
            if (!table)
                continue;
            for (int v = 0; v < DCTSIZE; ++v)
                for (int u = v + 1; u < DCTSIZE; ++u)
                    std::swap(table->quantval[v * DCTSIZE + u], table->quantval[u * DCTSIZE + v]);
        }
    }
    dst->optimize_coding = optimizeCoding ? TRUE : FALSE;

    int maxV = 1;
    for (int ci = 0; ci < dst->num_components; ++ci)
        maxV = std::max(maxV, dst->comp_info[ci].v_samp_factor);
    for (int ci = 0; ci < dst->num_components; ++ci) {
        const jpeg_component_info& comp = dst->comp_info[ci];
        TurnedComponent& c = t->components[ci];
        c.width = sideways ? c.sourceHeight : c.sourceWidth;
        c.height = sideways ? c.sourceWidth : c.sourceHeight;
        // The encoder reads a component's blocks a whole MCU row at a time
        // (v sampling factor rows), never past its padded width.
        c.bandRows = JDIMENSION(std::max(comp.v_samp_factor, maxV));
        const JDIMENSION h = JDIMENSION(comp.h_samp_factor);
        c.bandWidth = (c.width + h - 1) / h * h;
        c.band = (*dst->mem->alloc_barray)(reinterpret_cast<j_common_ptr>(dst), JPOOL_IMAGE, c.bandWidth, c.bandRows);
        for (JDIMENSION r = 0; r < c.bandRows; ++r)
            std::memset(c.band[r], 0, sizeof(JBLOCK) * c.bandWidth);
        t->turnedArrays[ci] = reinterpret_cast<jvirt_barray_ptr>(&c);
    }
    t->libraryAccess = dst->mem->access_virt_barray;
    dst->mem->access_virt_barray = accessTurned;

    t->out = static_cast<unsigned char*>(std::malloc(reserve));
    if (!t->out) {
        t->err.pub.msg_code = JERR_OUT_OF_MEMORY;
        (*t->err.pub.error_exit)(reinterpret_cast<j_common_ptr>(dst));
    }
    t->outCapacity = reserve;
    t->dest.init_destination = startOutput;
    t->dest.empty_output_buffer = growOutput;
    t->dest.term_destination = endOutput;
    dst->dest = &t->dest;
    return true;
}

// Writes the turned file: JFIF header, the photo's segments, the turned
// blocks.
bool writeTurned(Turner* t, const std::vector<JpegSegment>* segments)
{
    if (setjmp(t->err.jump))
        return false;
    j_compress_ptr dst = &t->dst;
    jpeg_write_coefficients(dst, t->turnedArrays);
    for (const JpegSegment& s : *segments)
        jpeg_write_marker(dst, s.marker, reinterpret_cast<const JOCTET*>(s.body.constData()),
                          unsigned(s.body.size()));
    jpeg_finish_compress(dst);
    return true;
}

} // namespace

bool WritesJpeg(const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName).toLower();
    return ext.isEmpty() || ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg") ||
           ext == QLatin1String(".jpe") || ext == QLatin1String(".jfif");
}

bool TurnJpegLosslessly(const QString& input, int quarterTurns, MetadataPolicy policy,
                        const std::function<void(const unsigned char* data, std::size_t size)>& write)
{
    FileContents contents;
    try {
        contents = ReadWholeFile(input);
    } catch (const std::exception&) {
        return false; // the decoding path gives the error
    }
    const unsigned char* source = contents.data.get();
    const std::size_t size = contents.size;
    if (size < 4 || size > (std::size_t(1) << 32) || source[0] != 0xFF || source[1] != 0xD8 || source[2] != 0xFF)
        return false;
    // A picture stored sideways is turned upright when it is decoded; the
    // lossless turn would start from the stored blocks.
    const PhotoInfo photo = ReadJpegPhoto(contents.View());
    if (ExifOrientation(photo.exif) > 1)
        return false;

    Turner t;
    t.turn = ((quarterTurns % 4) + 4) % 4;
    if (!readHeader(&t, source, size))
        return false;
    try {
        CheckPictureSize(t.src.image_width, t.src.image_height, 24);
    } catch (const std::exception&) {
        return false; // the decoding path gives the error
    }
    // Partial blocks at the right or bottom edge would end up at the left
    // or top, where a JPEG cannot have them: such a turn is left to the
    // decoding path rather than trim the picture.
    if (!turnIsPerfect(t.src, t.turn) || !readCoefficients(&t))
        return false;

    const bool sideways = t.turn == 1 || t.turn == 3;
    const int width = int(t.src.image_width), height = int(t.src.image_height);
    const std::vector<JpegSegment> segments =
        JpegPhotoSegments(photo, sideways ? height : width, sideways ? width : height, policy);
    // About the source's size; a progressive or optimised source turns into
    // a somewhat larger file. Pages never written cost nothing.
    std::size_t reserve = size + size / 4 + 65536;
    for (const JpegSegment& s : segments)
        reserve += std::size_t(s.body.size()) + 4;
    if (!startTurned(&t, reserve, kOptimizeCoding) || !writeTurned(&t, &segments))
        return false;
    write(t.out, t.outSize);
    return true;
}
