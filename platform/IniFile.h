// SPDX-License-Identifier: MIT
// IniFile: settings text in the classic profile format. Every call reads
// or updates one key in the file itself; nothing is cached. Reading is
// forgiving (missing file, section or key, unconvertible numbers give the
// default); a write that fails raises "Unable to write to <path>".
#pragma once

#include <QString>

class IniFile {
public:
    explicit IniFile(QString fileName) : fileName_(std::move(fileName)) {}

    const QString& FileName() const { return fileName_; }

    // The value without blanks around it and without one pair of matching
    // quotes; at most 2047 characters.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal with an optional sign, or hexadecimal after "$", "0x" or "0X".
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;

    // Updates the key in place, creating the file, section or key when
    // missing and leaving every other line as it was.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);

    // Rewrites a damaged file so that it holds only what reads can see:
    // blank lines, comments, section headers and key=value lines, without
    // control characters, undecodable bytes or lines over 4096 characters,
    // and only the first of repeated keys and sections. A sound file is not
    // touched. Raises the write error like WriteString.
    void Tidy();

    // The conversion ReadInteger applies; false when the text is not a number.
    static bool ParseInteger(const QString& text, int& value);

private:
    QString fileName_;
};
