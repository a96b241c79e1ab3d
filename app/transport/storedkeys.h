#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// What the client's users need of the key store: applying stored keys to
// devices a scan finds, dropping a key that an encrypted exchange proved
// wrong, and replacing an entry after a key change.
// The store itself lives with the operations; this keeps the layers apart.
class StoredKeys
{
public:
    virtual ~StoredKeys() = default;

    // Nothing while the store is still opening or has no entry.
    virtual std::optional<QByteArray> loadStoredKey(const QString &serialNumber) const = 0;
    virtual void removeStoredKey(const QString &serialNumber) = 0;
    // A key change replaces an existing entry with the new key; started, not awaited.
    virtual QCoro::Task<bool> storeKey(QString serialNumber, QByteArray key) = 0;
};
