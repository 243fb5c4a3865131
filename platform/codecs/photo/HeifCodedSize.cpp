// SPDX-License-Identifier: MIT
// Walks ftyp/meta with a bounds-checked cursor: pitm (the primary item),
// iinf (item types), iloc (where each item's data is), iref (grid tiles and
// alpha planes), iprp (hvcC configurations and which item has which) and
// idat. For every HEVC item that decoding the primary image touches, each
// sequence parameter set, in its hvcC or in the item's own data, gives the
// coded size.
#include "platform/codecs/photo/HeifCodedSize.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "platform/SizeLimit.h"
#include "platform/codecs/ByteCursor.h"

namespace {

constexpr CursorErrors kErrors = CursorErrors::DamagedFile("HEIF");
// The largest HEVC coding block: a coded picture may exceed the stored one
// by less than this on each side.
constexpr int64_t kCodingAlignment = 64;
constexpr int kNalSps = 33;

constexpr uint32_t Tag(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

struct Box {
    uint32_t type;
    ByteView body;
};

Box NextBox(ByteCursor& c)
{
    uint64_t size = c.U32BE();
    const uint32_t type = c.U32BE();
    uint64_t header = 8;
    if (size == 1) {
        size = c.U64BE();
        header = 16;
    } else if (size == 0) {
        size = header + c.Remaining();
    }
    if (size < header)
        Damaged("HEIF", QT_TRANSLATE_NOOP("Codec", "a box has an impossible size"));
    return {type, c.Take(size - header)};
}

// Reads 0, 4 or 8 bytes as one number (the field widths of iloc).
uint64_t ReadSized(ByteCursor& c, int bytes)
{
    switch (bytes) {
    case 0: return 0;
    case 4: return c.U32BE();
    case 8: return c.U64BE();
    default: Damaged("HEIF", QT_TRANSLATE_NOOP("Codec", "an item location has an invalid field size"));
    }
}

struct CodedSize {
    int64_t width = 0;
    int64_t height = 0;
};

// The bits of an RBSP, emulation-prevention bytes already removed.
class BitReader {
public:
    explicit BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    uint32_t Bits(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos_ >= bytes_.size() * 8)
                Damaged("HEIF", QT_TRANSLATE_NOOP("Codec", "a sequence parameter set ends too early"));
            v = v << 1 | ((bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1);
            ++pos_;
        }
        return v;
    }
    void Skip(std::size_t n)
    {
        if (n > bytes_.size() * 8 - pos_)
            Damaged("HEIF", QT_TRANSLATE_NOOP("Codec", "a sequence parameter set ends too early"));
        pos_ += n;
    }
    // Exp-Golomb ue(v).
    uint32_t Ue()
    {
        int zeros = 0;
        while (Bits(1) == 0)
            if (++zeros > 31)
                Damaged("HEIF", QT_TRANSLATE_NOOP("Codec", "a sequence parameter set has an invalid number"));
        return uint32_t((uint64_t(1) << zeros) - 1 + Bits(zeros));
    }

private:
    const std::vector<uint8_t>& bytes_;
    std::size_t pos_ = 0;
};

// pic_width/height_in_luma_samples of an SPS NAL unit (2-byte header first).
CodedSize SpsSize(ByteView nal)
{
    // The size comes within the first hundred bytes; a longer unit is not read further.
    const std::size_t n = std::min<std::size_t>(nal.size(), 512);
    std::vector<uint8_t> rbsp;
    rbsp.reserve(n);
    int zeros = 0;
    for (std::size_t i = 2; i < n; ++i) {
        const uint8_t b = nal[i];
        if (zeros >= 2 && b == 3) {
            zeros = 0;
            continue;
        }
        zeros = b == 0 ? zeros + 1 : 0;
        rbsp.push_back(b);
    }
    BitReader bits(rbsp);
    bits.Skip(4); // sps_video_parameter_set_id
    const int subLayers = int(bits.Bits(3));
    bits.Skip(1);
    bits.Skip(96); // general profile, tier and level
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profilePresent[i] = bits.Bits(1) != 0;
        levelPresent[i] = bits.Bits(1) != 0;
    }
    if (subLayers > 0)
        bits.Skip(std::size_t(2 * (8 - subLayers)));
    for (int i = 0; i < subLayers; ++i) {
        if (profilePresent[i])
            bits.Skip(88);
        if (levelPresent[i])
            bits.Skip(8);
    }
    bits.Ue(); // sps_seq_parameter_set_id
    if (bits.Ue() == 3) // chroma_format_idc 4:4:4
        bits.Skip(1);
    CodedSize size;
    size.width = bits.Ue();
    size.height = bits.Ue();
    return size;
}

