#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the transport needs of the key store: applying stored keys to devices
// a scan finds, and dropping a key that an encrypted exchange proved wrong.
// The store itself lives with the operations; this keeps the layers apart.
class StoredKeys
{
public:
    virtual ~StoredKeys() = default;

    // Nothing while the store is still opening or has no entry.
    virtual std::optional<QByteArray> loadStoredKey(const QString &serialNumber) const = 0;
    virtual void removeStoredKey(const QString &serialNumber) = 0;
};
