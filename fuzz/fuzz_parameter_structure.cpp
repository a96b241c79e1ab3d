// The getDeviceSpecificConfigStructure reply: "name,id,type[,maxLength];"
// pieces, one character per byte.

#include "fuzzcheck.h"

#include "deviceconfigurationparameter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto map = readOrNothing([&] { return parseParameterStructure(fuzzInput(data, size)); });
    if (!map)
        return 0;
    ParameterMap expected;
    for (const DeviceConfigurationParameter &p : *map) {
        FUZZ_CHECK(!p.data.isValid() && !p.sendEmpty);
        FUZZ_CHECK(!p.name.contains(u';') && !p.name.contains(u','));
        // The device-side writer has no form for a negative maximum length
        // other than leaving it out, which reads back as -1.
        DeviceConfigurationParameter normal = p;
        normal.maxLength = p.maxLength < 0 ? -1 : p.maxLength;
        FUZZ_CHECK(expected.insert(normal)); // ids are unique: the first one won
    }
    FUZZ_CHECK(parseParameterStructure(parameterStructurePayload(*map)) == expected);
    return 0;
}