struct Item {
    uint32_t type = 0;
    int construction = 0;
    uint64_t baseOffset = 0;
    std::vector<std::pair<uint64_t, uint64_t>> extents; // offset, length
    std::vector<uint16_t> properties;                   // 1-based indices into ipco
    // Read once: a grid may name the same item many times.
    mutable std::optional<CodedSize> coded;
};

struct HevcConfig {
    int nalLengthSize = 4;
    std::vector<CodedSize> sizes;
};

struct Layout {
    uint32_t primary = 0;
    std::map<uint32_t, Item> items;
    std::map<uint16_t, HevcConfig> configs; // by ipco index
    std::multimap<uint32_t, uint32_t> tiles; // dimg: derived image -> inputs, in order
    std::vector<uint32_t> auxiliaries;       // auxl items of the primary
    ByteView idat;
};

// Every SPS in the NAL units of data, each unit after a big-endian length.
void ReadSpsUnits(ByteView data, int lengthSize, std::vector<CodedSize>& sizes)
{
    ByteCursor c(data, kErrors);
    while (c.Remaining() > 0) {
        uint64_t length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = length << 8 | c.U8();
        const ByteView nal = c.Take(length);
        if (nal.size() >= 2 && ((nal[0] >> 1) & 0x3f) == kNalSps)
            sizes.push_back(SpsSize(nal));
    }
}

HevcConfig ReadHvcC(ByteView body)
{
    ByteCursor c(body, kErrors);
    c.Skip(21);
    HevcConfig config;
    config.nalLengthSize = (c.U8() & 3) + 1;
    const int arrays = c.U8();
    for (int a = 0; a < arrays; ++a) {
        const int type = c.U8() & 0x3f;
        const int count = c.U16BE();
        for (int i = 0; i < count; ++i) {
            const ByteView nal = c.Take(c.U16BE());
            if (type == kNalSps && nal.size() >= 2)
                config.sizes.push_back(SpsSize(nal));
        }
    }
    return config;
}

void ReadIinf(ByteView body, Layout& layout)
{
    ByteCursor c(body, kErrors);
    const int version = c.U8();
    c.Skip(3);
    const uint32_t count = version == 0 ? c.U16BE() : c.U32BE();
    for (uint32_t i = 0; i < count && c.Remaining() > 0; ++i) {
        const Box infe = NextBox(c);
        if (infe.type != Tag("infe"))
            continue;
        ByteCursor e(infe.body, kErrors);
        const int v = e.U8();
        e.Skip(3);
        if (v < 2)
            continue; // no item type before version 2
        const uint32_t id = v == 2 ? e.U16BE() : e.U32BE();
        e.Skip(2);
        layout.items[id].type = e.U32BE();
    }
}

void ReadIloc(ByteView body, Layout& layout)
{
    ByteCursor c(body, kErrors);
    const int version = c.U8();
    c.Skip(3);
    const int sizes = c.U8();
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15;
    const int sizes2 = c.U8();
    const int baseSize = sizes2 >> 4, indexSize = version >= 1 ? sizes2 & 15 : 0;
    const uint32_t count = version < 2 ? c.U16BE() : c.U32BE();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = version < 2 ? c.U16BE() : c.U32BE();
        Item& item = layout.items[id];
        item.construction = version >= 1 ? c.U16BE() & 15 : 0;
        c.Skip(2); // data_reference_index
        item.baseOffset = ReadSized(c, baseSize);
        const int extents = c.U16BE();
        item.extents.clear();
        for (int e = 0; e < extents; ++e) {
            ReadSized(c, indexSize);
            const uint64_t offset = ReadSized(c, offsetSize);
            item.extents.emplace_back(offset, ReadSized(c, lengthSize));
        }
    }
}

