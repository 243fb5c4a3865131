// SPDX-License-Identifier: MIT
#include "platform/codecs/OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include "platform/FileNames.h"
#include "platform/Types.h"

namespace {

constexpr std::size_t kBufferSize = std::size_t(1) << 20;

QByteArray encoded(const QString& name) { return QFile::encodeName(name); }

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Follows symbolic links so that saving over a link rewrites the file it
// points to and keeps the link. A dangling link names the file to create.
QString resolveLinks(const QString& name)
{
    QString current = name;
    for (int depth = 0; depth < 40; ++depth) {
        const QByteArray path = encoded(current);
        struct stat st;
        if (lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char buf[PATH_MAX];
        const ssize_t n = readlink(path.constData(), buf, sizeof buf);
        if (n <= 0 || std::size_t(n) >= sizeof buf)
            return current;
        const QString link = QFile::decodeName(QByteArray(buf, int(n)));
        current = link.startsWith(QLatin1Char('/')) ? link : ExtractFilePath(current) + link;
    }
    return current;
}

// The temporary files being written, so that a program told to stop can
// remove them. Creating, committing and removing one happen under the lock,
// so a file is either renamed to its target or removed, never left.
std::mutex temporariesLock;
std::set<QByteArray> temporaries;
bool abandoned = false;

} // namespace

void OutputFile::AbandonAll()
{
    const std::lock_guard<std::mutex> lock(temporariesLock);
    abandoned = true;
    for (const QByteArray& name : temporaries)
        ::unlink(name.constData());
    temporaries.clear();
}

bool OutputFile::IsTemporaryName(const QString& fileName)
{
    // "." + up to 80 characters of the target's name + "-" + 8 letters or digits.
    if (fileName.size() < 11 || fileName[0] != QLatin1Char('.') || fileName[fileName.size() - 9] != QLatin1Char('-'))
        return false;
    for (int i = fileName.size() - 8; i < fileName.size(); ++i)
        if (!(fileName[i].isLetterOrNumber() && fileName[i].unicode() < 128))
            return false;
    return fileName.size() - 10 <= 80;
}

bool OutputFile::RemoveIfAbandoned(const QString& path)
{
    const QByteArray name = encoded(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removed = free && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

OutputFile::OutputFile(const QString& target, Mode mode)
    : target_(target), finalName_(mode == Mode::Replace ? resolveLinks(target) : target),
      counting_(mode == Mode::Count)
{
    if (counting_)
        return;
    const QByteArray finalPath = encoded(finalName_);
    struct stat st;
    const bool exists = mode == Mode::Replace && lstat(finalPath.constData(), &st) == 0;
    // A link still unresolved is a loop (or a chain too long to follow).
    if (exists && S_ISLNK(st.st_mode))
        fail(QT_TRANSLATE_NOOP("OutputFile", "Cannot create file \"%1\". %2"), ELOOP);
    if (exists && S_ISDIR(st.st_mode))
        fail(QT_TRANSLATE_NOOP("OutputFile", "Cannot create file \"%1\". %2"), EISDIR);
    // Only a regular file is replaced: a device, FIFO or socket is left alone
    // (renaming over /dev/null would turn it into a picture).
    if (exists && !S_ISREG(st.st_mode))
        throw Exception(QCoreApplication::translate("OutputFile", "Cannot create file \"%1\". It is not a regular file (a device, pipe or socket)").arg(target_));
    // Like any editor, refuse to replace a file the user may not write.
    if (exists && access(finalPath.constData(), W_OK) != 0)
        fail(QT_TRANSLATE_NOOP("OutputFile", "Cannot create file \"%1\". %2"), errno);

    const QString dir = ExtractFilePath(finalName_);
    const QString stem = dir + QLatin1Char('.') + ExtractFileName(finalName_).left(80) + QLatin1Char('-');
    static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; fd_ < 0; ++attempt) {
        QString name = stem;
        for (int i = 0; i < 8; ++i)
            name += QLatin1Char(digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))]);
        const std::lock_guard<std::mutex> lock(temporariesLock);
        if (abandoned)
            fail(QT_TRANSLATE_NOOP("OutputFile", "Cannot create file \"%1\". %2"), ECANCELED);
        fd_ = ::open(encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            // Held while the file is open, so that another run can tell a
            // temporary file being written from one a killed run left.
            flock(fd_, LOCK_EX | LOCK_NB);
            tempName_ = name;
            temporaries.insert(encoded(name));
        } else if (errno != EEXIST || attempt >= 100) {
            fail(QT_TRANSLATE_NOOP("OutputFile", "Cannot create file \"%1\". %2"), errno);
        }
    }
    if (exists && S_ISREG(st.st_mode))
        fchmod(fd_, st.st_mode & 07777);
    buffer_ = std::make_unique<uint8_t[]>(kBufferSize);
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !tempName_.isEmpty()) {
        const std::lock_guard<std::mutex> lock(temporariesLock);
        if (temporaries.erase(encoded(tempName_)))
            ::unlink(encoded(tempName_).constData());
    }
}

