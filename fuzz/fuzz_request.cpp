// A request datagram as a device receives it, and the encrypted envelope it
// may carry. The strict reader accepts exactly one spelling of each request,
// so what it accepts must be what the client's writer produces for it.

#include "fuzzcheck.h"

#include "envelope.h"
#include "udprequest.h"

namespace {
// Fixed test cipher: the fuzzer writes the plaintext, which is then
// encrypted, so the envelope's own checks are reached at all.
const ChallengeCipher &testCipher()
{
    static const ChallengeCipher cipher{QByteArray(16, '\x5a'), QByteArray(16, '\x3c')};
    return cipher;
}

void checkEnvelope(QByteArrayView plaintext)
{
    const ChallengeCipher &cipher = testCipher();
    const auto opened = readOrNothing([&] {
        return openEnvelope(cipher, aesCbcEncrypt(cipher.key, cipher.iv, plaintext));
    });
    if (!opened || !*opened)
        return;
    // 16 random bytes, the marker, 0x00 and the opcode come before the payload.
    FUZZ_CHECK((*opened)->innerPayload == plaintext.sliced(33));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzzInput(data, size);
    const auto request = readOrNothing([&] { return decodeRequest(input); });
    if (!request)
        return 0;

    FUZZ_CHECK(encodeRequest(*request) == input);
    // The payload of these two is a key or derived from one: the diagnostic
    // text gives its length only.
    const bool secret = request->opcode == UdpOpcode::keyExchange
                        || request->opcode == UdpOpcode::crypt;
    if (secret && !request->payload.isEmpty()) {
        UdpRequest withoutTexts = *request; // the texts may hold anything
        withoutTexts.deviceTypeId.clear();
        withoutTexts.serialNumber.clear();
        FUZZ_CHECK(!textForm(withoutTexts).contains(byteListText(request->payload)));
    }

    if (request->opcode == UdpOpcode::crypt) {
        if (request->payload.size() % 16 == 0)
            checkEnvelope(request->payload);
        else // a ciphertext that is not whole blocks must be refused
            FUZZ_CHECK(!readOrNothing([&] { return openEnvelope(testCipher(), request->payload); }));
    }
    return 0;
}