void ReadIref(ByteView body, Layout& layout)
{
    ByteCursor c(body, kErrors);
    const int version = c.U8();
    c.Skip(3);
    while (c.Remaining() > 0) {
        const Box ref = NextBox(c);
        ByteCursor r(ref.body, kErrors);
        const uint32_t from = version == 0 ? r.U16BE() : r.U32BE();
        const int count = r.U16BE();
        for (int i = 0; i < count; ++i) {
            const uint32_t to = version == 0 ? r.U16BE() : r.U32BE();
            if (ref.type == Tag("dimg"))
                layout.tiles.emplace(from, to);
            else if (ref.type == Tag("auxl") && to == layout.primary)
                layout.auxiliaries.push_back(from);
        }
    }
}

void ReadIprp(ByteView body, Layout& layout)
{
    ByteCursor c(body, kErrors);
    while (c.Remaining() > 0) {
        const Box box = NextBox(c);
        if (box.type == Tag("ipco")) {
            ByteCursor p(box.body, kErrors);
            for (uint16_t index = 1; p.Remaining() > 0 && index != 0; ++index) {
                const Box property = NextBox(p);
                if (property.type == Tag("hvcC"))
                    layout.configs[index] = ReadHvcC(property.body);
            }
        } else if (box.type == Tag("ipma")) {
            ByteCursor m(box.body, kErrors);
            const int version = m.U8();
            m.Skip(2);
            const bool wide = (m.U8() & 1) != 0;
            const uint32_t count = m.U32BE();
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t id = version < 1 ? m.U16BE() : m.U32BE();
                const int associations = m.U8();
                Item& item = layout.items[id];
                for (int a = 0; a < associations; ++a)
                    item.properties.push_back(wide ? uint16_t(m.U16BE() & 0x7fff) : uint16_t(m.U8() & 0x7f));
            }
        }
    }
}

Layout ReadLayout(ByteView file)
{
    Layout layout;
    ByteCursor top(file, kErrors);
    ByteView meta;
    while (top.Remaining() > 0 && meta.empty()) {
        const Box box = NextBox(top);
        if (box.type == Tag("meta"))
            meta = box.body;
    }
    if (meta.size() < 4)
        return layout; // libheif refuses a file without one
    ByteCursor c(meta.subspan(4), kErrors);
    ByteView iref;
    while (c.Remaining() > 0) {
        const Box box = NextBox(c);
        if (box.type == Tag("pitm")) {
            ByteCursor p(box.body, kErrors);
            layout.primary = p.U8() == 0 ? (p.Skip(3), p.U16BE()) : (p.Skip(3), p.U32BE());
        } else if (box.type == Tag("iinf")) {
            ReadIinf(box.body, layout);
        } else if (box.type == Tag("iloc")) {
            ReadIloc(box.body, layout);
        } else if (box.type == Tag("iref")) {
            iref = box.body;
        } else if (box.type == Tag("iprp")) {
            ReadIprp(box.body, layout);
        } else if (box.type == Tag("idat")) {
            layout.idat = box.body;
        }
    }
    // The auxiliary images are told apart by the primary's id.
    if (!iref.empty())
        ReadIref(iref, layout);
    return layout;
}

// The bytes of an item, its extents joined (only when there are several);
// empty for data in another file or built from other items.
ByteView ItemData(ByteView file, const Layout& layout, const Item& item, std::vector<uint8_t>& joined)
{
    if (item.construction > 1)
        return {};
    const ByteView source = item.construction == 1 ? layout.idat : file;
    const ByteCursor data(source, kErrors);
    ByteView whole;
    for (const auto& [offset, length] : item.extents) {
        if (item.baseOffset > UINT64_MAX - offset)
            Damaged("HEIF", QT_TRANSLATE_NOOP("Codec", "an offset points past the end of the file"));
        const uint64_t at = item.baseOffset + offset;
        // A length of 0 is everything to the end.
        const ByteView part = data.At(at, length == 0 ? source.size() - std::min<uint64_t>(at, source.size()) : length);
        if (item.extents.size() == 1)
            whole = part;
        else
            joined.insert(joined.end(), part.begin(), part.end());
    }
    return item.extents.size() == 1 ? whole : ByteView(joined.data(), joined.size());
}

