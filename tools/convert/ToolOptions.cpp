// SPDX-License-Identifier: MIT
#include "ToolOptions.h"

#include <climits>

#include <QCoreApplication>
#include <QStringList>

#include "platform/PictureFormats.h"
#include "platform/Types.h"

namespace {

using S = ToolOption::Section;
// The top of the range for options with no upper limit. No int lies above INT_MAX, so the maximum
// test in WholeNumberOf cannot fail for such an entry, and the same value tells it to leave the
// upper bound out of its message.
constexpr int kAny = INT_MAX;

// Table order is print order: within a section, --help lists the entries as they stand here, and
// each setting has to stay below the operation it belongs to. A non-null value field makes the
// first pass in main.cpp step over the next argument, so a flag must leave it null. The range 0,
// -1 is empty and marks a value that is not a plain whole number, or no value. The help texts are
// only marked for translation here, because this table is built before main installs the
// translations; the lookup comes when they are printed.
const std::vector<ToolOption> kOptions = {
    {"--help", "-h", nullptr, S::General, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "print this text and exit")},
    {"--version", nullptr, nullptr, S::General, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "print the version and exit")},

    {"--quality", nullptr, "N", S::Output, 1, 100,
     QT_TRANSLATE_NOOP("ToolOptions", "1-100, for JPEG, WebP and AVIF output (default 80;\nWebP palette pictures are always lossless)")},
    {"--max-size", nullptr, "SIZE", S::Output, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "the highest quality whose file is at most SIZE (500k, 2M,\nor bytes), for JPEG, WebP and AVIF output")},
    {"--format", nullptr, "FORMATS", S::Output, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "output format (default: the input's own when writable,\nelse jpg)")},

    {"-o", nullptr, "OUTDIR", S::ManyPictures, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "write OUTDIR/name.ext; an existing file is an error")},
    {"--base", nullptr, "DIR", S::ManyPictures, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "with -o: write each input's folder below DIR again below\nOUTDIR (created as needed), so same names never collide")},
    {"--overwrite", nullptr, nullptr, S::ManyPictures, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "with -o: replace existing files")},
    {"--in-place-numbered", nullptr, nullptr, S::ManyPictures, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "write beside each input under the next free numbered\nname (photo[1].jpg, photo[2].jpg, ...), never replacing;\n"
     "an input named like another's numbered output is left out")},
    {"--skip-existing", nullptr, nullptr, S::ManyPictures, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "an output that exists already and can be read is not\nwritten again and counts as done (resumes a stopped run)")},
    {"--files-from", nullptr, "FILE", S::ManyPictures, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "read more inputs from FILE (- for standard input), one a\nline")},
    {"-0", nullptr, nullptr, S::ManyPictures, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "with --files-from: the names end with NUL, not a new line")},
    {"--shard", nullptr, "I/N", S::ManyPictures, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "take only part I of N (0 <= I < N) of the inputs, sorted by\nname: the I-th of N equal runs of that list")},
    {"--report", nullptr, "FILE", S::ManyPictures, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "write one JSON line per input as it ends (- for standard\noutput): input, output, status (done, skipped, bad-input,\n"
     "failed), error, bytes_in, bytes_out, ms")},
    {"--allow-damaged", nullptr, nullptr, S::ManyPictures, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "write what could be read of a damaged or truncated input\n(still reported, and the exit status is still 1)")},
    {"-j", nullptr, "N", S::ManyPictures, 1, 1024, QT_TRANSLATE_NOOP("ToolOptions", "pictures converted at once (default: the available cores)")},

    {"--strip", nullptr, nullptr, S::Photos, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "write no EXIF, XMP, IPTC or comment (the colour\nprofile is still kept)")},
    {"--keep-gps", nullptr, nullptr, S::Photos, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "keep the location in the EXIF and XMP metadata\n(removed by default)")},

    {"--resize", nullptr, "N|P%", S::Operation, 1, kAny,
     QT_TRANSLATE_NOOP("ToolOptions", "bring the longer side down to N (N >= 1; a picture whose\nshorter side is below N keeps its size), or scale to P\npercent (above 100 enlarges), Lanczos3")},
    {"--resize-width", nullptr, "N", S::Operation, 1, 10000,
     QT_TRANSLATE_NOOP("ToolOptions", "bring the width down to N, the height following (a\nnarrower picture keeps its size), Lanczos3")},
    {"--resize-height", nullptr, "N", S::Operation, 1, 10000,
     QT_TRANSLATE_NOOP("ToolOptions", "bring the height down to N, the width following (a\nlower picture keeps its size), Lanczos3")},
    {"--rotate", nullptr, "left|right", S::Operation, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "a quarter turn; a JPEG saved as JPEG with turns only is\nturned without loss when its sides are whole blocks")},
    {"--sharpen", nullptr, nullptr, S::Operation, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "sharpen (strength 2)")},
    {"--contrast", nullptr, "+|-", S::Operation, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "contrast up (15%) or down (10%)")},
    {"--frame", nullptr, "plain|top|bottom", S::Operation, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "a frame, or a frame with a title band at the top or bottom,\nwith the frame settings given before it:")},
    {"--frame-width", nullptr, "N", S::Setting, 0, kAny, QT_TRANSLATE_NOOP("ToolOptions", "frame width in pixels (default 5)")},
    {"--band", nullptr, "N", S::Setting, 0, kAny, QT_TRANSLATE_NOOP("ToolOptions", "band height in pixels (default 32)")},
    {"--frame-colour", nullptr, "C", S::Setting, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "frame colour (default white)")},
    {"--border-colour", nullptr, "C", S::Setting, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "border line colour, 0 for none (default #808080)\nC is a colour number (0x00BBGGRR in decimal) or #RRGGBB")},
    {"--text", nullptr, "TEXT", S::Operation, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "draw a title, with the title settings given before it:")},
    {"--font", nullptr, "NAME", S::Setting, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "font name (default Arial)")},
    {"--size", nullptr, "POINTS", S::Setting, 1, 2000, QT_TRANSLATE_NOOP("ToolOptions", "font size in points, 1 to 2000 (default 20)")},
    {"--colour", "--color", "C", S::Setting, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "font colour (default #808080)")},
    {"--style", nullptr, "S,...", S::Setting, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "bold, italic, underline, strikeout or none")},
    {"--look", nullptr, "L", S::Setting, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "normal, raised or sunken lettering (default normal)")},
    {"--text-frame", nullptr, nullptr, S::Setting, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "a rounded frame around the title")},
    {"--at", nullptr, "X,Y", S::Setting, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "where the title or watermark goes: pixels from the\ntop-left, or right-N, bottom-N, left+N, top+N, center±N\n"
     "(default 36,17)")},
    {"--watermark", nullptr, "FILE", S::Operation, 0, -1,
     QT_TRANSLATE_NOOP("ToolOptions", "blend a picture by the percentage and its alpha; one\nwithout alpha has its top-left colour transparent")},
    {"--text-watermark", nullptr, "TEXT", S::Operation, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "blend a text made with the title settings")},
    {"--percent", nullptr, "P", S::Setting, 1, 100, QT_TRANSLATE_NOOP("ToolOptions", "the watermark's share of each pixel, 1 to 100 (default 30)")},
    {"--mark-size", nullptr, "P", S::Setting, 1, 100,
     QT_TRANSLATE_NOOP("ToolOptions", "the watermark's width in percent of the picture's, 1 to 100\n(default: its own size)")},
    {"--crop", nullptr, "X,Y,W,H", S::Operation, 0, -1, QT_TRANSLATE_NOOP("ToolOptions", "keep only the rectangle; parts beyond the picture are white")},
};

