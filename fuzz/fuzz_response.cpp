// A received reply datagram. Everything the parser accepts must come back
// byte for byte from the device-side writer: the parser keeps every byte
// (reserved ones included) and reads texts one byte per character.

#include "fuzzcheck.h"

#include "protocolconstants.h"
#include "udpresponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzzInput(data, size);
    const auto response = readOrNothing([&] { return parseResponse(input); });
    if (!response)
        return 0;

    QByteArray padded = input.toByteArray();
    if (padded.size() < kReplyPaddedSize)
        padded.append(kReplyPaddedSize - padded.size(), '\0');
    // The writer refuses what a device could not send.
    if (padded.size() > kMaxDatagramSize)
        return 0;
    const QByteArray written = encodeResponse(*response);
    FUZZ_CHECK(written == padded);
    FUZZ_CHECK(parseResponse(written) == *response);
    return 0;
}
