// SPDX-License-Identifier: MIT
// A picture file being written. The bytes go to a temporary file in the
// target's folder; the target appears only when everything was written and
// flushed to disk, so a failed save never leaves a partial file and never
// spoils the file it was meant to replace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <QString>

#include "platform/Types.h"

// A file that could not be created or written, with the system's reason
// (errno): a full disk or a folder that may not be written is a failure of
// the place, not of the picture.
class OutputError : public Exception {
public:
    OutputError(const QString& message, int error) : Exception(message), error_(error) {}
    int Error() const { return error_; }

private:
    int error_;
};

class OutputFile {
public:
    enum class Mode {
        Replace,   // Commit(): the target is created or replaced
        CreateNew, // CommitNew(): a new name in the target's folder
        Count,     // nothing is stored anywhere, only Size() counts: a file's size without the file
    };
    // Opens the temporary file in target's folder (Count opens nothing). To replace, it goes
    // beside the file a symbolic link points to, and a folder or a file the
    // user may not write is refused at once. Throws
    // "Cannot create file "<target>". <reason>" when that is not possible.
    explicit OutputFile(const QString& target, Mode mode = Mode::Replace);
    // Removes the temporary file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Buffered; throws "Cannot write file "<target>". <reason>".
    void Write(const void* data, std::size_t size);
    void Put16(uint32_t v);
    void Put32(uint32_t v);

    // Replaces the target (or creates it) with what was written. An existing
    // target keeps its permissions.
    void Commit();
    // Gives what was written the name given, in the same folder as the
    // target, without ever replacing anything: the existence test and the
    // creation are one step. Returns false, and stays uncommitted, when the
    // name is taken (by a file, folder or link); throws on other failures.
    bool CommitNew(const QString& name);

    const QString& Target() const { return target_; }
    // The bytes written so far.
    std::uint64_t Size() const { return size_; }

    // Removes the temporary file of every OutputFile being written, in any
    // thread, and makes every later open or commit fail: for a program that
    // is told to stop and must leave no partial files behind.
    static void AbandonAll();
    // Whether a file name has the form of a temporary file's name
    // (".photo.jpg-" and 8 letters or digits).
    static bool IsTemporaryName(const QString& fileName);
    // Removes the temporary file at path unless a live OutputFile (in this
    // process or another) holds it; true when it was removed.
    static bool RemoveIfAbandoned(const QString& path);

private:
    template <typename Rename>
    int renameTemporary(Rename rename);
    void flush();
    void finish();
    [[noreturn]] void fail(const char* what, int error) const;

    QString target_;     // the name the user gave
    QString finalName_;  // the file that is replaced (a link's target)
    QString tempName_;
    int fd_ = -1;
    bool finished_ = false;
    bool committed_ = false;
    bool counting_ = false;
    std::unique_ptr<uint8_t[]> buffer_;
    std::size_t used_ = 0;
    std::uint64_t size_ = 0;
};
