#include "Operations.h"

#include "complib/bitmapstuff.h"
#include "platform/Colors.h"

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
        "                        C is a colour number (0x00BBGGRR in decimal) or #RRGGBB\n");
}
