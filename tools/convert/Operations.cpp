#include "Operations.h"

#include "complib/bitmapstuff.h"
#include "platform/Colors.h"
#include "platform/FileNames.h"
#include "platform/PictureFormats.h"

namespace {

// Frame settings apply to every --frame that follows them.
struct FrameSettings {
    int width = 5;
    int band = 32;
    TColor frameColor = clWhite;
    TColor borderColor = clGray;
};

FrameSettings& frameSettings()
{
    static FrameSettings settings;
    return settings;
}

QString valueOf(const QStringList& args, int& i)
{
    const QString option = args[i];
    if (i + 1 >= args.size())
        throw Exception(QStringLiteral("%1 needs a value").arg(option));
    return args[++i];
}

int integerOf(const QString& option, const QString& text, int minimum)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum)
        throw Exception(QStringLiteral("%1 needs a whole number of at least %2, not \"%3\"").arg(option).arg(minimum).arg(text));
    return value;
}

// A colour as a TColor number (0x00BBGGRR, decimal) or as #RRGGBB.
TColor colourOf(const QString& option, const QString& text)
{
    bool ok = false;
    if (text.startsWith(QLatin1Char('#')) && text.size() == 7) {
        const uint value = text.mid(1).toUInt(&ok, 16);
        if (ok)
            return RGBColor(int(value >> 16) & 0xFF, int(value >> 8) & 0xFF, int(value) & 0xFF);
    } else {
        const int value = text.toInt(&ok);
        if (ok)
            return value;
    }
    throw Exception(QStringLiteral("%1 needs a colour number or #RRGGBB, not \"%2\"").arg(option, text));
}

// The steps of the window's commands: the working picture as a bitmap, the
// routine, the result given back to the picture.
void resize(TPicture& picture, int maxDimension)
{
    TBitmap& bitmap = picture.Bitmap();
    if (bitmap.Empty())
        return;
    TRect target;
    FitRect(&bitmap, maxDimension, target);
    const auto resized = ResizeGraphic(&bitmap, target, kLanczos3Filter);
    picture.SetBitmap(*resized);
}

void rotate(TPicture& picture, bool right)
{
    if (!picture.HasBitmap())
        return;
    const auto turned = right ? RotateRight90(&picture.Bitmap()) : RotateLeft90(&picture.Bitmap());
    picture.SetBitmap(*turned);
}

// A position along one axis: a number of pixels from the picture's
// top-left, or from an edge ("right-20", "bottom-10", "left+5", "top"),
// or centred ("center", "center+8").
struct AxisPosition {
    enum Anchor { Start, Center, End } anchor = Start;
    int offset = 0;

    int resolve(int pictureSize, int objectSize) const
    {
        switch (anchor) {
        case Center: return (pictureSize - objectSize) / 2 + offset;
        case End: return pictureSize - objectSize + offset;
        default: return offset;
        }
    }
};

AxisPosition axisOf(const QString& text, bool horizontal)
{
    const QString startWord = horizontal ? QStringLiteral("left") : QStringLiteral("top");
    const QString endWord = horizontal ? QStringLiteral("right") : QStringLiteral("bottom");
    AxisPosition p;
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1String("center")) || rest.startsWith(QLatin1String("centre"))) {
        p.anchor = AxisPosition::Center;
        rest = rest.mid(6);
    } else if (rest.startsWith(endWord)) {
        p.anchor = AxisPosition::End;
        rest = rest.mid(endWord.size());
    } else if (rest.startsWith(startWord)) {
        rest = rest.mid(startWord.size());
    } else {
        bool ok = false;
        p.offset = rest.toInt(&ok);
        if (!ok)
            throw Exception(QStringLiteral("--at needs X,Y (numbers, or left/right/top/bottom/center with +N or -N), not "
                                           "\"%1\"").arg(text));
        return p;
    }
    if (!rest.isEmpty()) {
        bool ok = false;
        p.offset = rest.toInt(&ok);
        if (!ok || !(rest.startsWith(QLatin1Char('+')) || rest.startsWith(QLatin1Char('-'))))
            throw Exception(QStringLiteral("--at: cannot read \"%1\"").arg(text));
    }
    return p;
}

struct Position {
    AxisPosition x, y;
    TPoint resolve(int w, int h, int objectW, int objectH) const
    {
        return TPoint{x.resolve(w, objectW), y.resolve(h, objectH)};
    }
};

Position positionOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        throw Exception(QStringLiteral("--at needs two positions separated by a comma, not \"%1\"").arg(text));
    return Position{axisOf(parts[0], true), axisOf(parts[1], false)};
}

// Title and watermark settings apply to every --text, --watermark and
// --text-watermark that follows them.
struct TitleSettings {
    TFont font;
    TitleLook look = TitleLook::Normal;
    bool frame = false;
    Position at{{AxisPosition::Start, 36}, {AxisPosition::Start, 17}};
    int percent = 30;
    TitleSettings()
    {
        font.SetName(QStringLiteral("Arial"));
        font.SetHeight(-27);
        font.SetColor(clGray);
    }
};

