#pragma once

#include "keystorefile.h"
#include "storedkeys.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KeyProtection;
class SecretVault;

// Security keys remembered across runs: keys.ini in the per-user config
// folder, one entry per serial number, each value protected for this user.
// Reads come from an in-memory copy of all entries; every change goes to the
// copy first and then to the file.
//
// Until open() has finished, the store behaves as if it held nothing: loads
// find nothing and removals do nothing. storeKey() opens it first. When no
// protection can be trusted (a master key file with loose permissions, say),
// or keys.ini is there but cannot be read, the store stays unusable for this
// run. It is locked, a case of unusable
// that the user can put right, when its master key is held by a secret
// service that this run cannot reach.
class KeyStore : public QObject, public StoredKeys
{
    Q_OBJECT

public:
    // vault holds the master key where the platform needs one; null: the
    // owner-only master key file is used directly.
    explicit KeyStore(QString folder, std::shared_ptr<SecretVault> vault,
                      QObject *parent = nullptr);
    ~KeyStore() override;

    // $XDG_CONFIG_HOME/kelvarion (~/.config/kelvarion), %APPDATA%\Kelvarion on Windows.
    static QString defaultFolder();

    QString folder() const { return m_folder; }
    QString filePath() const;

    // Loads once; calls while the load runs wait for it, later calls reuse
    // its outcome. True when the store is usable.
    QCoro::Task<bool> open();
    bool isOpen() const { return m_state == State::open; }
    // open() has finished, usable or not.
    bool hasOpened() const { return m_state == State::open || m_state == State::unusable; }
    // After open(): the store cannot be used because the secret service that
    // holds its master key is out of reach (the command-line tool over SSH,
    // say). No entry is touched while it is locked.
    bool isLocked() const { return !m_lockedReason.isEmpty(); }
    // Says so and why in one line for the user; empty when not locked.
    QString lockedReason() const { return m_lockedReason; }
    // After open(): why the store cannot be used (locked, no protection to
    // trust, keys.ini unreadable), in one line for the user; empty when it
    // is open.
    QString unusableReason() const { return m_unusableReason; }

    std::optional<QByteArray> loadStoredKey(const QString &serialNumber) const override;
    // Callers start it and need not wait. False when the key is not 16, 24 or
    // 32 bytes long, the store is unusable, or the file could not be written.
    QCoro::Task<bool> storeKey(QString serialNumber, QByteArray key) override;
    void removeStoredKey(const QString &serialNumber) override;
    void clearStoredKeys();
    // Whether the last removeStoredKey or clearStoredKeys reached the file;
    // false also when the store is not usable.
    bool lastRemovalWritten() const { return m_lastRemovalWritten; }
    // Serial numbers with an entry, sorted; empty while not open.
    QStringList storedSerialNumbers() const;

    // The key under which QSettings sees a serial number's entry, and back
    // (KeyStoreFile has the details).
    static QString entryKeyFor(const QString &serialNumber)
    {
        return KeyStoreFile::entryKeyFor(serialNumber);
    }
    static QString serialNumberFor(const QString &entryKey)
    {
        return KeyStoreFile::serialNumberFor(entryKey);
    }

Q_SIGNALS:
    void openFinished(bool usable);

private:
    enum class State
    {
        closed,
        opening,
        open,
        unusable
    };

    // False, with the reason kept, when keys.ini cannot be read.
    bool loadEntries();
    void becomeUnusable(const QString &reason);
    bool writeEntry(const QString &serialNumber, const QByteArray &key);
    bool updateFile(const std::function<void(KeyStoreFile::Entries &)> &change);
    void forgetAll();

    QString m_folder;
    std::shared_ptr<SecretVault> m_vault;
    State m_state = State::closed;
    std::unique_ptr<KeyProtection> m_protection;
    KeyStoreFile m_file;
    // Each value a private copy, overwritten before it goes.
    QHash<QString, QByteArray> m_keys;
    QString m_lockedReason;
    QString m_unusableReason;
    bool m_lastRemovalWritten = false;
};
