#include "changelogfile.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Each file is read from at most this many of its last bytes.
constexpr qint64 kReadLimits = 4;

QList<QByteArray> readLines(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    const bool tail = size > limit;
    if (tail && !file.seek(size - limit))
        return {};
    QByteArray bytes = file.read(limit);
    if (tail) {
        // The first line read is most likely cut off at its front.
        const qsizetype start = bytes.indexOf('\n');
        bytes = start < 0 ? QByteArray() : bytes.mid(start + 1);
    }
    QList<QByteArray> lines = bytes.split('\n');
    // A line whose write is still going on, or was cut short by a full disk,
    // has no line feed yet: it is not a line.
    lines.removeLast();
    lines.removeAll(QByteArray());
    return lines;
}

#ifdef Q_OS_WIN
struct Handle
{
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

// FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end,
// whole, as O_APPEND does. Others may read, write and rename meanwhile.
HANDLE openForAppend(const QString &path)
{
    return CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                       FILE_APPEND_DATA | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool sameFile(HANDLE open, const QString &path)
{
    Handle named;
    named.h = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                          FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    return named.h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(open, &a)
           && GetFileInformationByHandle(named.h, &b)
           && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber
           && a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

qint64 sizeOf(HANDLE open)
{
    LARGE_INTEGER size{};
    return GetFileSizeEx(open, &size) ? qint64(size.QuadPart) : 0;
}
#endif
} // namespace

ChangeLogFile::ChangeLogFile(QString folder, qint64 rotateAtBytes)
    : m_folder(std::move(folder)), m_rotateAt(rotateAtBytes)
{
}

QString ChangeLogFile::path() const
{
    return QDir(m_folder).filePath(QStringLiteral("changes.log"));
}

QString ChangeLogFile::previousPath() const
{
    return path() + QStringLiteral(".1");
}

QList<QByteArray> ChangeLogFile::lines() const
{
    return readLines(previousPath(), kReadLimits * m_rotateAt)
           + readLines(path(), kReadLimits * m_rotateAt);
}

#ifdef Q_OS_WIN
bool ChangeLogFile::append(const QByteArray &line) const
{
    if (!QDir().mkpath(m_folder))
        return false;
    const QByteArray record = line + '\n';
    // Twice at most: once more after another process renamed the file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Handle file;
        file.h = openForAppend(path());
        if (file.h == INVALID_HANDLE_VALUE)
            return false;
        if (sizeOf(file.h) >= m_rotateAt && attempt == 0) {
            OVERLAPPED whole{};
            if (!LockFileEx(file.h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
                return false;
            const bool ours = sameFile(file.h, path());
            if (ours && sizeOf(file.h) >= m_rotateAt) {
                MoveFileExW(reinterpret_cast<const wchar_t *>(
                                QDir::toNativeSeparators(path()).utf16()),
                            reinterpret_cast<const wchar_t *>(
                                QDir::toNativeSeparators(previousPath()).utf16()),
                            MOVEFILE_REPLACE_EXISTING);
            }
            UnlockFileEx(file.h, 0, MAXDWORD, MAXDWORD, &whole);
            continue;
        }
        DWORD written = 0;
        return WriteFile(file.h, record.constData(), DWORD(record.size()), &written, nullptr)
               && written == DWORD(record.size());
    }
    return false;
}
#else
bool ChangeLogFile::append(const QByteArray &line) const
{
    if (!QDir().mkpath(m_folder))
        return false;
    const QByteArray record = line + '\n';
    const QByteArray name = QFile::encodeName(path());
    const QByteArray previous = QFile::encodeName(previousPath());
    // Twice at most: once more after this or another process renamed the
    // file that had reached its limit.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        struct stat opened{};
        if (::fstat(fd, &opened) != 0) {
            ::close(fd);
            return false;
        }
        if (opened.st_size >= m_rotateAt && attempt == 0) {
            // Whoever holds the lock renames; a writer that waited for it
            // finds the name on another file and starts again there.
            if (::flock(fd, LOCK_EX) == 0) {
                struct stat named{};
                if (::stat(name.constData(), &named) == 0 && named.st_ino == opened.st_ino
                    && named.st_dev == opened.st_dev && named.st_size >= m_rotateAt) {
                    ::rename(name.constData(), previous.constData());
                }
                ::flock(fd, LOCK_UN);
            }
            ::close(fd);
            continue;
        }
        // One write: the system appends it whole.
        ssize_t written = 0;
        do {
            written = ::write(fd, record.constData(), size_t(record.size()));
        } while (written < 0 && errno == EINTR);
        ::close(fd);
        return written == ssize_t(record.size());
    }
    return false;
}
#endif
