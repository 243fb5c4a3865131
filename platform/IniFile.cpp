// SPDX-License-Identifier: MIT
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include "platform/Types.h"

namespace {

// Reads and edits a settings file as a list of text lines. Nothing is kept between calls: each
// read or write loads the file again through readLines. ReadString and WriteString find their line
// with the same search, so a write changes the very line a read would return, and the integer
// methods go through these two. Changes are made to the list in memory, then writeLines replaces
// the whole file. Tidy drops the entries that the search can never reach, along with damaged
// lines.
constexpr qint64 kMaxFileBytes = 16 << 20; // larger files are not settings
constexpr int kMaxValue = 2047;
constexpr int kMaxLine = 4096;

// A missing, unreadable or oversized file gives no lines, just as an empty one does.
QStringList readLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // The newline that ends the file leaves an empty last piece: "a\nb\n" splits into three.
    // Without this, each rewrite would add a blank line, as writeLines ends the text with a
    // newline again.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Text after the closing bracket is ignored, and blanks inside the brackets are trimmed: "[ Main ]
// x" names "Main".
bool isSection(const QString& line, QString* name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int close = int(t.indexOf(QLatin1Char(']')));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

// The key of a key=value line, or an empty string.
QString keyOf(const QString& line)
{
    const int eq = int(line.indexOf(QLatin1Char('=')));
    if (eq <= 0)
        return QString();
    return line.left(eq).trimmed();
}

// Index of the first line of the section's key, -1 when missing; sectionEnd
// receives the index after the section's last non-blank line (-1 without section).
int findKey(const QStringList& lines, const QString& section, const QString& key, int* sectionEnd)
{
    bool inSection = false;
    int found = -1;
    if (sectionEnd)
        *sectionEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSection(lines[i], &name)) {
            // The search ends at the next heading, so a second section of the same name is not
            // looked at.
            if (inSection)
                break;
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            // A section without entries takes a new key directly below its heading.
            if (inSection && sectionEnd)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        // Blank lines do not move the end, so a new key lands above the gap before the next
        // section: for "[A]", "x=1", "", "[B]" the end of A is 2.
        if (sectionEnd && !lines[i].trimmed().isEmpty())
            *sectionEnd = i + 1;
        const QString k = keyOf(lines[i]);
        // The first of several equal keys wins. The loop goes on after a match because sectionEnd
        // needs the rest of the section.
        if (found < 0 && !k.isEmpty() && k.compare(key, Qt::CaseInsensitive) == 0)
            found = i;
    }
    return found;
}

bool isSoundText(const QString& line)
{
    if (line.size() > kMaxLine)
        return false;
    // The replacement character is what fromUtf8 puts in place of bytes that are not valid UTF-8.
    for (const QChar c : line)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F || c == QChar::ReplacementCharacter)
            return false;
    return true;
}

void writeLines(const QString& fileName, const QStringList& lines)
{
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves the old settings as they were.
    QSaveFile file(fileName);
    const QByteArray bytes = lines.isEmpty() ? QByteArray() : (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QCoreApplication::translate("IniFile", "Unable to write to %1").arg(fileName));
}

} // namespace

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QStringList lines = readLines(fileName_);
    const int at = findKey(lines, section, key, nullptr);
    if (at < 0)
        return defaultValue;
    const QString& line = lines[at];
    // Only the first "=" separates, so a value may contain more of them.
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    // One pair of matching quotes is removed after trimming, so blanks inside the quotes survive.
    // The size test keeps a lone quote as it is.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.left(kMaxValue);
}

bool IniFile::ParseInteger(const QString& text, int& value)
{
    QString t = text.trimmed();
    bool negative = false;
    // The sign comes before the hexadecimal prefix: "-$10" is -16.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    // toLongLong takes a sign of its own, so a second one, as in "+-5" or "$-5", is refused here.
    // From here on v is not negative.
    if (!ok || t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+'))
        return false;
    const qlonglong signedValue = negative ? -v : v;
    // Hexadecimal text names the 32 bits of the value, as colours are written.
    if (base == 16 && v <= 0xFFFFFFFFLL) {
        // "$FFFFFFFF" becomes -1 instead of failing the range check below, which still refuses
        // wider numbers such as "$100000000".
        value = int(uint32_t(signedValue));
        return true;
    }
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = int(signedValue);
    return true;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    int value = 0;
    // A missing key reads as empty text, which does not parse, so it gives the default just as a
    // malformed number does.
    return ParseInteger(ReadString(section, key, QString()), value) ? value : defaultValue;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    QStringList lines = readLines(fileName_);
    const QString entry = key + QLatin1Char('=') + value;
    int sectionEnd = -1;
    const int at = findKey(lines, section, key, &sectionEnd);
    if (at >= 0) {
        lines[at] = entry;
    } else if (sectionEnd >= 0) {
        // The section exists without the key: the entry goes after its last non-blank line.
        lines.insert(sectionEnd, entry);
    } else {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    }
    writeLines(fileName_, lines);
}

void IniFile::Tidy()
{
    QFile file(fileName_);
    if (!file.exists())
        return;
    const QStringList lines = readLines(fileName_);
    QStringList kept;
    kept.reserve(lines.size());
    // Lower-case names seen so far, in sets: a settings file may hold many
    // thousands of keys, and each line is looked up once.
    QSet<QString> sections;
    QSet<QString> sectionKeys; // of the current section
    bool inSection = false;
    bool keepSection = true; // false inside a repeated section, which reads never see
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        QString name;
        if (!isSoundText(line))
            continue;
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) {
            if (keepSection)
                kept << line;
            continue;
        }
        if (isSection(line, &name)) {
            inSection = true;
            // Lower-casing matches the case-insensitive search in findKey: after "[Main]", a later
            // "[MAIN]" is dropped with all its lines.
            keepSection = !name.isEmpty() && !sections.contains(name.toLower());
            if (keepSection) {
                sections.insert(name.toLower());
                // Keys need to be unique only within their section.
                sectionKeys.clear();
                kept << line;
            }
            continue;
        }
        const QString key = keyOf(line).toLower();
        // Drops what findKey would never return: keys before the first heading, keys in a dropped
        // section, and repeats after the first. Lines without a key go too.
        if (!inSection || !keepSection || key.isEmpty() || sectionKeys.contains(key))
            continue;
        sectionKeys.insert(key);
        kept << line;
    }
    // An oversized file reads as empty; replacing it by nothing is the tidy form.
    if (kept == lines && file.size() <= kMaxFileBytes)
        return;
    writeLines(fileName_, kept);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}
