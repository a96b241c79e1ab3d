// A JSON firmware file (.efw), read as the upload would read it.

#include "fuzzcheck.h"

#include "firmwarefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzzInput(data, size);
    const auto file = readOrNothing([&] { return readJsonFirmware(input); });
    if (!file)
        return 0;
    const QList<QByteArray> blocks = firmwareBlocks(*file);
    FUZZ_CHECK(blocks.size() == file->chunks.size());
    for (qsizetype i = 0; i < blocks.size(); ++i)
        FUZZ_CHECK(blocks[i] == file->chunks[i].data + file->chunks[i].mac);
    // The name picks the same reader.
    FUZZ_CHECK(readFirmwareBlocks(u"image.efw", input) == blocks);
    return 0;
}
