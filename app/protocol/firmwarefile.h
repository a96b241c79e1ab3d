#pragma once

#include "protocolerror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// A firmware file the reader refuses. The message is shown to the user as is,
// so it names what is wrong in plain English:
// - "offset N" counts characters from the start of the file, from 0;
// - "byte offset N" is used only for bytes that are not valid UTF-8;
// - in a JSON member, "at offset N" counts characters within that member's
//   text after the literal \r and \n escapes were removed;
// - "block N" counts blocks of a hex block file from 1;
// - [N] indexes a JSON array from 0.
class FirmwareFileError : public FormatError
{
public:
    using FormatError::FormatError;
};

struct FirmwareChunk
{
    QByteArray data;
    QByteArray mac;
};

// Contents of a JSON firmware file. Nothing here is checked against the
// device; the fields only have to be well-formed for the file to be accepted.
struct FirmwareFile
{
    int format = 0;
    quint64 manufacturerCode = 0;
    std::optional<QList<quint64>> devices;
    int versionMajor = 0;
    int versionMinor = 0;
    int versionPatch = 0;
    quint64 startPage = 0;
    quint64 size = 0;
    QByteArray mac;
    QList<FirmwareChunk> chunks;
};

// The readers below are pure, but for the two that load a file: they throw
// FirmwareFileError on any malformed input.

// Blocks of a hex block file: a repeated 4-digit hexadecimal byte count
// followed by that many bytes as hex digit pairs, with nothing in between.
QList<QByteArray> readHexBlockFirmware(QByteArrayView fileBytes);

FirmwareFile readJsonFirmware(QByteArrayView fileBytes);

// One write request per chunk, in file order: the chunk's data, then its MAC.
QList<QByteArray> firmwareBlocks(const FirmwareFile &file);

// True exactly when the last path component ends in ".efw" (case-sensitive)
// after some other text; both '/' and '\\' separate path components.
bool isJsonFirmwareName(QStringView fileName);

QList<QByteArray> readFirmwareBlocks(QStringView fileName, QByteArrayView fileBytes);

// A firmware file read whole: what goes to the bootloader, one block per
// request.
struct FirmwareImage
{
    QString path;
    QList<QByteArray> blocks;
    qint64 bytes = 0;
    // "major.minor.patch" of a JSON file; a hex block file names none.
    std::optional<QString> version;
};

// Reads the file and picks the reader by its name. Every error message starts
// with the path, including those about the contents.
FirmwareImage loadFirmwareImage(const QString &path);
QList<QByteArray> loadFirmwareFile(const QString &path);
