// SPDX-License-Identifier: MIT
#include "Settings.h"

#include <limits>

#include "imaging/Placement.h"
#include "platform/IniFile.h"

namespace {
// Carries WindowSettings to and from one section of an ini file. Reading starts with a copy of the
// caller's defaults and lets the file's keys replace its fields one after another, checking some
// numbers and texts as they come in. Writing stores the fields as they stand, so the limits are
// kept by the reader alone. Both directions share the key names in SettingsKey and must agree on
// each value's spelling, so a new setting needs a line in both.
QString key(const char* name) { return QString::fromLatin1(name); }
} // namespace

// Most fields pass their own current value as the fallback. The title, watermark file, metadata
// and history budget fall back to fixed values instead, whatever defaults holds.
WindowSettings ReadSettings(const IniFile& ini, const WindowSettings& defaults)
{
    using namespace SettingsKey;
    const QString section = key(kSection);
    auto integer = [&](const char* name, int value) { return ini.ReadInteger(section, key(name), value); };
    WindowSettings s = defaults;
    s.title = ini.ReadString(section, key(kText), QStringLiteral("Mervane")) + QLatin1Char(' ');
    s.markFile = ini.ReadString(section, key(kMark), QString());
    s.font.SetName(ini.ReadString(section, key(kFontName), s.font.Name()));
    // The cast keeps the low eight bits, so 256 in the file is read as 0.
    s.font.SetCharset(uint8_t(integer(kCharset, s.font.Charset())));
    s.font.SetColor(integer(kFontColour, s.font.Color()));
    s.font.SetSize(integer(kFontSize, s.font.Size()));
    s.font.SetStyle(uint8_t(integer(kFontStyle, s.font.Style())));
    s.frameColour = integer(kFrameColour, s.frameColour);
    s.borderColour = integer(kBorderColour, s.borderColour);
    s.blend = integer(kBlend, s.blend);
    const int markSize = integer(kMarkSize, s.markSize);
    // Out of range gives 0, the watermark's own size, and not the default: 150 is read as 0.
    s.markSize = markSize >= 0 && markSize <= 100 ? markSize : 0;
    // A place that cannot be read leaves the watermark where dragged.
    s.markAt = ini.ReadString(section, key(kMarkAt), s.markAt).trimmed();
    try {
        // Parsing the place and writing it out again leaves it in the one spelling PositionText
        // uses. An empty text skips the parser, since it already means "where dragged".
        if (!s.markAt.isEmpty())
            s.markAt = PositionText(ParsePosition(s.markAt));
    } catch (const Exception&) {
        s.markAt.clear();
    }
    s.frameWidth = integer(kFrameWidth, s.frameWidth);
    s.resizeLimit = integer(kResizeLimit, s.resizeLimit);
    // Anything but "strip" or "all" keeps the metadata without the location.
    const QString metadata = ini.ReadString(section, key(kMetadata), QStringLiteral("keep")).trimmed().toLower();
    // The text was trimmed and lower-cased above, so " Strip" counts as "strip".
    s.metadata = metadata == QLatin1String("strip") ? MetadataPolicy::Strip
                 : metadata == QLatin1String("all") ? MetadataPolicy::KeepLocation
                                                    : MetadataPolicy::Keep;
    // A quality or size out of range keeps the default.
    const int quality = integer(kQuality, s.quality);
    s.quality = quality >= 1 && quality <= 100 ? quality : defaults.quality;
    const int maxKB = integer(kMaxKB, s.maxKB);
    // 0 passes the check because it means no limit; -1 does not.
    s.maxKB = maxKB >= 0 ? maxKB : defaults.maxKB;
    // The history's budget in MiB (0 keeps only the latest step).
    const int historyMB = integer(kHistoryMB, kDefaultHistoryMB);
    s.historyMB = historyMB >= 0 ? historyMB : kDefaultHistoryMB;
    s.recent.clear();
    // Blanks and repeats are dropped and later names move up: a, blank, a, b is read as a, b.
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString name = ini.ReadString(section, key(kRecent) + QString::number(i), QString());
        if (!name.isEmpty() && !s.recent.contains(name))
            s.recent << name;
    }
    // A place kept whole, or none.
    constexpr int kMissing = std::numeric_limits<int>::min();
    // Left and top may rightly be negative, as on a screen left of the main one, so the lowest int
    // marks a missing key instead of -1 or 0.
    const int left = integer(kWindowLeft, kMissing);
    const int top = integer(kWindowTop, kMissing);
    const int width = integer(kWindowWidth, kMissing);
    const int height = integer(kWindowHeight, kMissing);
    if (left != kMissing && top != kMissing && width > 0 && height > 0)
        s.place = QRect(left, top, width, height);
    s.maximized = integer(kWindowMaximized, s.maximized) != 0;
    s.stayOnTop = integer(kStayOnTop, s.stayOnTop) != 0;
    const QString aspect = ini.ReadString(section, key(kCropAspect), QString());
    // Without the key the aspect in defaults stays, and AspectFromText is not asked about an empty
    // text.
    if (!aspect.isEmpty())
        s.cropAspect = AspectFromText(aspect);
    return s;
}

void WriteSettings(IniFile& ini, const WindowSettings& s)
{
    using namespace SettingsKey;
    const QString section = key(kSection);
    auto integer = [&](const char* name, int value) { ini.WriteInteger(section, key(name), value); };
    ini.WriteString(section, key(kText), s.title);
    ini.WriteString(section, key(kMark), s.markFile);
    ini.WriteString(section, key(kFontName), s.font.Name());
    integer(kCharset, s.font.Charset());
    integer(kFontColour, s.font.Color());
    integer(kFontSize, s.font.Size());
    integer(kFontStyle, s.font.Style());
    integer(kFrameColour, s.frameColour);
    integer(kBorderColour, s.borderColour);
    integer(kBlend, s.blend);
    integer(kMarkSize, s.markSize);
    ini.WriteString(section, key(kMarkAt), s.markAt);
    integer(kFrameWidth, s.frameWidth);
    integer(kResizeLimit, s.resizeLimit);
    integer(kHistoryMB, s.historyMB);
    ini.WriteString(section, key(kMetadata),
                    s.metadata == MetadataPolicy::Strip          ? QStringLiteral("strip")
                    : s.metadata == MetadataPolicy::KeepLocation ? QStringLiteral("all")
                                                                 : QStringLiteral("keep"));
    integer(kQuality, s.quality);
    integer(kMaxKB, s.maxKB);
    // Entries past the list are emptied where the file has them.
    const QString absent = QStringLiteral("\n");
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString name = key(kRecent) + QString::number(i);
        // With three names in the list and five entries in the file, 1 to 3 are written, 4 and 5
        // are emptied because value() gives an empty string past the end, and 6 to 10 are not
        // created. The line break in absent tells a missing entry from an empty one.
        if (i <= s.recent.size() || ini.ReadString(section, name, absent) != absent)
            ini.WriteString(section, name, s.recent.value(i - 1));
    }
    // Without a place the four keys are left alone, so one written earlier stays in the file.
    if (!s.place.isNull()) {
        integer(kWindowLeft, s.place.x());
        integer(kWindowTop, s.place.y());
        integer(kWindowWidth, s.place.width());
        integer(kWindowHeight, s.place.height());
    }
    integer(kWindowMaximized, s.maximized);
    integer(kStayOnTop, s.stayOnTop);
    ini.WriteString(section, key(kCropAspect), AspectToText(s.cropAspect));
}
