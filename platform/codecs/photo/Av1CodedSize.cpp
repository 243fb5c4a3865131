// SPDX-License-Identifier: MIT
// Walks OBU headers (type, extension flag, size field in LEB128) up to the
// first sequence header, then reads that header's fields up to the frame
// size bits: profile and still-picture flags, the reduced header or the
// timing, decoder model and operating point fields, then
// frame_width_bits_minus_1, frame_height_bits_minus_1 and the two sizes.
#include "platform/codecs/photo/Av1CodedSize.h"

#include <cstddef>

namespace {

constexpr int kSequenceHeader = 1;

class Bits {
public:
    explicit Bits(ByteView data) : data_(data) {}

    bool Ok() const { return ok_; }
    uint32_t Read(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos_ >= data_.size() * 8) {
                ok_ = false;
                return 0;
            }
            v = v << 1 | ((data_[pos_ / 8] >> (7 - pos_ % 8)) & 1);
            ++pos_;
        }
        return v;
    }
    // uvlc(): leading zeros, then as many value bits.
    void SkipUvlc()
    {
        int zeros = 0;
        while (ok_ && Read(1) == 0)
            if (++zeros >= 32) {
                ok_ = false;
                return;
            }
        Read(zeros);
    }

private:
    ByteView data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

std::optional<Av1FrameSize> sequenceHeaderSize(ByteView header)
{
    Bits b(header);
    b.Read(3); // seq_profile
    b.Read(1); // still_picture
    const bool reduced = b.Read(1);
    if (reduced) {
        b.Read(5); // seq_level_idx[0]
    } else {
        bool decoderModel = false;
        int bufferDelayBits = 0;
        if (b.Read(1)) { // timing_info_present_flag
            b.Read(32);  // num_units_in_display_tick
            b.Read(32);  // time_scale
            if (b.Read(1)) // equal_picture_interval
                b.SkipUvlc();
            decoderModel = b.Read(1);
            if (decoderModel) {
                bufferDelayBits = int(b.Read(5)) + 1;
                b.Read(32); // num_units_in_decoding_tick
                b.Read(5);  // buffer_removal_time_length_minus_1
                b.Read(5);  // frame_presentation_time_length_minus_1
            }
        }
        const bool displayDelay = b.Read(1);
        const int points = int(b.Read(5)) + 1;
        for (int i = 0; i < points && b.Ok(); ++i) {
            b.Read(12); // operating_point_idc
            if (b.Read(5) > 7) // seq_level_idx
                b.Read(1);     // seq_tier
            if (decoderModel && b.Read(1)) {
                b.Read(bufferDelayBits); // decoder_buffer_delay
                b.Read(bufferDelayBits); // encoder_buffer_delay
                b.Read(1);               // low_delay_mode_flag
            }
            if (displayDelay && b.Read(1))
                b.Read(4);
        }
    }
    const int widthBits = int(b.Read(4)) + 1;
    const int heightBits = int(b.Read(4)) + 1;
    Av1FrameSize size;
    size.width = int64_t(b.Read(widthBits)) + 1;
    size.height = int64_t(b.Read(heightBits)) + 1;
    if (!b.Ok())
        return std::nullopt;
    return size;
}

} // namespace

std::optional<Av1FrameSize> Av1MaxFrameSize(ByteView data)
{
    std::size_t at = 0;
    while (at < data.size()) {
        const uint8_t head = data[at++];
        const int type = (head >> 3) & 0xF;
        if (head & 0x80)
            return std::nullopt; // forbidden bit
        if (head & 0x04)
            ++at; // extension header
        if (!(head & 0x02))
            return std::nullopt; // no size field: the walk cannot go on
        uint64_t size = 0;
        for (int i = 0;; ++i) {
            if (at >= data.size() || i == 8)
                return std::nullopt;
            const uint8_t byte = data[at++];
            size |= uint64_t(byte & 0x7F) << (7 * i);
            if (!(byte & 0x80))
                break;
        }
        if (size > data.size() - std::min(at, data.size()))
            return std::nullopt;
        if (type == kSequenceHeader)
            return sequenceHeaderSize(data.subspan(at, std::size_t(size)));
        at += std::size_t(size);
    }
    return std::nullopt;
}
