#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

// keys.ini, read and written in the ini form that earlier versions wrote
// through QSettings, so every file written so far reads with every entry and
// those versions still read ours. One entry per line under [General]; the
// serial number is the key, the value one text (a protected key) or a list
// of texts (the unprotected form).
//
// Differences from QSettings, on purpose: keys compare case-sensitively on
// every platform; a line is read on its own (a quote left open or a trailing
// backslash damages only its own line, where QSettings runs on into the
// next ones); and every write re-reads the file under a lock and writes the
// merged result atomically, so two programs writing at once keep each
// other's entries.
class KeyStoreFile
{
public:
    using Value = std::variant<QString, QStringList>;
    // By serial number, case kept.
    using Entries = QMap<QString, Value>;

    struct Contents
    {
        Entries entries;
        // One line per damaged or unknown line, naming at most a serial
        // number: a damaged line may hold a key in the clear.
        QStringList problems;
    };

    explicit KeyStoreFile(QString path);

    QString path() const { return m_path; }

    // An absent file holds no entries. Nothing (with problem) when the file
    // is there but cannot be read.
    std::optional<Contents> read(QString *problem) const;

    // Re-reads the file under the lock, lets change edit its entries and
    // writes the result in place of the file, owner-only. False, the file
    // unchanged, when the lock is not had in time, the file cannot be read
    // (writing would then lose what it holds) or the new one not written.
    bool update(const std::function<void(Entries &)> &change, QString *problem) const;

    static Contents parse(QByteArrayView text);
    static QByteArray serialize(const Entries &entries);

    // The key under which QSettings saw a serial number's entry, and back.
    // Earlier versions escaped '/', '\' (group separators to QSettings), '%'
    // (the escape) and the empty serial number before QSettings escaped the
    // result once more for the file; the file keeps that form.
    static QString entryKeyFor(const QString &serialNumber);
    static QString serialNumberFor(const QString &entryKey);

private:
    QString m_path;
};
