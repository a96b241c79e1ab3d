#pragma once

#include "returncode.h"
#include "udpopcode.h"

#include <QString>
#include <QStringView>

#include <optional>

// Bare member names ("getConfig", "success"): the form fleet files and trace
// lines use, without the "UdpOpcode." prefix of the diagnostic text forms.
QString opcodeName(UdpOpcode opcode);
std::optional<UdpOpcode> opcodeFromName(QStringView name);
QString returnCodeName(ReturnCode code);

// Every opcode a device may be asked for, in table order.
const QList<UdpOpcode> &allOpcodes();
