#pragma once

#include <QString>

// Outcome byte of a reply; the wire value equals the enumerator.
enum class ReturnCode : int { error = 0, success = 1, reboot = 2, encryption = 3 };

// Throws UnknownCodeError for any other value.
ReturnCode returnCodeFromWire(int value);
QString textForm(ReturnCode code); // "ReturnCode.success"