// Lays out one option for --help as one or more lines, each ended by a new line, so that callers
// can simply append the results. Only the main name is shown, not the alias.
QString optionLines(const ToolOption& o, const QString& formatNames)
{
    QString head = QStringLiteral("  ") + QLatin1String(o.name);
    // FORMATS is a placeholder that is swapped for the list the caller passes, which main.cpp
    // joins with bars. The comparison is exact, so renaming it in the table alone would print the
    // bare word instead of the formats.
    if (o.value)
        head += QLatin1Char(' ') +
                (QLatin1String(o.value) == QLatin1String("FORMATS") ? formatNames : QString::fromUtf8(o.value));
    // Translated before it is split, so a translation may break its lines elsewhere or have a
    // different number of them. Splitting gives at least one element even for an empty text, which
    // is why front() below needs no check.
    const QStringList help = QCoreApplication::translate("ToolOptions", o.help).split(QLatin1Char('\n'));
    QString text;
    // The column, counted from 1, in which the help text starts: 23 characters stand before it on
    // each line.
    constexpr int kColumn = 24;
    // A head of up to 22 characters shares its line with the help and keeps at least one space
    // after it. "  --quality N" has 13, so it is padded to 22 and one space follows. "
    // --text-watermark TEXT" has 23, so its help starts on the next line.
    if (head.size() < kColumn - 1) {
        text = head.leftJustified(kColumn - 2) + QLatin1Char(' ') + help.front() + QLatin1Char('\n');
    } else {
        // The indent is 22 spaces and one more, which puts the help in the same column as in the
        // short case.
        text = head + QLatin1Char('\n') + QString(kColumn - 2, QLatin1Char(' ')) + QLatin1Char(' ') + help.front() +
               QLatin1Char('\n');
    }
    // Starts at 1 because both branches above have already placed the first help line; a help text
    // of one line adds nothing here.
    for (qsizetype i = 1; i < help.size(); ++i)
        text += QString(kColumn - 1, QLatin1Char(' ')) + help[i] + QLatin1Char('\n');
    return text;
}

} // namespace

// Hands out the table itself, not a copy. It is filled during static initialisation, so code that
// runs in another file's static initialisers cannot count on finding it ready.
const std::vector<ToolOption>& ToolOptions() { return kOptions; }

