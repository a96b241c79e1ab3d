#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Turns key bytes into the text of a keys.ini entry and back. The serial
// number is bound into the protection, so an entry copied to another serial
// number does not open.
class KeyProtection
{
public:
    virtual ~KeyProtection() = default;

    // Names the protection in the diagnostic line written when the store opens.
    virtual QString name() const = 0;

    // Nothing when the platform refuses to protect.
    virtual std::optional<QString> protect(QByteArrayView key,
                                           const QString &serialNumber) const = 0;

    // Nothing when the entry is not in this protection's form, is damaged or
    // belongs to another serial number or user; problem then says which,
    // without any key material.
    virtual std::optional<QByteArray> unprotect(const QString &entry, const QString &serialNumber,
                                                QString *problem) const = 0;
};

// The desktop's per-user secret store (the Secret Service on Linux), reduced
// to what the key store needs. Every call answers within a bounded time.
class SecretVault
{
public:
    enum class Status
    {
        found,
        missing,
        unavailable
    };

    struct Secret
    {
        Status status = Status::unavailable;
        QByteArray data;
    };

    virtual ~SecretVault() = default;

    virtual QCoro::Task<Secret> readSecret(QString name) = 0;
    virtual QCoro::Task<bool> writeSecret(QString name, QByteArray data) = 0;
};

// The platform's vault for the master key; none where the platform protects
// entries without one (Windows).
std::shared_ptr<SecretVault> platformSecretVault();

// Sets up the protection for the key store in folder and writes the one
// diagnostic line naming it. Nothing (with a diagnostic line) when no
// protection can be trusted; the store then stays unusable.
QCoro::Task<std::unique_ptr<KeyProtection>> openKeyProtection(QString folder,
                                                              std::shared_ptr<SecretVault> vault);
