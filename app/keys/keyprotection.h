#pragma once

#include "securitykey.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Secret bytes are implicitly shared like any QByteArray, and zeroing a
// shared one only zeroes a fresh copy. So the key store keeps its own copies
// (privateCopy) and overwrites them before letting go (wipeSecret); a buffer
// still shared elsewhere is only released, its last holder wipes it.
QByteArray privateCopy(QByteArrayView bytes);
void wipeSecret(QByteArray &bytes);
void wipeSecret(QString &text);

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
        // Why the service is unavailable, for the user; may be empty.
        QString problem;
    };

    virtual ~SecretVault() = default;

    virtual QCoro::Task<Secret> readSecret(QString name) = 0;
    virtual QCoro::Task<bool> writeSecret(QString name, QByteArray data) = 0;
};

// The platform's vault for the master key; none where the platform protects
// entries without one (Windows).
std::shared_ptr<SecretVault> platformSecretVault();

struct OpenedKeyProtection
{
    // Null when no protection can be trusted; the store then stays unusable.
    std::unique_ptr<KeyProtection> protection;
    // Set when the master key the entries were made under is held by a
    // secret service that this run cannot reach: the store is locked, and no
    // other master key is made in its place. One line, for the user.
    QString lockedReason;
    // Why no protection can be trusted, for the user (a damaged master key
    // file, say); set whenever protection is null and the store not locked.
    QString problem;
};

// Sets up the protection for the key store in folder and writes the one
// diagnostic line naming it, or saying why there is none.
QCoro::Task<OpenedKeyProtection> openKeyProtection(QString folder,
                                                   std::shared_ptr<SecretVault> vault);
