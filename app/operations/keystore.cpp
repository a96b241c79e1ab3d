#include "keystore.h"

#include "diagnostics.h"
#include "keyprotection.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <QCoro/QCoroSignal>

#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kFileName = u"keys.ini"_s;
// Stands for the empty serial number, which QSettings would not store. A
// lone '%' never comes out of the escaping otherwise.
const QString kEmptySerialKey = u"%"_s;

bool isSupportedKeyLength(qsizetype size)
{
    return size == 16 || size == 24 || size == 32;
}

// The unprotected form: one signed decimal text per key byte.
std::optional<QByteArray> keyFromByteTexts(const QStringList &texts, QString *problem)
{
    QByteArray key;
    key.reserve(texts.size());
    for (const QString &text : texts) {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        if (!ok) {
            *problem = u"holds a text that is not a number"_s;
            return std::nullopt;
        }
        if (value < -128 || value > 127) {
            *problem = u"holds a number outside -128 to 127"_s;
            return std::nullopt;
        }
        key.append(char(value));
    }
    if (!isSupportedKeyLength(key.size())) {
        *problem = u"wrong length"_s;
        return std::nullopt;
    }
    return key;
}

// True when the ini reader would run this line on into the next ones: a
// quote that is never closed, or a backslash escaping the line's end. The
// reader skips from a quote to the next one and lets a backslash take the
// character after it, newline included.
bool runsIntoNextLine(QByteArrayView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            if (++i == line.size())
                return true;
        } else if (line[i] == '"') {
            const qsizetype close = line.indexOf('"', i + 1);
            if (close < 0)
                return true;
            i = close;
        }
    }
    return false;
}

// One damaged line must not take the entries after it along, in the reading
// and then for good in the next write. Such lines are dropped from the file
// before it is read; their own entries could not be read anyway.
void dropRunawayLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.readAll();
    file.close();

    QList<QByteArray> lines = text.split('\n');
    const qsizetype dropped = lines.removeIf([](const QByteArray &line) {
        return runsIntoNextLine(line.endsWith('\r') ? QByteArrayView(line).chopped(1) : line);
    });
    if (dropped == 0)
        return;
    const QByteArray kept = lines.join('\n');

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(kept) != kept.size() || !out.commit()) {
        diagnostic(u"key store: %1 holds damaged lines and could not be repaired"_s.arg(path));
        return;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    diagnostic(u"key store: %1 damaged line(s) dropped from %2"_s.arg(dropped).arg(path));
}

} // namespace

KeyStore::KeyStore(QString folder, std::shared_ptr<SecretVault> vault, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_vault(std::move(vault))
{
}

KeyStore::~KeyStore() = default;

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
    return QDir(m_folder).filePath(kFileName);
}

QString KeyStore::entryKeyFor(const QString &serialNumber)
{
    if (serialNumber.isEmpty())
        return kEmptySerialKey;
    QString key;
    key.reserve(serialNumber.size());
    for (const QChar c : serialNumber) {
        if (c == u'%')
            key += u"%25"_s;
        else if (c == u'/')
            key += u"%2F"_s;
        else if (c == u'\\')
            key += u"%5C"_s;
        else
            key += c;
    }
    return key;
}

QString KeyStore::serialNumberFor(const QString &entryKey)
{
    if (entryKey == kEmptySerialKey)
        return {};
    QString serial;
    serial.reserve(entryKey.size());
    for (qsizetype i = 0; i < entryKey.size(); ++i) {
        const QStringView escape = QStringView(entryKey).mid(i, 3);
        if (escape.compare(u"%25", Qt::CaseInsensitive) == 0) {
            serial += u'%';
            i += 2;
        } else if (escape.compare(u"%2F", Qt::CaseInsensitive) == 0) {
            serial += u'/';
            i += 2;
        } else if (escape.compare(u"%5C", Qt::CaseInsensitive) == 0) {
            serial += u'\\';
            i += 2;
        } else {
            // Any other '%' was written by hand or by an older version: literal.
            serial += entryKey.at(i);
        }
    }
    return serial;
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

    m_state = State::opening;
    QPointer<KeyStore> self(this);
    auto protection = co_await openKeyProtection(m_folder, m_vault);
    if (!self)
        co_return false;
    if (!protection) {
        m_state = State::unusable;
        Q_EMIT openFinished(false);
        co_return false;
    }
    m_protection = std::move(protection);
    loadEntries();
    m_state = State::open;
    Q_EMIT openFinished(true);
    co_return true;
}

