// SPDX-License-Identifier: MIT
#include "Operations.h"

#include "ToolOptions.h"

#include <algorithm>
#include <stdexcept>

#include <QCoreApplication>

#include "imaging/Commands.h"
#include "imaging/Watermark.h"
#include "platform/Colors.h"
#include "platform/FileNames.h"
#include "platform/PictureFormats.h"
#include "platform/ResizeForm.h"
#include "platform/SizeLimit.h"

namespace {

// A distance beyond every picture and object size, far from the int limits.
constexpr int kFarOff = 1 << 28;

// Returns the argument after the option at args[i] and leaves i on that value, not beyond it: with
// --rotate left and i at 0, the result is "left" and i is 1. Whatever follows is taken as the
// value, even if it looks like another option.
QString valueOf(const QStringList& args, int& i)
{
    const QString option = args[i];
    if (i + 1 >= args.size())
        throw Exception(QCoreApplication::translate("Operations", "%1 needs a value").arg(option));
    return args[++i];
}

// A whole number within the option's declared range.
int integerOf(const QString& option, const QString& text) { return WholeNumberOf(*FindToolOption(option), text); }

// A colour as a TColor number (0x00BBGGRR, decimal) or as #RRGGBB.
TColor colourOf(const QString& option, const QString& text)
{
    bool ok = false;
    // Text that starts with # but is not seven characters long goes to the decimal branch, where
    // toInt refuses the # and the usage text is thrown. #FF8000 is split into 255, 128 and 0,
    // while a decimal number is passed on with no range check.
    if (text.startsWith(QLatin1Char('#')) && text.size() == 7) {
        const uint value = text.mid(1).toUInt(&ok, 16);
        if (ok)
            return RGBColor(int(value >> 16) & 0xFF, int(value >> 8) & 0xFF, int(value) & 0xFF);
    } else {
        const int value = text.toInt(&ok);
        if (ok)
            return value;
    }
    throw Exception(QCoreApplication::translate("Operations", "%1 needs a colour number or #RRGGBB, not \"%2\"").arg(option, text));
}

// Combines the comma-separated words into one set of style bits. Empty parts are skipped and
// "none" adds nothing, so "none,bold" is bold and an empty text gives 0. Words must match exactly:
// "bold, italic" is refused because of the space before italic.
uint8_t styleOf(const QString& text)
{
    uint8_t style = 0;
    for (const QString& word : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("bold"))
            style |= fsBold;
        else if (word == QLatin1String("italic"))
            style |= fsItalic;
        else if (word == QLatin1String("underline"))
            style |= fsUnderline;
        else if (word == QLatin1String("strikeout"))
            style |= fsStrikeOut;
        else if (word != QLatin1String("none"))
            throw Exception(QCoreApplication::translate("Operations", "--style takes bold, italic, underline, strikeout or none, not \"%1\"").arg(word));
    }
    return style;
}

// "Set text": the title drawn at its place, as the window's label would lay it out.
void drawText(TPicture& picture, const QString& text, const TitleSettings& title, const Placement& place)
{
    const TBitmap* bitmap = WorkingBitmap(picture);
    if (!bitmap)
        return;
    // The trailing space is part of the text measured and of the text drawn, so the box used for
    // placing is the box that gets filled. --text-watermark adds the same space.
    const QString caption = text + QLatin1Char(' ');
    const QSize label = LabelTextSize(title.font, caption);
    // Worked out anew for each picture from its sides and the label's size, so one --at value
    // serves pictures of different sizes.
    const TPoint at = place.at.resolve(bitmap->Width(), bitmap->Height(), label.width(), label.height());
    DrawTitleOn(picture, caption, title, at, label);
}