TitleSettings& titleSettings()
{
    static TitleSettings settings;
    return settings;
}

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
            throw Exception(QStringLiteral("--style takes bold, italic, underline, strikeout or none, not \"%1\"").arg(word));
    }
    return style;
}

// "Set text": the title drawn at its place, as the window's label would lay it out.
void drawText(TPicture& picture, const QString& text, const TitleSettings& s)
{
    TBitmap& bitmap = picture.Bitmap();
    if (bitmap.Empty())
        return;
    const QString caption = text + QLatin1Char(' ');
    const QSize label = LabelTextSize(s.font, caption);
    const TPoint at = s.at.resolve(bitmap.Width(), bitmap.Height(), label.width(), label.height());
    TCanvas& canvas = bitmap.Canvas();
    DrawTitle(canvas, at.X, at.Y, caption, s.font, s.look);
    if (s.frame)
        DrawTitleFrame(canvas, at.X, at.Y, label.width(), label.height(), canvas.Font.Color());
}

// "Set watermark": the watermark's top-left colour is transparent.
void blend(TPicture& picture, const TGraphic& mark, const TitleSettings& s)
{
    TBitmap& bitmap = picture.Bitmap();
    if (bitmap.Empty())
        return;
    auto w = GraphicToBitmap(&mark, true);
    w->SetTransparentColor(w->PixelColor(0, 0));
    const TPoint at = s.at.resolve(bitmap.Width(), bitmap.Height(), w->Width(), w->Height());
    if (!BlendWatermark(&bitmap, w.get(), w->TransparentColor(), at.X, at.Y, s.percent))
        throw Exception("Graphic height smaller than watermark!");
}

} // namespace

bool ParseOperation(const QStringList& args, int& i, std::vector<Operation>& out)
{
    const QString option = args[i];
    if (option == QLatin1String("--resize")) {
        const int n = integerOf(option, valueOf(args, i), 1);
        out.push_back([n](TPicture& p) { resize(p, n); });
    } else if (option == QLatin1String("--rotate")) {
        const QString way = valueOf(args, i);
        if (way != QLatin1String("left") && way != QLatin1String("right"))
            throw Exception(QStringLiteral("--rotate needs left or right, not \"%1\"").arg(way));
        const bool right = way == QLatin1String("right");
        out.push_back([right](TPicture& p) { rotate(p, right); });
    } else if (option == QLatin1String("--sharpen")) {
        out.push_back([](TPicture& p) {
            if (!p.Bitmap().Empty())
                SharpenBitmap(&p.Bitmap(), 2.0f);
        });
    } else if (option == QLatin1String("--contrast")) {
        const QString way = valueOf(args, i);
        if (way != QLatin1String("+") && way != QLatin1String("-"))
            throw Exception(QStringLiteral("--contrast needs + or -, not \"%1\"").arg(way));
        const int amount = way == QLatin1String("+") ? 15 : -10;
        out.push_back([amount](TPicture& p) {
            if (!p.Bitmap().Empty())
                ContrastBitmap(&p.Bitmap(), amount);
        });
    } else if (option == QLatin1String("--frame-width")) {
        frameSettings().width = integerOf(option, valueOf(args, i), 0);
    } else if (option == QLatin1String("--band")) {
        frameSettings().band = integerOf(option, valueOf(args, i), 0);
    } else if (option == QLatin1String("--frame-colour")) {
        frameSettings().frameColor = colourOf(option, valueOf(args, i));
    } else if (option == QLatin1String("--border-colour")) {
        frameSettings().borderColor = colourOf(option, valueOf(args, i));
    } else if (option == QLatin1String("--frame")) {
        const QString kind = valueOf(args, i);
        const FrameSettings s = frameSettings();
        if (kind == QLatin1String("plain"))
            out.push_back([s](TPicture& p) {
                if (!p.Bitmap().Empty())
                    FrameImage(&p.Bitmap(), s.frameColor, s.borderColor, s.width);
            });
        else if (kind == QLatin1String("top"))
            out.push_back([s](TPicture& p) {
                if (!p.Bitmap().Empty())
                    FrameWithTopSpace(&p.Bitmap(), s.frameColor, s.borderColor, s.band, s.width);
            });
        else if (kind == QLatin1String("bottom"))
            out.push_back([s](TPicture& p) {
                if (!p.Bitmap().Empty())
                    FrameWithBottomSpace(&p.Bitmap(), s.frameColor, s.borderColor, s.band, s.width);
            });
        else
            throw Exception(QStringLiteral("--frame needs plain, top or bottom, not \"%1\"").arg(kind));
    } else if (option == QLatin1String("--font")) {
        titleSettings().font.SetName(valueOf(args, i));
    } else if (option == QLatin1String("--size")) {
        titleSettings().font.SetSize(integerOf(option, valueOf(args, i), 1));
    } else if (option == QLatin1String("--colour") || option == QLatin1String("--color")) {
        titleSettings().font.SetColor(colourOf(option, valueOf(args, i)));
    } else if (option == QLatin1String("--style")) {
        titleSettings().font.SetStyle(styleOf(valueOf(args, i)));
    } else if (option == QLatin1String("--look")) {
        const QString look = valueOf(args, i);
        if (look == QLatin1String("normal"))
            titleSettings().look = TitleLook::Normal;
        else if (look == QLatin1String("raised"))
            titleSettings().look = TitleLook::Raised;
        else if (look == QLatin1String("sunken"))
            titleSettings().look = TitleLook::Sunken;
        else
            throw Exception(QStringLiteral("--look needs normal, raised or sunken, not \"%1\"").arg(look));
    } else if (option == QLatin1String("--text-frame")) {
        titleSettings().frame = true;
    } else if (option == QLatin1String("--at")) {
        titleSettings().at = positionOf(valueOf(args, i));
    } else if (option == QLatin1String("--percent")) {
        titleSettings().percent = integerOf(option, valueOf(args, i), 0);
    } else if (option == QLatin1String("--text")) {
        const QString text = valueOf(args, i);
        const TitleSettings s = titleSettings();
        out.push_back([text, s](TPicture& p) { drawText(p, text, s); });
    } else if (option == QLatin1String("--text-watermark")) {
        const QString caption = valueOf(args, i) + QLatin1Char(' ');
        const TitleSettings s = titleSettings();
        const QSize label = LabelTextSize(s.font, caption);
        const std::shared_ptr<TBitmap> mark = TextWatermark(caption, s.font, s.look, label.width(), label.height());
        out.push_back([mark, s](TPicture& p) { blend(p, *mark, s); });
    } else if (option == QLatin1String("--watermark")) {
        const QString file = valueOf(args, i);
        const std::shared_ptr<TGraphic> mark = LoadGraphicFromFile(file);
        const TitleSettings s = titleSettings();
        out.push_back([mark, s](TPicture& p) { blend(p, *mark, s); });
    } else if (option == QLatin1String("--crop")) {
        const QString text = valueOf(args, i);
        const QStringList parts = text.split(QLatin1Char(','));
        bool ok = parts.size() == 4;
        int v[4] = {0, 0, 0, 0};
        for (int k = 0; ok && k < 4; ++k)
            v[k] = parts[k].toInt(&ok);
        if (!ok || v[2] < 0 || v[3] < 0)
            throw Exception(QStringLiteral("--crop needs X,Y,W,H, not \"%1\"").arg(text));
        const TRect r = Rect(v[0], v[1], v[0] + v[2], v[1] + v[3]);
        out.push_back([r](TPicture& p) {
            if (!p.Bitmap().Empty())
                p.SetBitmap(*CropBitmap(p.Bitmap(), r));
        });
    } else {
        return false;
    }
    return true;
}

