/*
 * Turns typed text into AES key bytes: an MD5 digest always gives 16 bytes, while hexadecimal
 * digits are decoded strictly and checked for length.
 */
#include "securitykey.h"

#include "hexcodec.h"
#include "protocolerror.h"

#include <QCryptographicHash>

QByteArray keyFromText(QStringView text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
}

std::optional<QByteArray> keyFromHex(QStringView text)
{
    QByteArray key;
    try {
        key = decodeHexStrict(text);
    } catch (const FormatError &) {
        return std::nullopt;
    }
    if (!isSupportedKeyLength(key.size()))
        return std::nullopt;
    return key;
}
