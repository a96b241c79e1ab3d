#pragma once

#include "keyprotection.h"

#include <chrono>

// The Secret Service through QtKeychain. A service that does not answer
// within the timeout counts as unavailable, so opening the key store never
// hangs on a missing or stuck D-Bus peer.
class QtKeychainVault final : public SecretVault
{
public:
    explicit QtKeychainVault(QString service = QStringLiteral("Kelvarion"),
                             std::chrono::milliseconds timeout = std::chrono::seconds(5));

    QCoro::Task<Secret> readSecret(QString name) override;
    QCoro::Task<bool> writeSecret(QString name, QByteArray data) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};