// "Set watermark": by its alpha, or with its top-left colour transparent;
// at its own size or a share of the picture's width.
void blend(TPicture& picture, const TGraphic& mark, const Placement& place)
{
    const TBitmap* bitmap = WorkingBitmap(picture);
    if (!bitmap)
        return;
    const QSize size = WatermarkSize(mark.Width(), mark.Height(), bitmap->Width(), place.markSize);
    const TPoint at = place.at.resolve(bitmap->Width(), bitmap->Height(), size.width(), size.height());
    // A refused blend becomes an exception, so the picture does not go on as if it had been
    // marked.
    if (!BlendWatermarkOn(picture, mark, at, place.percent, size))
        throw Exception(QCoreApplication::translate("Commands", kWatermarkTooTall));
}

} // namespace

// Settings are stored in frame_, title_ or place_ and noted with given(); operations capture a
// copy of the settings they need and go to add(). A later setting therefore leaves earlier
// operations alone: --colour 255 --text A --colour 0 --text B draws A with 255 and B with 0. For
// an unknown option i stays where it was.
bool OperationParser::Parse(const QStringList& args, int& i)
{
    const QString option = args[i];
    if (option == QLatin1String("--resize") || option == QLatin1String("--resize-width") ||
        option == QLatin1String("--resize-height")) {
        const ResizeBy by = option == QLatin1String("--resize")         ? ResizeBy::LongSide
                            : option == QLatin1String("--resize-width") ? ResizeBy::Width
                                                                        : ResizeBy::Height;
        const QString value = valueOf(args, i);
        ResizeForm form;
        try {
            // A number alone is the longest side, checked as every number is.
            if (by == ResizeBy::LongSide && !value.endsWith(QLatin1Char('%')))
                form = ResizeForm{ResizeBy::LongSide, integerOf(option, value), false};
            else
                form = ParseResizeForm(by, value);
        } catch (const std::invalid_argument&) {
            throw Exception((by == ResizeBy::LongSide
                                 ? QCoreApplication::translate("Operations", "%1 needs a number of pixels or a percentage, not \"%2\"")
                                 : QCoreApplication::translate("Operations", "%1 needs a number of pixels, not \"%2\""))
                                .arg(option, value));
        }
        // Only a width or height in pixels is checked here: a longest side has been through
        // integerOf, and a percentage is not a number of pixels.
        if (form.by != ResizeBy::LongSide && form.by != ResizeBy::Percent && form.value > kMaxResizeSide)
            throw Exception(QCoreApplication::translate("Operations", "%1 needs a number of pixels from 1 to %2, not \"%3\"")
                                .arg(option)
                                .arg(kMaxResizeSide)
                                .arg(value));
        if (form.by == ResizeBy::LongSide) {
            // The longest side as it always was, and done while a JPEG is
            // decoded when it comes first.
            const int n = form.value;
            // Set only while no operation has been added, so --resize 800 --rotate right gives 800
            // and the reverse order leaves 0. Settings before the resize do not count as
            // operations. The resize is added to the list in either case, which a caller that
            // already loads at this size must allow for.
            if (operations_.empty())
                leadingResize_ = n;
            add([n](TPicture& p) { ResizePicture(p, n); }, 0);
        } else {
            // The size is checked on each picture, where its sides are known.
            add([form](TPicture& p) {
                // The command reports an impossible size as invalid_argument; it is passed on with
                // its text as the Exception that the rest of the parser throws.
                try {
                    ResizePicture(p, form);
                } catch (const std::invalid_argument& e) {
                    throw Exception(QString::fromUtf8(e.what()));
                }
            }, 0);
        }
    } else if (option == QLatin1String("--rotate")) {
        const QString way = valueOf(args, i);
        if (way != QLatin1String("left") && way != QLatin1String("right"))
            throw Exception(QCoreApplication::translate("Operations", "--rotate needs left or right, not \"%1\"").arg(way));
        const Turn turn = way == QLatin1String("right") ? Turn::Right : Turn::Left;
        // add() clears onlyTurns_, so the value from before is kept and put back. It stays true
        // through a run of turns and stays false once any other operation has been added.
        const bool onlyTurns = onlyTurns_;
        add([turn](TPicture& p) { TurnPicture(p, turn); }, 0);
        onlyTurns_ = onlyTurns;
        // A left turn counts as three right turns, which keeps the sum from 0 to 3 without
        // negative numbers: right, right, left gives 1, 2, then (2 + 3) % 4 = 1. Four right turns
        // give 0 while OnlyQuarterTurns() is still true.
        quarterTurns_ = (quarterTurns_ + (turn == Turn::Right ? 1 : 3)) % 4;
    } else if (option == QLatin1String("--sharpen")) {
        add(SharpenPicture, 0);
    } else if (option == QLatin1String("--contrast")) {
        const QString way = valueOf(args, i);
        if (way != QLatin1String("+") && way != QLatin1String("-"))
            throw Exception(QCoreApplication::translate("Operations", "--contrast needs + or -, not \"%1\"").arg(way));
        const ContrastStep step = way == QLatin1String("+") ? ContrastStep::Up : ContrastStep::Down;
        add([step](TPicture& p) { ChangeContrast(p, step); }, 0);
    } else if (option == QLatin1String("--frame-width")) {
        frame_.width = integerOf(option, valueOf(args, i));
        given(option, kFrame);
    } else if (option == QLatin1String("--band")) {
        frame_.band = integerOf(option, valueOf(args, i));
        given(option, kFrame);
    } else if (option == QLatin1String("--frame-colour")) {
        frame_.frameColor = colourOf(option, valueOf(args, i));
        given(option, kFrame);
    } else if (option == QLatin1String("--border-colour")) {
        frame_.borderColor = colourOf(option, valueOf(args, i));
        given(option, kFrame);
    } else if (option == QLatin1String("--frame")) {
        const QString kind = valueOf(args, i);
        FrameKind k;
        if (kind == QLatin1String("plain"))
            k = FrameKind::Plain;
        else if (kind == QLatin1String("top"))
            k = FrameKind::BandAtTop;
        else if (kind == QLatin1String("bottom"))
            k = FrameKind::BandAtBottom;
        else
            throw Exception(QCoreApplication::translate("Operations", "--frame needs plain, top or bottom, not \"%1\"").arg(kind));
        const FrameSettings s = frame_;
        add([k, s](TPicture& p) { FramePicture(p, k, s); }, kFrame);
    } else if (option == QLatin1String("--font")) {
        title_.font.SetName(valueOf(args, i));
        // Font settings serve titles and text watermarks alike, so either kind of operation is
        // enough to count them as used.
        given(option, kText | kTextWatermark);
    } else if (option == QLatin1String("--size")) {
        title_.font.SetSize(integerOf(option, valueOf(args, i)));
        given(option, kText | kTextWatermark);
    } else if (option == QLatin1String("--colour") || option == QLatin1String("--color")) {
        title_.font.SetColor(colourOf(option, valueOf(args, i)));
        given(option, kText | kTextWatermark);
    } else if (option == QLatin1String("--style")) {
        title_.font.SetStyle(styleOf(valueOf(args, i)));
        given(option, kText | kTextWatermark);
    } else if (option == QLatin1String("--look")) {
        const QString look = valueOf(args, i);
        if (look == QLatin1String("normal"))
            title_.look = TitleLook::Normal;
        else if (look == QLatin1String("raised"))
            title_.look = TitleLook::Raised;
        else if (look == QLatin1String("sunken"))
            title_.look = TitleLook::Sunken;
        else
            throw Exception(QCoreApplication::translate("Operations", "--look needs normal, raised or sunken, not \"%1\"").arg(look));
        given(option, kText | kTextWatermark);
    } else if (option == QLatin1String("--text-frame")) {
        // Takes no value, and no option here switches it off again: it holds for every later
        // --text and --text-watermark.
        title_.frame = true;
        given(option, kText | kTextWatermark);
    } else if (option == QLatin1String("--at")) {
        place_.at = ParsePosition(valueOf(args, i));
        given(option, kText | kTextWatermark | kWatermark);
    } else if (option == QLatin1String("--percent")) {
        place_.percent = integerOf(option, valueOf(args, i));
        given(option, kTextWatermark | kWatermark);
    } else if (option == QLatin1String("--mark-size")) {
        place_.markSize = integerOf(option, valueOf(args, i));
        given(option, kTextWatermark | kWatermark);
    } else if (option == QLatin1String("--text")) {
        const QString text = valueOf(args, i);
        const TitleSettings title = title_;
        const Placement place = place_;
        add([text, title, place](TPicture& p) { drawText(p, text, title, place); }, kText);
    } else if (option == QLatin1String("--text-watermark")) {
        const QString caption = valueOf(args, i) + QLatin1Char(' ');
        // The mark is drawn once, here, with the title settings as they stand now, so only the
        // placement has to be captured besides it. It is held by shared_ptr because std::function
        // needs a copyable callable; copies of the operation share one bitmap.
        const std::shared_ptr<TBitmap> mark = MakeTextWatermark(caption, title_, LabelTextSize(title_.font, caption));
        const Placement place = place_;
        add([mark, place](TPicture& p) { blend(p, *mark, place); }, kTextWatermark);
    } else if (option == QLatin1String("--watermark")) {
        const QString file = valueOf(args, i);
        // Loaded once while the options are read, and then shared by every picture the operation
        // is applied to.
        const std::shared_ptr<TGraphic> mark = LoadGraphicFromFile(file);
        const Placement place = place_;
        add([mark, place](TPicture& p) { blend(p, *mark, place); }, kWatermark);
    } else if (option == QLatin1String("--crop")) {
        const QString text = valueOf(args, i);
        const QStringList parts = text.split(QLatin1Char(','));
        bool ok = parts.size() == 4;
        int v[4] = {0, 0, 0, 0};
        // Stops at the first part that is not a number, since toInt clears ok. X and Y may be
        // negative, W and H may not.
        for (int k = 0; ok && k < 4; ++k)
            v[k] = parts[k].toInt(&ok);
        if (!ok || v[2] < 0 || v[3] < 0)
            throw Exception(QCoreApplication::translate("Operations", "--crop needs X,Y,W,H, not \"%1\"").arg(text));
        // Has to come before the corners are added up: the clamps below limit only X and Y, so the
        // size needs its own bound for x + W and y + H to fit an int.
        CheckPictureSize(v[2], v[3], 24);
        // A rectangle further off than its own size is all white wherever
        // it lies: brought in to that distance, its corners fit an int.
        const int x = std::clamp(v[0], -kFarOff, kFarOff);
        const int y = std::clamp(v[1], -kFarOff, kFarOff);
        // With X = -2000000000 and W = 100, x becomes -268435456 and the right edge -268435356,
        // still left of every picture.
        const TRect r = Rect(x, y, x + v[2], y + v[3]);
        add([r](TPicture& p) { CropPicture(p, r); }, 0);
    } else {
        return false;
    }
    return true;
}