// Runs a rename of the temporary file under the lock: a file already
// abandoned is not brought back.
template <typename Rename>
int OutputFile::renameTemporary(Rename rename)
{
    const std::lock_guard<std::mutex> lock(temporariesLock);
    if (abandoned)
        return ECANCELED;
    if (rename() != 0)
        return errno;
    temporaries.erase(encoded(tempName_));
    committed_ = true;
    return 0;
}

void OutputFile::fail(const char* what, int error) const
{
    throw OutputError(QCoreApplication::translate("OutputFile", what).arg(target_, errorText(error)), error);
}

void OutputFile::flush()
{
    std::size_t done = 0;
    while (done < used_) {
        const ssize_t n = ::write(fd_, buffer_.get() + done, used_ - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QT_TRANSLATE_NOOP("OutputFile", "Cannot write file \"%1\". %2"), errno);
        }
        done += std::size_t(n);
    }
    used_ = 0;
}

void OutputFile::Write(const void* data, std::size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    size_ += size;
    if (counting_)
        return;
    while (size > 0) {
        if (used_ == kBufferSize)
            flush();
        const std::size_t n = std::min(size, kBufferSize - used_);
        std::memcpy(buffer_.get() + used_, p, n);
        used_ += n;
        p += n;
        size -= n;
    }
}

void OutputFile::Put16(uint32_t v)
{
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    Write(b, 2);
}

void OutputFile::Put32(uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Write(b, 4);
}

void OutputFile::finish()
{
    if (finished_)
        return;
    if (counting_)
        throw Exception(QStringLiteral("Cannot create file \"%1\". Its bytes were only counted").arg(target_));
    flush();
    // On disk before it gets its name: a crash must not leave an empty file
    // where the old one was.
    if (::fsync(fd_) != 0)
        fail(QT_TRANSLATE_NOOP("OutputFile", "Cannot write file \"%1\". %2"), errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail(QT_TRANSLATE_NOOP("OutputFile", "Cannot write file \"%1\". %2"), errno);
    finished_ = true;
}

void OutputFile::Commit()
{
    finish();
    const QByteArray from = encoded(tempName_);
    const QByteArray to = encoded(finalName_);
    if (const int error = renameTemporary([&] { return ::rename(from.constData(), to.constData()); }))
        fail(QT_TRANSLATE_NOOP("OutputFile", "Cannot create file \"%1\". %2"), error);
}

bool OutputFile::CommitNew(const QString& name)
{
    finish();
    const QByteArray from = encoded(tempName_);
    const QByteArray to = encoded(name);
    auto taken = [&](int error) {
        if (error == EEXIST)
            return true;
        throw OutputError(QCoreApplication::translate("OutputFile", "Cannot create file \"%1\". %2").arg(name, errorText(error)), error);
    };
    int error = renameTemporary(
        [&] { return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE); });
    if (error == 0)
        return true;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        return !taken(error);
    // File systems without that rename: a hard link fails on an existing name.
    error = renameTemporary([&] {
        const int linked = ::link(from.constData(), to.constData());
        if (linked == 0)
            ::unlink(from.constData());
        return linked;
    });
    if (error == 0)
        return true;
    if (error != EPERM && error != EOPNOTSUPP && error != EMLINK)
        return !taken(error);
    // Nor hard links: claim the name with an exclusive create, then fill it.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return !taken(errno);
    ::close(fd);
    error = renameTemporary([&] { return ::rename(from.constData(), to.constData()); });
    if (error != 0) {
        ::unlink(to.constData());
        throw OutputError(QCoreApplication::translate("OutputFile", "Cannot create file \"%1\". %2").arg(name, errorText(error)), error);
    }
    return true;
}
