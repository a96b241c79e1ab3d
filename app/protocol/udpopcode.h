#pragma once

#include <QString>

#include <optional>

// The operation a request asks for. The enumerator values are the positions of
// the protocol's table (6, 9, 10 and 15 are never sent); the wire byte differs.
enum class UdpOpcode : int {
    identify = 0,
    getConfig = 1,
    setConfig = 2,
    getNetworkAddress = 3,
    reboot = 4,
    enterBootloader = 5,
    initUpdate = 7,
    writeUpdate = 8,
    crypt = 11,
    factoryReset = 12,
    initKeyExchange = 13,
    keyExchange = 14,
    getDeviceSpecificConfigStructure = 16,
    getDeviceSpecificConfig = 17,
    setDeviceSpecificConfig = 18,
};

quint8 wireByte(UdpOpcode opcode);
std::optional<UdpOpcode> opcodeFromWireByte(quint8 byte);
QString textForm(UdpOpcode opcode); // "UdpOpcode.identify"