// Notes a setting as waiting for an operation that uses it; uses holds one bit for each kind of
// operation that would. A repeated option replaces its earlier entry and moves to the end, so each
// spelling is listed at most once.
void OperationParser::given(const QString& option, unsigned uses)
{
    std::erase_if(pending_, [&](const Pending& p) { return p.option == option; });
    pending_.push_back({option, uses});
}

// Appends the operation and strikes off each pending setting that shares a use bit with it. --at
// carries 2 + 4 + 8 = 14, so a --text (2) settles it, while --percent with 4 + 8 = 12 goes on
// waiting. Operations that pass 0 settle nothing.
void OperationParser::add(Operation operation, unsigned uses)
{
    onlyTurns_ = false; // a turn puts it back as it was
    operations_.push_back(std::move(operation));
    std::erase_if(pending_, [&](const Pending& p) { return (p.uses & uses) != 0; });
}

// Moves the list out, leaving operations_ empty; OnlyQuarterTurns() would then answer false, which
// is why it must be asked earlier. For --text A --colour 0 it throws and names --colour, since no
// later operation uses that setting. With several left over, the one at the front of pending_ is
// named.
std::vector<Operation> OperationParser::Finish()
{
    if (!pending_.empty())
        throw Exception(QCoreApplication::translate("Operations", "%1 is given after the last operation that uses it").arg(pending_.front().option));
    return std::move(operations_);
}

