#pragma once

#include <QByteArray>
#include <QStringView>

// Strict hexadecimal: two digits per byte, first pair first, either case.
// QByteArray::fromHex silently skips bad characters, which would turn a
// damaged firmware file or key into different bytes instead of an error.
// Throws FormatError naming the offending offset and character.
QByteArray decodeHexStrict(QStringView text);

// Value of one hexadecimal digit, or -1.
int hexDigitValue(QChar c);