// The largest width and height any SPS of an HEVC item claims, in its hvcC
// or in its own data; nothing for an item without one.
CodedSize ItemCodedSize(ByteView file, const Layout& layout, const Item& item)
{
    int lengthSize = 4;
    std::vector<CodedSize> sizes;
    for (uint16_t index : item.properties) {
        const auto config = layout.configs.find(index);
        if (config != layout.configs.end()) {
            lengthSize = config->second.nalLengthSize;
            sizes.insert(sizes.end(), config->second.sizes.begin(), config->second.sizes.end());
        }
    }
    std::vector<uint8_t> joined;
    ReadSpsUnits(ItemData(file, layout, item, joined), lengthSize, sizes);
    CodedSize largest;
    for (const CodedSize& s : sizes) {
        largest.width = std::max(largest.width, s.width);
        largest.height = std::max(largest.height, s.height);
    }
    return largest;
}

// The canvas of a grid or overlay image, as its data gives it: what libheif
// allocates before it decodes any input.
CodedSize CanvasSize(ByteView file, const Layout& layout, const Item& item)
{
    std::vector<uint8_t> joined;
    ByteCursor c(ItemData(file, layout, item, joined), kErrors);
    c.Skip(1); // version
    const bool wide = (c.U8() & 1) != 0;
    if (item.type == Tag("grid"))
        c.Skip(2); // rows and columns
    else
        c.Skip(8); // fill colour
    CodedSize size;
    size.width = wide ? c.U32BE() : c.U16BE();
    size.height = wide ? c.U32BE() : c.U16BE();
    return size;
}

// Whether a picture fits in width x height, either way round: libheif
// writes the size of a turned image sometimes as shown, sometimes as stored.
bool Fits(const CodedSize& size, int64_t width, int64_t height)
{
    return (size.width <= width && size.height <= height) || (size.width <= height && size.height <= width);
}

CodedSize CheckCoded(ByteView file, const Layout& layout, uint32_t id, int64_t width, int64_t height)
{
    const auto item = layout.items.find(id);
    if (item == layout.items.end() || item->second.type != Tag("hvc1"))
        return {};
    if (!item->second.coded)
        item->second.coded = ItemCodedSize(file, layout, item->second);
    const CodedSize coded = *item->second.coded;
    if (!Fits(coded, width + kCodingAlignment, height + kCodingAlignment))
        Damaged("HEIF", QT_TRANSLATE_NOOP("Codec", "a coded picture is larger than the image"));
    CheckPictureSize(coded.width, coded.height, 24);
    return coded;
}

// The image itself, or each input of a grid (overlay, identity) image.
void CheckImage(ByteView file, const Layout& layout, uint32_t id, int64_t width, int64_t height)
{
    const auto item = layout.items.find(id);
    if (item == layout.items.end())
        return;
    if (item->second.type == Tag("hvc1")) {
        CheckCoded(file, layout, id, width, height);
        return;
    }
    if (item->second.type == Tag("grid") || item->second.type == Tag("iovl")) {
        const CodedSize canvas = CanvasSize(file, layout, item->second);
        if (!Fits(canvas, width, height))
            Damaged("HEIF", QT_TRANSLATE_NOOP("Codec", "the grid is larger than the image"));
        CheckPictureSize(canvas.width, canvas.height, 24);
        // Its inputs are laid out on the canvas.
        width = canvas.width;
        height = canvas.height;
    }
    const auto [first, last] = layout.tiles.equal_range(id);
    double area = 0;
    int64_t widest = 0, tallest = 0;
    for (auto tile = first; tile != last; ++tile) {
        const CodedSize coded = CheckCoded(file, layout, tile->second, width, height);
        area += double(coded.width) * double(coded.height);
        widest = std::max(widest, coded.width);
        tallest = std::max(tallest, coded.height);
    }
    // Tiles overhang the grid by less than a tile on the right and at the bottom.
    if (area > double(width + widest) * double(height + tallest))
        Damaged("HEIF", QT_TRANSLATE_NOOP("Codec", "the tiles of the grid are larger than the image"));
}

} // namespace

void CheckHeifCodedSizes(ByteView file, int64_t storedWidth, int64_t storedHeight)
{
    const Layout layout = ReadLayout(file);
    CheckImage(file, layout, layout.primary, storedWidth, storedHeight);
    for (uint32_t id : layout.auxiliaries)
        CheckImage(file, layout, id, storedWidth, storedHeight);
}
