// SPDX-License-Identifier: MIT
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "platform/Types.h"

namespace {

// Checks reading, writing and tidying of settings files against real files in a temporary folder.
// One helper puts raw bytes on disk for an IniFile to open, and the other reads the bytes back, so
// the tests see both the values returned and the exact text left behind. The cases fix the
// matching rules (names ignore case, the first of repeated keys wins), the defaults given for
// unusable input, and what Tidy may drop.
QString write(const QTemporaryDir& dir, const QByteArray& text)
{
    // The name is fixed, so a second call in the same folder replaces the first file.
    const QString path = dir.filePath(QStringLiteral("s.dat"));
    // Closed by its destructor on return, which flushes the bytes before an IniFile opens the
    // path.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    // Opened without text translation, so CRLF line ends can be compared as they are.
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(IniFile, ReadsValuesTrimmedAndUnquoted)
{
    QTemporaryDir dir;
    // Text stands in another section and twice in [X]; only the first one in [X] may be returned.
    const IniFile ini(write(dir, "; comment\n[Other]\nText=no\n[X]\nText=  Hello    \nQ=\"quoted \"\nS='x'\n"
                                 "M=\"mismatch'\nText=second\nLong=" + QByteArray(3000, 'a') + "\n"));
    const QString x = QStringLiteral("X");
    EXPECT_EQ(ini.ReadString(x, QStringLiteral("Text"), QString()), QStringLiteral("Hello"));
    EXPECT_EQ(ini.ReadString(x, QStringLiteral("text"), QString()), QStringLiteral("Hello"));
    // Quotes protect the space inside them from trimming; they come off only as a matching pair,
    // so M keeps both of its marks.
    EXPECT_EQ(ini.ReadString(x, QStringLiteral("Q"), QString()), QStringLiteral("quoted "));
    EXPECT_EQ(ini.ReadString(x, QStringLiteral("S"), QString()), QStringLiteral("x"));
    EXPECT_EQ(ini.ReadString(x, QStringLiteral("M"), QString()), QStringLiteral("\"mismatch'"));
    // A value of 3000 characters is cut to 2047.
    EXPECT_EQ(ini.ReadString(x, QStringLiteral("Long"), QString()).size(), 2047);
    EXPECT_EQ(ini.ReadString(x, QStringLiteral("None"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Y"), QStringLiteral("Text"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(IniFile, IntegersDecimalOrHexWithDefaults)
{
    struct Case { const char* text; int expected; };
    // Hex digits fill 32 bits and wrap to negative: $FF00000F is 4278190095, less 4294967296 gives
    // -16777201. The whole text must be a number, so 12abc fails, as does a decimal beyond 32
    // bits.
    for (const Case& c : {Case{"500", 500}, Case{"-5", -5}, Case{"+7", 7}, Case{"$1F4", 500}, Case{"0x1F4", 500},
                          Case{"0X1f4", 500}, Case{"-16777201", -16777201}, Case{"$FF00000F", -16777201},
                          Case{"letters", 800}, Case{"", 800}, Case{"12abc", 800}, Case{"99999999999", 800},
                          Case{"0x", 800}, Case{"--3", 800}}) {
        int v = 800;
        // The default is put back on failure, so the test does not depend on what a failed parse
        // leaves in v.
        if (!IniFile::ParseInteger(QString::fromUtf8(c.text), v))
            v = 800;
        EXPECT_EQ(v, c.expected) << c.text;
    }
}

TEST(IniFile, WritesOneKeyInPlaceAndKeepsEverythingElse)
{
    QTemporaryDir dir;
    const QString path = write(dir, "; my notes\n[Other]\nA=1\n\n[X]\nText=old\nB=2\n\n[Z]\nC=3\n");
    IniFile ini(path);
    ini.WriteString(QStringLiteral("X"), QStringLiteral("Text"), QStringLiteral("new "));
    // A new key goes after the last key of its section, before the blank line that parts it from
    // the next; a new section goes at the end of the file.
    ini.WriteInteger(QStringLiteral("X"), QStringLiteral("Size"), -20);
    ini.WriteString(QStringLiteral("New"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_EQ(contents(path), QByteArray("; my notes\n[Other]\nA=1\n\n[X]\nText=new \nB=2\nSize=-20\n\n[Z]\nC=3\n[New]\nK=v\n"));
    // The trailing space is written to the file but trimmed again on reading.
    EXPECT_EQ(ini.ReadString(QStringLiteral("X"), QStringLiteral("Text"), QString()), QStringLiteral("new"));

    IniFile fresh(dir.filePath(QStringLiteral("created.dat")));
    fresh.WriteInteger(QStringLiteral("X"), QStringLiteral("Resize"), 800);
    EXPECT_EQ(contents(fresh.FileName()), QByteArray("[X]\nResize=800\n"));
}

TEST(IniFile, UnwritableFileRaisesTheWriteError)
{
    IniFile ini(QStringLiteral("/nonexistent-folder/s.dat"));
    try {
        ini.WriteString(QStringLiteral("X"), QStringLiteral("Text"), QStringLiteral("v"));
        // Reached only when nothing was thrown.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to /nonexistent-folder/s.dat"));
    }
}

TEST(IniFile, GarbageGivesDefaults)
{
    QTemporaryDir dir;
    QByteArray garbage;
    // 7919 is odd, so each run of 256 steps gives every byte value once, NUL and line ends
    // included.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919) & 0xFF));
    // After the noise come an unclosed section, values without a key, a key without an equals sign
    // and a line of 10 MiB; none of them may supply a value for Resize.
    const IniFile ini(write(dir, garbage + "\n[X\n=5\n[X]\n=7\nResize\n" + QByteArray(10 << 20, 'x')));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("X"), QStringLiteral("Resize"), 800), 800);
    EXPECT_EQ(ini.ReadString(QStringLiteral("X"), QString(), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(IniFile, TidyKeepsWhatReadsSeeAndLeavesASoundFileAlone)
{
    QTemporaryDir dir;
    const QByteArray sound = "; notes\r\n[Other]\r\nA=1\r\n\r\n[X]\r\nText=Hi\r\n";
    const QString soundPath = write(dir, sound);
    // With nothing to drop, even the CRLF ends must survive.
    IniFile(soundPath).Tidy();
    EXPECT_EQ(contents(soundPath), sound);

    const QString path = dir.filePath(QStringLiteral("damaged.dat"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // Dropped are the key before any section, the name with control bytes, the second Resize,
        // the value that is not UTF-8, the line without an equals sign, the overlong line, and the
        // unnamed and repeated sections with their keys.
        f.write("stray=1\n; note\n[X]\nResize=500\nbin\x01\x02=3\nResize=900\nText=\xff\xfe\nnokey\n" +
                QByteArray("Long=") + QByteArray(10 << 20, 'x') + "\n[]\nE=1\n[x]\nResize=1\n[Other]\nA=1\n");
    }
    IniFile ini(path);
    // Taken before tidying: the first Resize, 500, must be what is read afterwards too.
    const int before = ini.ReadInteger(QStringLiteral("X"), QStringLiteral("Resize"), 0);
    ini.Tidy();
    EXPECT_EQ(contents(path), QByteArray("; note\n[X]\nResize=500\n[Other]\nA=1\n"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("X"), QStringLiteral("Resize"), 0), before);

    // A file too large to be settings reads as empty and is emptied.
    const QString huge = write(dir, "[X]\nResize=1\n" + QByteArray(17 << 20, '\n'));
    IniFile(huge).Tidy();
    EXPECT_EQ(contents(huge), QByteArray());
}

// Each line is looked up once: a file of hundreds of thousands of keys and
// sections, every one repeated, is tidied at once (a search of the lines
// kept so far, per line, would take hours here).
TEST(IniFile, TidyOfAHugeFileKeepsTheFirstOfEachKeyAndSection)
{
    constexpr int keys = 200000;
    constexpr int sections = 100000;
    QByteArray text = "[X]\n";
    QByteArray tidy = text;
    for (int i = 0; i < keys; ++i)
        tidy += "K" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    // Skips the 4 bytes of "[X]" and its line end, which text already holds.
    text += tidy.mid(4);
    // The lower-case k makes these repeats of the K keys, since case is ignored.
    for (int i = 0; i < keys; ++i)
        text += "k" + QByteArray::number(i) + "=repeated\n";
    // Built apart because text has the repeated keys before the sections and tidy does not.
    QByteArray sectionsPart;
    for (int i = 0; i < sections; ++i)
        sectionsPart += "[S" + QByteArray::number(i) + "]\nA=" + QByteArray::number(i) + "\n";
    tidy += sectionsPart;
    text += sectionsPart;
    for (int i = 0; i < sections; ++i)
        text += "[s" + QByteArray::number(i) + "]\nA=repeated\n";

    QTemporaryDir dir;
    const QString path = write(dir, text);
    IniFile ini(path);
    ini.Tidy();
    EXPECT_EQ(contents(path), tidy);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("X"), QStringLiteral("K199999"), 0), 199999);
    // Finds the first S99999 by lower-case names; the repeated section would have given no number,
    // hence 0.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("s99999"), QStringLiteral("a"), 0), 99999);
}
