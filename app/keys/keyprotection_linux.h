#pragma once

#include "keyprotection.h"

// AES-256-GCM under a per-user 32-byte master key. An entry reads
// "v1:" + base64(12-byte nonce | ciphertext | 16-byte tag), with the serial
// number's UTF-8 as associated data.
class AesGcmKeyProtection final : public KeyProtection
{
public:
    static constexpr qsizetype masterKeySize = 32;

    // masterKey must be masterKeySize bytes.
    AesGcmKeyProtection(QByteArray masterKey, QString name);
    ~AesGcmKeyProtection() override;

    AesGcmKeyProtection(const AesGcmKeyProtection &) = delete;
    AesGcmKeyProtection &operator=(const AesGcmKeyProtection &) = delete;

    QString name() const override;
    std::optional<QString> protect(QByteArrayView key, const QString &serialNumber) const override;
    std::optional<QByteArray> unprotect(const QString &entry, const QString &serialNumber,
                                        QString *problem) const override;

private:
    QByteArray m_masterKey;
    QString m_name;
};