QString OperationsHelp()
{
    return QStringLiteral(
        "  --resize N            bring the longer side down to N (N >= 1; a picture whose\n"
        "                        shorter side is below N keeps its size), Lanczos3\n"
        "  --rotate left|right   a quarter turn\n"
        "  --sharpen             sharpen (strength 2)\n"
        "  --contrast +|-        contrast up (15%) or down (10%)\n"
        "  --frame plain|top|bottom\n"
        "                        a frame, or a frame with a title band at the top or bottom,\n"
        "                        with the frame settings given before it:\n"
        "  --frame-width N       frame width in pixels (default 5)\n"
        "  --band N              band height in pixels (default 32)\n"
        "  --frame-colour C      frame colour (default white)\n"
        "  --border-colour C     border line colour, 0 for none (default #808080)\n"
        "                        C is a colour number (0x00BBGGRR in decimal) or #RRGGBB\n"
        "  --text TEXT           draw a title, with the title settings given before it:\n"
        "  --font NAME           font name (default Arial)\n"
        "  --size POINTS         font size in points (default 20)\n"
        "  --colour C            font colour (default #808080)\n"
        "  --style S,...         bold, italic, underline, strikeout or none\n"
        "  --look L              normal, raised or sunken lettering (default normal)\n"
        "  --text-frame          a rounded frame around the title\n"
        "  --at X,Y              where the title or watermark goes: pixels from the\n"
        "                        top-left, or right-N, bottom-N, left+N, top+N, center±N\n"
        "                        (default 36,17)\n"
        "  --watermark FILE      blend a picture by the percentage; its top-left colour is\n"
        "                        transparent\n"
        "  --text-watermark TEXT blend a text made with the title settings\n"
        "  --percent P           the watermark's share of each pixel (default 30)\n"
        "  --crop X,Y,W,H        keep only the rectangle; parts beyond the picture are white\n");
}
