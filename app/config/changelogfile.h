#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// About four thousand changes: history reads both files whole in a few
// milliseconds, and the two together keep months of a busy site's work.
inline constexpr qint64 kChangeLogRotateBytes = 2 * 1024 * 1024;

// changes.log in the configuration folder, and changes.log.1, the file it
// was before it last reached its size limit. Lines are appended by every
// running copy of both tools at once: each line goes out in one write(2) to
// a file opened for appending, which the system places whole at the end, so
// lines from two processes follow each other but never interleave. The
// file that passes the limit is renamed under a lock on it, and a writer
// that finds its file renamed meanwhile opens the new one.
class ChangeLogFile
{
public:
    explicit ChangeLogFile(QString folder, qint64 rotateAtBytes = kChangeLogRotateBytes);

    QString path() const;
    QString previousPath() const;

    // Appends the line and a line feed; the line must hold none of its own.
    // False when it could not be written whole (the folder cannot be made,
    // the disk is full).
    bool append(const QByteArray &line) const;

    // The lines of the previous file, then those of the current one, oldest
    // first. A file that grew far past its limit (its rename failed, say)
    // is read from its last few limits' worth of bytes on, from a line's
    // start: the newest lines are the ones asked for.
    QList<QByteArray> lines() const;

private:
    QString m_folder;
    qint64 m_rotateAt;
};
