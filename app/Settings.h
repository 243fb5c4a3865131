// SPDX-License-Identifier: MIT
// The user's choices kept between runs: one structure, and the keys of
// the settings file it is kept under, all in section [X]. The keys are
// the file's own and stay as they are.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include "History.h"
#include "imaging/CropSelection.h"
#include "imaging/Defaults.h"
#include "platform/Colors.h"
#include "platform/Font.h"
#include "platform/PhotoInfo.h"

class IniFile;

namespace SettingsKey {
inline constexpr char kSection[] = "X";
inline constexpr char kText[] = "Text";         // the title
inline constexpr char kMark[] = "Mark";         // the watermark file
inline constexpr char kFontName[] = "Name";     // the title's font
inline constexpr char kCharset[] = "CharSet";
inline constexpr char kFontColour[] = "Color";
inline constexpr char kFontSize[] = "Size";
inline constexpr char kFontStyle[] = "Style";
inline constexpr char kFrameColour[] = "FColor";
inline constexpr char kBorderColour[] = "BColor";
inline constexpr char kBlend[] = "Transp";      // the watermark's blend percent
inline constexpr char kMarkSize[] = "MarkSize"; // the watermark's width in percent of the picture's; 0: its own
inline constexpr char kMarkAt[] = "MarkAt";     // its place as "right-20,bottom-20"; empty: where dragged
inline constexpr char kFrameWidth[] = "Border_Width";
inline constexpr char kResizeLimit[] = "Resize";
inline constexpr char kHistoryMB[] = "HistoryMB";
inline constexpr char kMetadata[] = "Metadata"; // "strip", "all" (the location too), anything else: keep
inline constexpr char kQuality[] = "Quality";   // JPEG, WebP and AVIF, 1 to 100
inline constexpr char kMaxKB[] = "MaxKB";       // the largest saved file in KB; 0: none
inline constexpr char kRecent[] = "Recent";     // Recent1 ... Recent10, the latest first
inline constexpr char kWindowLeft[] = "WindowLeft"; // the window's frame, in its normal state
inline constexpr char kWindowTop[] = "WindowTop";
inline constexpr char kWindowWidth[] = "WindowWidth"; // the client area
inline constexpr char kWindowHeight[] = "WindowHeight";
inline constexpr char kWindowMaximized[] = "WindowMaximized"; // 1 or 0
inline constexpr char kStayOnTop[] = "StayOnTop";   // 1 or 0
inline constexpr char kCropAspect[] = "CropAspect"; // "free", "picture", "3:2 landscape", "5:7 portrait", ...
} // namespace SettingsKey

struct WindowSettings {
    QString title;     // as the label shows it, with its trailing blank
    QString markFile;
    TFont font;
    TColor frameColour = kDefaultFrameColour;
    TColor borderColour = kDefaultBorderColour;
    int blend = kDefaultBlendPercent;
    int markSize = 0;
    QString markAt;
    int frameWidth = kDefaultFrameWidth;
    int resizeLimit = 800;
    int historyMB = kDefaultHistoryMB;
    MetadataPolicy metadata = MetadataPolicy::Keep;
    int quality = kDefaultQuality;
    int maxKB = 0;
    QStringList recent; // the latest first, at most kRecentFiles
    QRect place;        // frame position and client size; null: never kept
    bool maximized = false;
    bool stayOnTop = true;
    CropAspect cropAspect;
};

inline constexpr int kRecentFiles = 10;

// The settings the file holds; what it lacks keeps the value in defaults.
// The title read gets the label's trailing blank; a negative history
// budget keeps the default.
WindowSettings ReadSettings(const IniFile& ini, const WindowSettings& defaults);

// The place is taken only when all four of its keys hold numbers and the
// size is not empty; blank recent entries are passed over.
// Writes every setting.
void WriteSettings(IniFile& ini, const WindowSettings& settings);
