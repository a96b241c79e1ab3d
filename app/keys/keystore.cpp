/*
 * Keeps security keys in memory by serial number and carries each change over to a file of
 * protected entries. The first open() obtains the protection, then loads and decrypts the file;
 * calls made meanwhile wait for openFinished, and the state then stays open or unusable for the
 * life of the object. Lookups read only the memory copy, while stores and removals change it first
 * and the file second. Keys are copied on the way in and out, so one can be wiped without touching
 * a caller's buffer.
 */
#include "keystore.h"

#include "diagnostics.h"
#include "keyprotection.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>

#include <QCoro/QCoroSignal>

#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kFileName = u"keys.ini"_s;

// The unprotected form: one signed decimal text per key byte.
std::optional<QByteArray> keyFromByteTexts(const QStringList &texts, QString *problem)
{
    QByteArray key;
    // Reserving up front keeps append from moving the bytes to a larger buffer, which would leave
    // key bytes behind that wipeSecret cannot reach.
    key.reserve(texts.size());
    for (const QString &text : texts) {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        // Bytes are read as signed: "-1" becomes 0xFF and "-128" becomes 0x80, while "200" is
        // refused rather than wrapped.
        if (!ok || value < -128 || value > 127) {
            wipeSecret(key);
            *problem = ok ? u"holds a number outside -128 to 127"_s
                          : u"holds a text that is not a number"_s;
            return std::nullopt;
        }
        key.append(char(value));
    }
    if (!isSupportedKeyLength(key.size())) {
        wipeSecret(key);
        *problem = u"wrong length"_s;
        return std::nullopt;
    }
    return key;
}

} // namespace

