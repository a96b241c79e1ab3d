/*
 * Gets a firmware file ready for upload and tells whether its blocks fit a given device.
 * readFirmwareForUpload judges the file alone and needs no device; blockSizeProblem takes the
 * resulting image and one device, and finds out by encoding a trial request. That trial goes
 * through writeUpdatePayload, so it measures the same layout the function gives any other caller.
 */
#include "firmwareupdate.h"

#include "boundedwriter.h"
#include "envelope.h"
#include "protocolerror.h"
#include "udprequest.h"

#include <QFileInfo>

#include <algorithm>

namespace {
const QString kBootloaderSuffix = QStringLiteral("Bl");

[[noreturn]] void refuse(const QString &message)
{
    throw FirmwareFileError(message.toStdString());
}

// Has to run before the quint16 casts in writeUpdatePayload, where 65,536 would wrap to 0. 65,535
// still passes.
void requireTwoBytes(qsizetype value, const char *what)
{
    if (value < 0 || value > 0xFFFF)
        throw OutOfRangeError(std::string("the block ") + what + " " + std::to_string(value)
                              + " does not fit the two bytes of a writeUpdate request");
}
} // namespace

bool inBootloader(const UdpDevice &device)
{
    return device.deviceType.endsWith(kBootloaderSuffix);
}

QString typeOutsideBootloader(const UdpDevice &device)
{
    // Cuts one suffix at most: "AbcBl" becomes "Abc", and a name without it comes back unchanged.
    return inBootloader(device) ? device.deviceType.chopped(kBootloaderSuffix.size())
                                : device.deviceType;
}

FirmwareImage readFirmwareForUpload(const QString &path)
{
    if (path.isEmpty())
        refuse(QStringLiteral("no firmware file given"));
    // suffix() is the text after the last dot, and the comparison is case-sensitive: "a.b.efw"
    // passes, "a.EFW" is refused.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix != u"efw" && suffix != u"orvu")
        refuse(QStringLiteral("firmware file \"%1\": the name must end in .efw or .orvu").arg(path));
    FirmwareImage firmware = loadFirmwareImage(path);
    if (firmware.blocks.isEmpty())
        refuse(QStringLiteral("firmware file \"%1\" holds no blocks").arg(path));
    if (firmware.blocks.size() > kMaxFirmwareBlocks) {
        refuse(QStringLiteral("firmware file \"%1\" holds %2 blocks; the block index counts at "
                              "most %3")
                   .arg(path)
                   .arg(firmware.blocks.size())
                   .arg(kMaxFirmwareBlocks));
    }
    return firmware;
}

QString blockSizeProblem(const FirmwareImage &firmware, const UdpDevice &device)
{
    // The index takes two bytes whatever its value, so the longest block decides for all of them.
    // Among equals max_element returns the first; an empty list yields cend() and counts as no
    // problem.
    const auto largest = std::max_element(
        firmware.blocks.cbegin(), firmware.blocks.cend(),
        [](const QByteArray &a, const QByteArray &b) { return a.size() < b.size(); });
    if (largest == firmware.blocks.cend())
        return {};
    const qsizetype index = largest - firmware.blocks.cbegin();
    // A device whose configuration is not known is measured as unencrypted.
    const bool envelope = device.configuration && device.configuration->networkEncryption;
    // The blocks go to the bootloader, whose type name is the longer one.
    UdpRequest request;
    request.deviceTypeId =
        inBootloader(device) ? device.deviceType : device.deviceType + kBootloaderSuffix;
    request.serialNumber = device.serialNumber;
    request.opcode = envelope ? UdpOpcode::crypt : UdpOpcode::writeUpdate;
    // The encoded request is discarded; what counts is whether building it throws. A block too
    // long for the length field ends in the same message, since writeUpdatePayload throws
    // OutOfRangeError as well.
    try {
        const QByteArray payload = writeUpdatePayload(index, *largest);
        // The cipher text is as long as the plain text it encrypts.
        request.payload = envelope ? envelopePlaintext(UdpOpcode::writeUpdate, payload,
                                                       [] { return quint8(0); })
                                   : payload;
        encodeRequest(request);
    } catch (const OutOfRangeError &) {
        return QStringLiteral("block %1 of the firmware file holds %2 bytes, more than one request "
                              "to %3 can carry%4")
            .arg(index + 1)
            .arg(largest->size())
            .arg(device.serialNumber,
                 envelope ? QStringLiteral(" in an encrypted envelope") : QString());
    }
    return {};
}

QByteArray writeUpdatePayload(qsizetype index, QByteArrayView block)
{
    requireTwoBytes(index, "index");
    requireTwoBytes(block.size(), "length");
    // Index 258 with a 3-byte block gives 01 02 00 03 and then the three bytes, 7 in all.
    BoundedWriter out(4 + block.size());
    out.u16be(quint16(index));
    out.u16be(quint16(block.size()));
    out.bytes(block);
    return out.take();
}
