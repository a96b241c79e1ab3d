// A hex block firmware file: 4-digit byte counts, each followed by its bytes
// as digit pairs. An accepted file has nothing but blocks, so writing the
// blocks again gives the file back, up to the case of the digits.

#include "fuzzcheck.h"

#include "firmwarefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzzInput(data, size);
    const auto blocks = readOrNothing([&] { return readHexBlockFirmware(input); });
    if (!blocks)
        return 0;
    QByteArray written;
    for (const QByteArray &block : *blocks) {
        FUZZ_CHECK(block.size() <= 0xFFFF);
        written += QByteArray::number(block.size(), 16).rightJustified(4, '0') + block.toHex();
    }
    FUZZ_CHECK(written == input.toByteArray().toLower());
    return 0;
}
