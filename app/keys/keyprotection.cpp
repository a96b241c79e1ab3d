/*
 * Copies secrets deeply and overwrites them with OPENSSL_cleanse, which compilers do not drop as
 * they may a plain memset.
 */
#include "keyprotection.h"

#include <openssl/crypto.h>

QByteArray privateCopy(QByteArrayView bytes)
{
    return QByteArray(bytes.data(), bytes.size());
}

void wipeSecret(QByteArray &bytes)
{
    if (!bytes.isEmpty() && bytes.isDetached())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void wipeSecret(QString &text)
{
    // size() counts 16-bit units, hence the factor.
    if (!text.isEmpty() && text.isDetached())
        OPENSSL_cleanse(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}
