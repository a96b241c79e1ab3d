#pragma once

// Looks for key material in whatever a run left behind: its output, traces
// and files. A key counts as leaked when its bytes appear as they are, or as
// hexadecimal digits in either letter case.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace KeyLeaks {

struct Secret
{
    QString name;    // says which key, never the key itself
    QByteArray key;  // the key bytes
    QByteArray text; // the text it was made from, if any: as telling as the key
};

// How each secret shows up in data; empty when it does not.
inline QStringList findIn(const QByteArray &data, const QList<Secret> &secrets)
{
    QStringList found;
    for (const Secret &secret : secrets) {
        if (!secret.key.isEmpty()) {
            const QByteArray hex = secret.key.toHex();
            if (data.contains(secret.key))
                found << secret.name + QStringLiteral(" as raw bytes");
            if (data.contains(hex) || data.contains(hex.toUpper()))
                found << secret.name + QStringLiteral(" as hexadecimal digits");
        }
        if (!secret.text.isEmpty() && data.contains(secret.text))
            found << secret.name + QStringLiteral(" as the text it was made from");
    }
    return found;
}

// As findIn, for a file; a file that cannot be read is reported, since an
// unread file proves nothing.
inline QStringList findInFile(const QString &path, const QList<Secret> &secrets)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {path + QStringLiteral(": cannot be read: ") + file.errorString()};
    QStringList found = findIn(file.readAll(), secrets);
    for (QString &line : found)
        line.prepend(path + QStringLiteral(": "));
    return found;
}

} // namespace KeyLeaks
