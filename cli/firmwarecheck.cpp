/*
 * Judges a firmware file in two stages. The first needs only the path: it loads the blocks, checks
 * their number and totals their bytes, or leaves a reason in `error`. The second also needs the
 * device, whose type and serial number go into each request: it encodes a trial request around the
 * largest block and turns a refusal into text.
 */
#include "firmwarecheck.h"

#include "envelope.h"
#include "firmwarefile.h"
#include "firmwareupload.h"
#include "protocolerror.h"
#include "udprequest.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// The block index travels in two bytes.
constexpr qsizetype kMaxBlocks = 0x10000;

// Matched with exact case: "HUB3Bl" counts as a bootloader, "HUB3BL" does not.
const QString kBootloaderSuffix = QStringLiteral("Bl");
} // namespace

bool inBootloader(const UdpDevice &device)
{
    return device.deviceType.endsWith(kBootloaderSuffix);
}

QString typeOutsideBootloader(const UdpDevice &device)
{
    return inBootloader(device) ? device.deviceType.chopped(kBootloaderSuffix.size())
                                : device.deviceType;
}

// `error` is written only on failure; on success it keeps what the caller left in it.
std::optional<CheckedFirmware> checkFirmwareFile(const QString &path, QString &error)
{
    if (path.isEmpty()) {
        error = QStringLiteral("no firmware file given");
        return std::nullopt;
    }
    // suffix() is what follows the last dot, and the comparison minds letter case: "a.b.orvu"
    // passes, "update.ORVU" is refused.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix != u"efw" && suffix != u"orvu") {
        error = QStringLiteral("firmware file \"%1\": the name must end in .efw or .orvu").arg(path);
        return std::nullopt;
    }
    CheckedFirmware firmware;
    try {
        firmware.blocks = loadFirmwareFile(path);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
    if (firmware.blocks.isEmpty()) {
        error = QStringLiteral("firmware file \"%1\" holds no blocks").arg(path);
        return std::nullopt;
    }
    // Indexes start at 0, so exactly 65536 blocks still pass, the last one numbered 65535.
    if (firmware.blocks.size() > kMaxBlocks) {
        error = QStringLiteral("firmware file \"%1\" holds %2 blocks; the block index counts at "
                               "most %3")
                    .arg(path)
                    .arg(firmware.blocks.size())
                    .arg(kMaxBlocks);
        return std::nullopt;
    }
    for (const QByteArray &block : std::as_const(firmware.blocks))
        firmware.bytes += block.size();
    return firmware;
}

QString blockSizeProblem(const CheckedFirmware &firmware, const UdpDevice &device, bool envelope)
{
    // The other request fields are the same for every block, so when the largest fits, the rest do
    // too.
    const auto largest = std::max_element(
        firmware.blocks.cbegin(), firmware.blocks.cend(),
        [](const QByteArray &a, const QByteArray &b) { return a.size() < b.size(); });
    if (largest == firmware.blocks.cend())
        return {};
    const qsizetype index = largest - firmware.blocks.cbegin();
    // The blocks go to the bootloader, whose type name is the longer one.
    UdpRequest request;
    request.deviceTypeId =
        inBootloader(device) ? device.deviceType : device.deviceType + kBootloaderSuffix;
    request.serialNumber = device.serialNumber;
    request.opcode = envelope ? UdpOpcode::crypt : UdpOpcode::writeUpdate;
    const QByteArray payload = writeUpdatePayload(index, *largest);
    try {
        // The cipher text is as long as the plain text it encrypts.
        request.payload = envelope ? envelopePlaintext(UdpOpcode::writeUpdate, payload,
                                                       [] { return quint8(0); })
                                   : payload;
        // Only whether this throws matters: the encoded request is dropped, so the zeros supplied
        // above reach no device.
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
