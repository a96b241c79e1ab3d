#pragma once

#include <QFileDevice>
#include <QString>

class MessageCatalogue;

// Why a file could not be written, in terms a user can act on: read from
// the file system after the attempt, since the error text of a failed write
// is the system's, in the system's words and language.
struct WriteFailure
{
    enum class Reason
    {
        folderMissing, // `place` is the folder
        notAFolder,    // `place` is what stands where the folder should be
        isAFolder,     // `place` is the file name, taken by a folder
        notPermitted,  // `place` is the folder, or the file when it exists
        diskFull,
        other // only the system's text says why
    };

    Reason reason = Reason::other;
    QString place;
    QString systemText;

    friend bool operator==(const WriteFailure &, const WriteFailure &) = default;
};

// `error` and `systemText` are what the file reported.
WriteFailure explainWriteFailure(const QString &path, QFileDevice::FileError error,
                                 const QString &systemText);

// The reason as the end of a sentence ("the folder /x does not exist"), in
// the catalogue's language; the system's own text where none of ours fits.
QString writeFailureText(const WriteFailure &failure, const MessageCatalogue &catalogue);