void KeyStore::loadEntries()
{
    QDir().mkpath(m_folder);
    const QString path = filePath();
    if (!QFile::exists(path)) {
        // The values are protected anyway; owner-only keeps even the list of
        // serial numbers private. QSettings keeps these permissions on write.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            diagnostic(u"key store: %1 cannot be created: %2"_s.arg(path, file.errorString()));
        }
    }

    dropRunawayLines(path);
    m_file = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (m_file->status() != QSettings::NoError)
        diagnostic(u"key store: %1 could not be read completely"_s.arg(path));

    QList<std::pair<QString, QString>> unprotected; // entry key, serial number
    const QStringList entryKeys = m_file->childKeys();
    for (const QString &entryKey : entryKeys) {
        const QString serialNumber = serialNumberFor(entryKey);
        const QVariant value = m_file->value(entryKey);
        QString problem = u"not in a known form"_s;
        std::optional<QByteArray> key;
        if (value.typeId() == QMetaType::QStringList) {
            key = keyFromByteTexts(value.toStringList(), &problem);
            if (key)
                unprotected.append({entryKey, serialNumber});
        } else if (value.typeId() == QMetaType::QString) {
            key = m_protection->unprotect(value.toString(), serialNumber, &problem);
        }
        if (!key) {
            // Left in the file: an entry written under another master key
            // opens again once that key is back; storeKey replaces it anyway.
            diagnostic(
                u"key store: entry for serial number %1 ignored: %2"_s.arg(serialNumber, problem));
            continue;
        }
        m_keys.insert(serialNumber, *key);
    }

    // Keys found in the clear do not stay that way.
    for (const auto &[entryKey, serialNumber] : std::as_const(unprotected)) {
        if (!writeEntry(serialNumber, m_keys.value(serialNumber)))
            continue;
        if (entryKey != entryKeyFor(serialNumber)) {
            m_file->remove(entryKey);
            m_file->sync();
        }
        diagnostic(u"key store: entry for serial number %1 now protected"_s.arg(serialNumber));
    }
}

bool KeyStore::writeEntry(const QString &serialNumber, const QByteArray &key)
{
    const auto protectedKey = m_protection->protect(key, serialNumber);
    if (!protectedKey) {
        diagnostic(
            u"key store: key for serial number %1 could not be protected"_s.arg(serialNumber));
        return false;
    }
    m_file->setValue(entryKeyFor(serialNumber), *protectedKey);
    m_file->sync();
    if (m_file->status() == QSettings::NoError)
        return true;
    // QSettings keeps the first error it meets for its whole life: after one
    // damaged line read at opening, every write would count as failed, and a
    // failed one could not be told from the others. The file itself tells,
    // since every protected value is unique (it starts with a fresh nonce).
    QFile file(filePath());
    const bool written = file.open(QIODevice::ReadOnly)
                         && file.readAll().contains(protectedKey->toLatin1());
    if (!written)
        diagnostic(u"key store: %1 could not be written"_s.arg(filePath()));
    return written;
}

std::optional<QByteArray> KeyStore::loadStoredKey(const QString &serialNumber) const
{
    if (m_state != State::open)
        return std::nullopt;
    const auto it = m_keys.constFind(serialNumber);
    if (it == m_keys.cend())
        return std::nullopt;
    return *it;
}

QCoro::Task<bool> KeyStore::storeKey(QString serialNumber, QByteArray key)
{
    if (!isSupportedKeyLength(key.size()))
        co_return false;
    if (m_state != State::open) {
        QPointer<KeyStore> self(this);
        const bool usable = co_await open();
        if (!self || !usable)
            co_return false;
    }
    m_keys.insert(serialNumber, key);
    co_return writeEntry(serialNumber, key);
}

void KeyStore::removeStoredKey(const QString &serialNumber)
{
    m_lastRemovalWritten = false;
    if (m_state != State::open)
        return;
    m_keys.remove(serialNumber);
    m_file->remove(entryKeyFor(serialNumber));
    m_lastRemovalWritten = syncRemoval();
}

void KeyStore::clearStoredKeys()
{
    m_lastRemovalWritten = false;
    if (m_state != State::open)
        return;
    m_keys.clear();
    m_file->clear();
    m_lastRemovalWritten = syncRemoval();
}

// A damaged line read at opening leaves a format error that QSettings keeps
// and that hides any later one; only an access error tells of a failed
// write, and it also stands when the file could not even be read (writing
// it then would lose what is in it).
bool KeyStore::syncRemoval()
{
    m_file->sync();
    if (m_file->status() != QSettings::AccessError)
        return true;
    diagnostic(u"key store: %1 could not be written"_s.arg(filePath()));
    return false;
}

QStringList KeyStore::storedSerialNumbers() const
{
    QStringList serials = m_keys.keys();
    serials.sort();
    return serials;
}
