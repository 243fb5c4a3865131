// SPDX-License-Identifier: MIT
// Colour profiles through LittleCMS: telling sRGB from other profiles and
// bringing pixels into sRGB for files that cannot carry a profile.
#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>

class TBitmap;

// True for no profile and for profiles that describe sRGB (by their
// description), whose pixels need no conversion.
bool IsSrgbProfile(const QByteArray& icc);

// The bitmap's pixels taken from the profile's colours into sRGB (relative
// colorimetric). Palette bitmaps have their palette converted; 15/16-bit
// ones become 24-bit. Returns false, changing nothing, when the profile is
// sRGB or one LittleCMS cannot open or use: such a profile is ignored.
bool ConvertToSrgb(TBitmap& bitmap, const QByteArray& icc);

// What LittleCMS makes of a profile: one it cannot open (or a device link,
// an abstract or a named-colour profile) is unusable.
enum class ProfileKind { Unusable, Rgb, Grey, Cmyk, Other };
ProfileKind KindOfProfile(const QByteArray& icc);

// The one rule for the profile a reader hands out with its pixels, which
// are RGB whatever the file held: an RGB profile LittleCMS can use stays;
// a grey profile brings pixels that were grey in the file (R = G = B, or a
// grey palette) into sRGB and is dropped; any other profile is dropped, the
// pixels left as they are.
void SettleDecodedColour(TBitmap& bitmap, QByteArray& icc, bool greyPixels);

// Where the press profile for CMYK without a usable profile of its own is
// looked for at run time: Ghostscript's SWOP profile, from libgs-common.
extern const char* const kStandardCmykProfilePath;

// That profile's bytes, read once; empty when it is not installed.
const QByteArray& StandardCmykProfile();

// CMYK pixels into sRGB through the file's CMYK profile (relative
// colorimetric with black point compensation). Inverted: 255 is no ink, as
// Adobe stores CMYK in JPEG and Photoshop files.
class CmykToSrgb {
public:
    // Through the file's profile when it is a CMYK profile LittleCMS can
    // use, else through StandardCmykProfile(). Null when neither can be
    // used: the caller then takes the inks as plain complements of RGB.
    // Samples of 8 or 16 bits (bitsPerSample), as Convert is then given.
    static std::unique_ptr<CmykToSrgb> Create(const QByteArray& icc, bool inverted, int bitsPerSample = 8);
    ~CmykToSrgb();
    // width pixels of C, M, Y, K samples to B, G, R bytes; safe from several
    // threads. Bytes for an 8-bit converter, 16-bit numbers in the machine's
    // order for a 16-bit one, so that deep files are converted before they
    // are brought to 8 bits.
    void Convert(const uint8_t* cmyk, uint8_t* bgr, int width) const;
    void Convert(const uint16_t* cmyk, uint8_t* bgr, int width) const;

private:
    CmykToSrgb() = default;
    void* transform_ = nullptr;
    bool owned_ = true; // the press profile's transforms are shared
};

// Rows of grey pixels stored as B = G = R (bytesPerPixel 3) or B = G = R, A
// (4) brought into sRGB in place through the file's grey profile; the alpha
// byte is left alone.
class GreyToSrgb {
public:
    // Null when the profile is not a grey profile LittleCMS can use.
    // With bitsPerSample 16 the converter takes one 16-bit number a pixel
    // (the machine's order) and writes the row of bytesPerPixel pixels.
    static std::unique_ptr<GreyToSrgb> Create(const QByteArray& icc, int bytesPerPixel, int bitsPerSample = 8);
    ~GreyToSrgb();
    void Convert(uint8_t* row, int width) const;
    void Convert(const uint16_t* grey, uint8_t* row, int width) const;

private:
    GreyToSrgb() = default;
    void* transform_ = nullptr;
};

// An RGB profile for colours given by code points (ITU-T H.273, as AVIF and
// HEIF write them in place of a profile): the primaries (1 BT.709, 9
// BT.2020, 11 DCI-P3, 12 Display P3) and the transfer (13 sRGB; 1, 6, 14, 15
// BT.709; 4 gamma 2.2; 5 gamma 2.8; 8 linear). Empty when the code points
// mean sRGB (or are unspecified) and for the ones not listed, PQ and HLG
// among them (ToneMappedToSrgb).
QByteArray CodePointProfile(int primaries, int transfer);

// Whether the transfer is PQ (16) or HLG (18): high dynamic range.
bool IsHdrTransfer(int transfer);

// 8-bit samples coded with PQ or HLG and the given primaries brought to
// sRGB in place: the signal taken to linear light with HDR reference white
// (203 cd/m2) as 1, light above 0.8 rolled off as 0.8 + 0.2 x / (1 + x), x
// its excess over 0.8 in units of 0.2 (reference white shows at 0.9,
// nothing clips), then the primaries converted by LittleCMS. False,
// changing nothing, for other transfers.
bool ToneMappedToSrgb(TBitmap& bitmap, int primaries, int transfer);
// The same from 16-bit samples (B, G, R, and A for a pf32bit bitmap, whose
// alpha is copied; rowSamples apart), so that a 10- or 12-bit picture is
// tone-mapped before it is brought to 8 bits. The bitmap, pf24bit or
// pf32bit of the same size, receives the result.
bool ToneMappedToSrgb(const uint16_t* samples, std::ptrdiff_t rowSamples, TBitmap& bitmap, int primaries, int transfer);

// The profile of a PNG's gAMA and cHRM chunks (file gamma in 1/100000;
// white and red, green, blue chromaticities in 1/100000, empty for sRGB's).
// Empty when they describe sRGB or are out of range.
QByteArray PngChunkProfile(int gamma, const int* chromaticities);
