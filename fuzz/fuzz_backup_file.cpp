// A configuration backup as restore reads it: any bytes, from a file a user
// may have edited or a disk that lost its end.
//
// Besides not crashing: a document that is accepted is written again and
// read back to the same backup, so what a restore plans from is exactly
// what the file said.

#include "fuzzcheck.h"

#include "configurationbackup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzzInput(data, size);
    const auto backup = readOrNothing([&] { return readBackupDocument(input); });
    if (!backup)
        return 0;
    const auto again = readOrNothing([&] { return readBackupDocument(backupDocument(*backup)); });
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->deviceType == backup->deviceType);
    FUZZ_CHECK(again->serialNumber == backup->serialNumber);
    FUZZ_CHECK(again->firmwareVersion == backup->firmwareVersion);
    FUZZ_CHECK(again->network == backup->network);
    FUZZ_CHECK(again->parameters == backup->parameters);
    return 0;
}
