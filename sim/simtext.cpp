/*
 * Turns opcodes and return codes into bare names, and opcode names back into opcodes, by cutting
 * the prefix off their text forms; the way back searches the same list that allOpcodes() hands
 * out.
 */
#include "simtext.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {
QString withoutPrefix(const QString &text)
{
    // Text without a dot comes back whole. In "UdpOpcode.getConfig" the dot is at 9, so mid(10)
    // leaves "getConfig".
    const qsizetype dot = text.indexOf(u'.');
    return dot < 0 ? text : text.mid(dot + 1);
}
} // namespace

const QList<UdpOpcode> &allOpcodes()
{
    static const QList<UdpOpcode> opcodes = {
        UdpOpcode::identify,
        UdpOpcode::getConfig,
        UdpOpcode::setConfig,
        UdpOpcode::getNetworkAddress,
        UdpOpcode::reboot,
        UdpOpcode::enterBootloader,
        UdpOpcode::initUpdate,
        UdpOpcode::writeUpdate,
        UdpOpcode::crypt,
        UdpOpcode::factoryReset,
        UdpOpcode::initKeyExchange,
        UdpOpcode::keyExchange,
        UdpOpcode::getDeviceSpecificConfigStructure,
        UdpOpcode::getDeviceSpecificConfig,
        UdpOpcode::setDeviceSpecificConfig,
    };
    return opcodes;
}

QString opcodeName(UdpOpcode opcode)
{
    return withoutPrefix(textForm(opcode));
}

std::optional<UdpOpcode> opcodeFromName(QStringView name)
{
    // The comparison is case-sensitive, and an opcode left out of allOpcodes() cannot be found by
    // name.
    for (UdpOpcode opcode : allOpcodes()) {
        if (opcodeName(opcode) == name)
            return opcode;
    }
    return std::nullopt;
}

QString returnCodeName(ReturnCode code)
{
    return withoutPrefix(textForm(code));
}
