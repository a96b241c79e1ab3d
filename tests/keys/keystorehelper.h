#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// The key the key store helper stores for a serial number, so that the test
// on the other side can tell each entry's key without being told it.
inline QByteArray testKeyFor(const QString &serialNumber)
{
    return QCryptographicHash::hash(serialNumber.toUtf8(), QCryptographicHash::Sha256).left(16);
}
