// SPDX-License-Identifier: MIT
// The first frame of an animated WebP is decoded into its place on the
// canvas, the rest of the canvas clear: the same picture as libwebp's own
// animation decoder gives, without its canvases.
#include <cstring>

#include <gtest/gtest.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "platform/codecs/photo/WebpReader.h"

namespace {

// A lossless frame of w x h pixels of one colour with the given alpha.
WebPData frameData(int w, int h, uint8_t alpha)
{
    std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = uint8_t(i * 7);
        rgba[i + 1] = uint8_t(i / 3);
        rgba[i + 2] = 200;
        rgba[i + 3] = alpha;
    }
    uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out);
    return {out, size};
}

} // namespace

TEST(WebpAnimation, FirstFrameSitsOnAClearCanvas)
{
    // A first frame of 30 x 20 at (10, 6) on a 64 x 40 canvas, half
    // transparent, then a second frame over all of it.
    WebPMux* mux = WebPMuxNew();
    WebPMuxSetCanvasSize(mux, 64, 40);
    const WebPMuxAnimParams params = {0xFF00FF00, 0};
    WebPMuxSetAnimationParams(mux, &params);
    const WebPData first = frameData(30, 20, 128), second = frameData(64, 40, 255);
    WebPMuxFrameInfo frame = {};
    frame.bitstream = first;
    frame.x_offset = 10;
    frame.y_offset = 6;
    frame.duration = 100;
    frame.id = WEBP_CHUNK_ANMF;
    frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
    frame.blend_method = WEBP_MUX_BLEND;
    ASSERT_EQ(WebPMuxPushFrame(mux, &frame, 1), WEBP_MUX_OK);
    frame.bitstream = second;
    frame.x_offset = frame.y_offset = 0;
    ASSERT_EQ(WebPMuxPushFrame(mux, &frame, 1), WEBP_MUX_OK);
    WebPData file;
    ASSERT_EQ(WebPMuxAssemble(mux, &file), WEBP_MUX_OK);
    WebPMuxDelete(mux);
    WebPFree(const_cast<uint8_t*>(first.bytes));
    WebPFree(const_cast<uint8_t*>(second.bytes));

    const DecodedPhoto photo = DecodeWebp(ByteView(file.bytes, file.size));
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_BGRA;
    WebPAnimDecoder* peer = WebPAnimDecoderNew(&file, &options);
    ASSERT_NE(peer, nullptr);
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    ASSERT_TRUE(WebPAnimDecoderGetNext(peer, &canvas, &timestamp));
    ASSERT_EQ(photo.bitmap.Width(), 64);
    ASSERT_EQ(photo.bitmap.Height(), 40);
    ASSERT_EQ(photo.bitmap.PixelFormat(), TPixelFormat::pf32bit);
    for (int y = 0; y < 40; ++y)
        ASSERT_EQ(std::memcmp(photo.bitmap.ConstScanLine(y), canvas + y * 64 * 4, 64 * 4), 0) << "row " << y;
    WebPAnimDecoderDelete(peer);
    WebPDataClear(&file);
}
