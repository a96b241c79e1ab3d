#pragma once

#include "keyprotection.h"

// DPAPI in the user's scope: only this Windows user on this machine can open
// an entry. An entry reads "d1:" + base64(DPAPI blob); the serial number is
// part of the extra entropy, so an entry does not open under another serial.
class DpapiKeyProtection final : public KeyProtection
{
public:
    QString name() const override;
    std::optional<QString> protect(QByteArrayView key, const QString &serialNumber) const override;
    std::optional<QByteArray> unprotect(const QString &entry, const QString &serialNumber,
                                        QString *problem) const override;
};