// m_file is built from m_folder because the parameter has been moved from by then; this relies on
// m_folder being declared before m_file.
KeyStore::KeyStore(QString folder, std::shared_ptr<SecretVault> vault, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_vault(std::move(vault)),
      m_file(QDir(m_folder).filePath(kFileName))
{
}

KeyStore::~KeyStore()
{
    forgetAll();
}

QString KeyStore::defaultFolder()
{
#ifdef Q_OS_WIN
    return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")) + u"/Kelvarion"_s;
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/kelvarion"_s;
#endif
}

QString KeyStore::filePath() const
{
    return m_file.path();
}

QCoro::Task<bool> KeyStore::open()
{
    switch (m_state) {
    case State::open:
        co_return true;
    case State::unusable:
        co_return false;
    case State::opening: {
        // Never resumes if the store goes away first, so nothing dangles.
        const auto usable =
            co_await qCoro(this, &KeyStore::openFinished, std::chrono::milliseconds(-1));
        co_return usable.value_or(false);
    }
    case State::closed:
        break;
    }

    // Set before the first suspension, so that a second caller waits for this load instead of
    // starting another.
    m_state = State::opening;
    // The store can be destroyed while this coroutine is suspended. self lives in the coroutine
    // frame, so it can still be tested before any member is used.
    QPointer<KeyStore> self(this);
    auto opening = openKeyProtection(m_folder, m_vault);
    auto opened = co_await opening;
    if (!self)
        co_return false;
    if (!opened.protection) {
        m_lockedReason = opened.lockedReason;
        becomeUnusable(m_lockedReason.isEmpty()
                           ? u"The key store in %1 cannot be used: %2"_s.arg(m_folder, opened.problem)
                           : m_lockedReason);
        co_return false;
    }
    m_protection = std::move(opened.protection);
    // On failure loadEntries has already recorded the reason and emitted openFinished, so only the
    // protection is dropped here.
    if (!loadEntries()) {
        m_protection.reset();
        co_return false;
    }
    m_state = State::open;
    Q_EMIT openFinished(true);
    co_return true;
}

void KeyStore::becomeUnusable(const QString &reason)
{
    // Reason and state are set before the signal, because slots and waiting open() calls may read
    // them as soon as it fires.
    m_unusableReason = reason;
    m_state = State::unusable;
    Q_EMIT openFinished(false);
}

bool KeyStore::loadEntries()
{
    QDir().mkpath(m_folder);
    QString problem;
    auto contents = m_file.read(&problem);
    if (!contents) {
        // An empty store in its place would look as if every key had gone,
        // and keys stored meanwhile would last for this run only.
        diagnostic(u"key store: %1 could not be read: %2"_s.arg(filePath(), problem));
        becomeUnusable(u"The key store cannot be used: %1 cannot be read: %2"_s.arg(filePath(),
                                                                                   problem));
        return false;
    }
    for (const QString &line : std::as_const(contents->problems))
        diagnostic(u"key store: %1: %2"_s.arg(filePath(), line));

    QStringList unprotected;
    for (auto it = contents->entries.begin(); it != contents->entries.end(); ++it) {
        const QString &serialNumber = it.key();
        // Reset for each entry, so that a reason left by an earlier one is not reported for this
        // one.
        problem = u"not in a known form"_s;
        std::optional<QByteArray> key;
        if (auto *texts = std::get_if<QStringList>(&it.value())) {
            key = keyFromByteTexts(*texts, &problem);
            for (QString &text : *texts)
                wipeSecret(text);
            if (key)
                unprotected.append(serialNumber);
        } else {
            key = m_protection->unprotect(std::get<QString>(it.value()), serialNumber, &problem);
        }
        if (!key) {
            // Left in the file: an entry written under another master key
            // opens again once that key is back; storeKey replaces it anyway.
            diagnostic(
                u"key store: entry for serial number %1 ignored: %2"_s.arg(serialNumber, problem));
            continue;
        }
        m_keys.insert(serialNumber, privateCopy(*key));
        wipeSecret(*key);
    }

    // Keys found in the clear do not stay that way.
    for (const QString &serialNumber : std::as_const(unprotected)) {
        // A failed write does not fail the load: the key is usable from memory, and its clear
        // entry stays in the file for the next load to try again.
        if (writeEntry(serialNumber, m_keys.value(serialNumber)))
            diagnostic(u"key store: entry for serial number %1 now protected"_s.arg(serialNumber));
    }
    return true;
}

bool KeyStore::writeEntry(const QString &serialNumber, const QByteArray &key)
{
    const auto protectedKey = m_protection->protect(key, serialNumber);
    if (!protectedKey) {
        diagnostic(
            u"key store: key for serial number %1 could not be protected"_s.arg(serialNumber));
        return false;
    }
    return updateFile(
        [&](KeyStoreFile::Entries &entries) { entries.insert(serialNumber, *protectedKey); });
}

// change receives the entries just read from the file, not m_keys, so those that did not open here
// or that another program added survive unless change removes them.
bool KeyStore::updateFile(const std::function<void(KeyStoreFile::Entries &)> &change)
{
    QString problem;
    if (m_file.update(change, &problem))
        return true;
    diagnostic(u"key store: %1 could not be written: %2"_s.arg(filePath(), problem));
    return false;
}

void KeyStore::forgetAll()
{
    for (QByteArray &key : m_keys)
        wipeSecret(key);
    m_keys.clear();
}

std::optional<QByteArray> KeyStore::loadStoredKey(const QString &serialNumber) const
{
    if (m_state != State::open)
        return std::nullopt;
    const auto it = m_keys.constFind(serialNumber);
    if (it == m_keys.cend())
        return std::nullopt;
    // Never shared with the caller, so that removal can wipe this one.
    return privateCopy(*it);
}

// Both arguments are taken by value because the coroutine may suspend in open(), when a caller's
// references could go stale. A false result from the final write still leaves the key in memory
// for this run.
QCoro::Task<bool> KeyStore::storeKey(QString serialNumber, QByteArray key)
{
    if (!isSupportedKeyLength(key.size()))
        co_return false;
    if (m_state != State::open) {
        QPointer<KeyStore> self(this);
        auto opening = open();
        const bool usable = co_await opening;
        if (!self || !usable)
            co_return false;
    }
    // Creates an empty value for a new serial number. The reference stays valid because nothing
    // suspends or alters the hash before its last use.
    QByteArray &held = m_keys[serialNumber];
    wipeSecret(held);
    held = privateCopy(key);
    co_return writeEntry(serialNumber, held);
}

void KeyStore::removeStoredKey(const QString &serialNumber)
{
    m_lastRemovalWritten = false;
    if (m_state != State::open)
        return;
    const auto it = m_keys.find(serialNumber);
    if (it != m_keys.end()) {
        wipeSecret(*it);
        m_keys.erase(it);
    }
    // Runs even when no key was in memory, since the file may hold an entry for this serial number
    // that could not be opened.
    m_lastRemovalWritten =
        updateFile([&](KeyStoreFile::Entries &entries) { entries.remove(serialNumber); });
}

void KeyStore::clearStoredKeys()
{
    m_lastRemovalWritten = false;
    if (m_state != State::open)
        return;
    forgetAll();
    m_lastRemovalWritten = updateFile([](KeyStoreFile::Entries &entries) { entries.clear(); });
}

QStringList KeyStore::storedSerialNumbers() const
{
    // QHash returns its keys in no fixed order, hence the sort. Entries that failed to open are
    // missing here though still in the file.
    QStringList serials = m_keys.keys();
    serials.sort();
    return serials;
}
