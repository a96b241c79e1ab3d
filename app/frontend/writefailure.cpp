/*
 * Finds out why a write failed by probing the file system afterwards, then words the answer. The
 * checks in explainWriteFailure run in order and the first match returns, so a reported
 * ResourceError wins before the path is probed. writeFailureText turns the result into a catalogue
 * phrase or passes on the system's text.
 */
#include "writefailure.h"

#include "messagecatalogue.h"

#include <QDir>
#include <QFileInfo>

WriteFailure explainWriteFailure(const QString &path, QFileDevice::FileError error,
                                 const QString &systemText)
{
    using Reason = WriteFailure::Reason;
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (error == QFileDevice::ResourceError)
        return {Reason::diskFull, target.absoluteFilePath(), systemText};
    if (target.isDir())
        return {Reason::isAFolder, target.absoluteFilePath(), systemText};
    if (!folder.exists()) {
        // Name the first folder on the way that is missing: that is the one
        // to create, and a file may stand in its way further up.
        QFileInfo missing = folder;
        // Climbs while the parent is missing too. For /a/b/c/f.txt with only /a present, it goes
        // from /a/b/c to /a/b and stops there, as /a exists. The isRoot test ends the climb when
        // even the root is missing.
        for (QFileInfo up(missing.absolutePath()); !up.exists() && !up.isRoot();
             up = QFileInfo(up.absolutePath()))
            missing = up;
        const QFileInfo above(missing.absolutePath());
        if (above.exists() && !above.isDir())
            return {Reason::notAFolder, above.absoluteFilePath(), systemText};
        return {Reason::folderMissing, missing.absoluteFilePath(), systemText};
    }
    if (!folder.isDir())
        return {Reason::notAFolder, folder.absoluteFilePath(), systemText};
    // An existing file is tested before its folder, so a read-only file is named itself.
    if (target.exists() && !target.isWritable())
        return {Reason::notPermitted, target.absoluteFilePath(), systemText};
    if (!folder.isWritable())
        return {Reason::notPermitted, folder.absoluteFilePath(), systemText};
    return {Reason::other, target.absoluteFilePath(), systemText};
}

QString writeFailureText(const WriteFailure &failure, const MessageCatalogue &catalogue)
{
    const QString place = QDir::toNativeSeparators(failure.place);
    switch (failure.reason) {
    case WriteFailure::Reason::folderMissing:
        return catalogue.folderMissing(place);
    case WriteFailure::Reason::notAFolder:
        return catalogue.notAFolder(place);
    case WriteFailure::Reason::isAFolder:
        return catalogue.isAFolder();
    case WriteFailure::Reason::notPermitted:
        return catalogue.writeNotPermitted(place);
    case WriteFailure::Reason::diskFull:
        return catalogue.diskFull();
    case WriteFailure::Reason::other:
        // Leaves the switch for the system's text below.
        break;
    }
    return failure.systemText;
}
