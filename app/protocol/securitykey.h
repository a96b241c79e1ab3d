#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

// The lengths of an AES key.
constexpr bool isSupportedKeyLength(qsizetype size)
{
    return size == 16 || size == 24 || size == 32;
}

// A key typed as text: the MD5 digest of its UTF-8 bytes (any text, the
// empty one included).
QByteArray keyFromText(QStringView text);

// A key typed as hexadecimal digits: 16, 24 or 32 bytes, or no key at all
// for any other length or a character that is not a digit.
std::optional<QByteArray> keyFromHex(QStringView text);
