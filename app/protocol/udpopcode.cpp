/*
 * Maps each operation to its wire byte and its printed name through one table. Encoding and
 * printing look a row up by opcode, decoding looks it up by byte, so both directions agree as long
 * as opcodes and bytes are unique in the table.
 */
#include "udpopcode.h"

#include <array>

namespace {
struct OpcodeRow
{
    UdpOpcode opcode;
    char wire;
    const char16_t *name;
};

// Rows are searched, so their order is free, but the size must match their number. A row too few
// would leave a zeroed one, and byte 0 would then decode as identify.
constexpr std::array<OpcodeRow, 15> kOpcodes = {{
    {UdpOpcode::identify, 'I', u"identify"},
    {UdpOpcode::getConfig, 'c', u"getConfig"},
    {UdpOpcode::setConfig, 'C', u"setConfig"},
    {UdpOpcode::getNetworkAddress, 'n', u"getNetworkAddress"},
    {UdpOpcode::reboot, 'R', u"reboot"},
    {UdpOpcode::enterBootloader, 'B', u"enterBootloader"},
    {UdpOpcode::initUpdate, 'U', u"initUpdate"},
    {UdpOpcode::writeUpdate, 'W', u"writeUpdate"},
    {UdpOpcode::crypt, '*', u"crypt"},
    {UdpOpcode::factoryReset, 'F', u"factoryReset"},
    {UdpOpcode::initKeyExchange, 'K', u"initKeyExchange"},
    {UdpOpcode::keyExchange, 'E', u"keyExchange"},
    {UdpOpcode::getDeviceSpecificConfigStructure, 's', u"getDeviceSpecificConfigStructure"},
    {UdpOpcode::getDeviceSpecificConfig, 'd', u"getDeviceSpecificConfig"},
    {UdpOpcode::setDeviceSpecificConfig, 'D', u"setDeviceSpecificConfig"},
}};

const OpcodeRow &rowOf(UdpOpcode opcode)
{
    for (const auto &row : kOpcodes) {
        if (row.opcode == opcode)
            return row;
    }
    // Only reachable through a cast of an unused position; keep it harmless.
    return kOpcodes[0];
}
} // namespace

quint8 wireByte(UdpOpcode opcode)
{
    return static_cast<quint8>(rowOf(opcode).wire);
}

std::optional<UdpOpcode> opcodeFromWireByte(quint8 byte)
{
    for (const auto &row : kOpcodes) {
        // Case matters: 'c' (99) is getConfig and 'C' (67) is setConfig.
        if (static_cast<quint8>(row.wire) == byte)
            return row.opcode;
    }
    return std::nullopt;
}

QString textForm(UdpOpcode opcode)
{
    return QStringLiteral("UdpOpcode.") + QString::fromUtf16(rowOf(opcode).name);
}