// The match is exact and case-sensitive over the whole argument, so "--quality=80" finds nothing
// and a value has to come as the next argument. An alias leads to the same entry as the name;
// main.cpp then compares the entry's name, which is how "-h" runs the "--help" branch.
const ToolOption* FindToolOption(const QString& argument)
{
    // Iterates by reference because the address returned must be that of the table's entry, which
    // outlives the call. The alias is tested for null first, since a missing one would otherwise
    // compare equal to an empty argument. The first match wins, so a spelling repeated further
    // down would not be reached.
    for (const ToolOption& o : kOptions)
        if (argument == QLatin1String(o.name) || (o.alias && argument == QLatin1String(o.alias)))
            return &o;
    return nullptr;
}

// Both ends of the range are allowed. For an entry with the empty range 0, -1 every value is
// refused, so an option needs a real range in the table before it is read through here. In
// main.cpp the exception ends the run with the usage status, 2.
int WholeNumberOf(const ToolOption& option, const QString& value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    // The conversion result is tested first because toInt gives 0 for text that is no number or
    // does not fit an int, and 0 lies within the range of entries whose minimum is 0. For
    // --quality, 1 and 100 pass while 0, 101 and "80%" are refused.
    if (!ok || n < option.minimum || n > option.maximum) {
        if (option.maximum == kAny)
            throw Exception(QCoreApplication::translate("ToolOptions", "%1 needs a whole number of at least %2, not \"%3\"")
                                .arg(QLatin1String(option.name))
                                .arg(option.minimum)
                                .arg(value));
        // The user's text is filled in last, so a "%2" typed in it is not taken for a marker by a
        // later arg(). "-j 0" gives: -j needs a whole number from 1 to 1024, not "0".
        throw Exception(QCoreApplication::translate("ToolOptions", "%1 needs a whole number from %2 to %3, not \"%4\"")
                            .arg(QLatin1String(option.name))
                            .arg(option.minimum)
                            .arg(option.maximum)
                            .arg(value));
    }
    return n;
}

namespace {

// The extensions each writable format takes, format by format, as the
// writers list them: ".bmp; .jpg .jpeg .jpe .jfif; .png; ...".
QString writtenExtensions()
{
    QStringList formats;
    // Formats that cannot be written are passed over entirely, so they leave no empty group
    // between the semicolons.
    for (const FormatDescriptor& format : FormatDescriptors())
        if (format.Writable())
            formats << format.SaveExtensions().join(QLatin1Char(' '));
    return formats.join(QStringLiteral("; "));
}

} // namespace

// Built anew on each call, in the language installed at that moment, so translations have to be
// installed first. Each section is named explicitly below: a new Section value prints nothing
// until it is added here.
QString ToolHelp(const QString& formatNames)
{
    auto section = [&](ToolOption::Section s) {
        QString text;
        for (const ToolOption& o : kOptions)
            if (o.section == s)
                text += optionLines(o, formatNames);
        return text;
    };
    QString operations;
    // Operations and settings are gathered in one pass to keep their table order. Two calls of
    // section() would list all the operations first and part --frame-width and --band from the
    // --frame they belong to.
    for (const ToolOption& o : kOptions)
        if (o.section == S::Operation || o.section == S::Setting)
            operations += optionLines(o, formatNames);
    // The arg() call binds to the first text only, before the other pieces are appended, so
    // percent signs in the option help are not touched by it. The exit statuses in the last text
    // are written out by hand and have to agree with the constants in main.cpp.
    return QCoreApplication::translate("ToolOptions",
               "usage: mervane-convert [operations...] INPUT OUTPUT\n"
               "       mervane-convert [operations...] (-o OUTDIR | --in-place-numbered) INPUT...\n"
               "       mervane-convert --help | --version\n\n"
               "Reads each INPUT (any picture the program opens), applies the operations in the\n"
               "order given and writes the result by its extension (%1; none: JPEG).\n\n").arg(writtenExtensions()) +
           section(S::General) + QCoreApplication::translate("ToolOptions", "\noutput:\n") + section(S::Output) +
           QCoreApplication::translate("ToolOptions", "\nmany pictures:\n") + section(S::ManyPictures) + QCoreApplication::translate("ToolOptions", "\nphotos:\n") +
           section(S::Photos) +
           QCoreApplication::translate("ToolOptions", "  JPEG, PNG, WebP and AVIF outputs keep the input's colour profile and its\n"
                          "  EXIF and XMP metadata (JPEG also IPTC) without the location; other\n"
                          "  outputs get their colours converted to sRGB.\n\n"
                          "operations:\n"
                          "  Settings apply to the operations after them; a setting that no later\n"
                          "  operation uses is an error.\n") +
           operations +
           QCoreApplication::translate("ToolOptions", "\nexit status:\n"
                          "  0  every input was converted (or skipped as done)\n"
                          "  1  some inputs could not be read or converted; each is named\n"
                          "  2  the command line does not fit the usage\n"
                          "  3  the place failed: the disk is full (the run stops at once) or the\n"
                          "     output folder cannot be written\n"
                          "  128+N  stopped by signal N (SIGTERM: 143, SIGINT: 130); no partial file\n"
                          "     is left\n");
}
