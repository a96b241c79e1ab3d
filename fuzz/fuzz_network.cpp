// The getNetworkAddress and getConfig reply payloads; one input feeds both
// readers since they share their first 20 bytes.

#include "fuzzcheck.h"

#include "networkaddress.h"
#include "networkconfiguration.h"
#include "protocolconstants.h"

namespace {
void checkAddress(QByteArrayView input)
{
    const auto address = readOrNothing([&] { return networkAddressFromPayload(input); });
    if (!address)
        return;
    FUZZ_CHECK(networkAddressPayload(*address) == input.first(20));
}

void checkConfiguration(QByteArrayView input)
{
    const auto configuration = readOrNothing([&] { return networkConfigurationFromPayload(input); });
    if (!configuration)
        return;
    const NetworkConfiguration &c = *configuration;
    FUZZ_CHECK(!c.dnsName.contains(QChar(u'\0')));

    // The device-side writer gives back what was read, up to the name's end,
    // except the option bits that are ignored.
    const qsizetype nameEnd = 23 + c.dnsName.size();
    if (nameEnd + 1 <= kMaxDatagramSize) {
        QByteArray expected = input.first(nameEnd).toByteArray();
        expected[20] = char(expected[20] & 0x03);
        expected[21] = char(expected[21] & 0x03);
        const QByteArray reply = getConfigPayload(c);
        FUZZ_CHECK(reply.first(nameEnd) == expected);
        FUZZ_CHECK(networkConfigurationFromPayload(reply) == c);
    }

    // Written for setConfig: the same addresses, the options, and the name in
    // UTF-8 two bytes earlier; nothing else. The device's buffer holds the
    // options, the name and its terminator.
    const QByteArray name = c.dnsName.toUtf8();
    if (2 + name.size() + 1 > kMaxDatagramSize)
        return;
    const QByteArray written = setConfigPayload(c);
    FUZZ_CHECK(written.first(20) == input.first(20));
    FUZZ_CHECK(written[20] == char((c.dhcp ? 1 : 0) + (c.autoIp ? 2 : 0)));
    FUZZ_CHECK(written[21] == char(c.networkEncryption ? 1 : 0));
    FUZZ_CHECK(written.sliced(22) == name + '\0');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzzInput(data, size);
    checkAddress(input);
    checkConfiguration(input);
    return 0;
}
