#pragma once

// Helpers shared by the transport tests that run inside the lab.

#include "devicestream.h"
#include "storedkeys.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <memory>

// An in-memory key store: enough for the transport, which only reads keys
// and drops the ones proven wrong.
class MemoryKeys : public StoredKeys
{
public:
    std::optional<QByteArray> loadStoredKey(const QString &serial) const override
    {
        const auto it = entries.constFind(serial);
        return it == entries.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
    }
    void removeStoredKey(const QString &serial) override
    {
        entries.remove(serial);
        removed << serial;
    }

    QCoro::Task<bool> storeKey(QString serial, QByteArray key) override
    {
        entries.insert(serial, key);
        co_return true;
    }

    QMap<QString, QByteArray> entries;
    QStringList removed;
};

// Collects the plain diagnostic lines while it lives.
class DiagnosticLines
{
public:
    DiagnosticLines() { s_current = this; s_previous = qInstallMessageHandler(&DiagnosticLines::handle); }
    ~DiagnosticLines()
    {
        qInstallMessageHandler(s_previous);
        s_current = nullptr;
    }
    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current && context.category && qstrcmp(context.category, "kelvarion") == 0)
            s_current->lines << message;
        else if (s_previous)
            s_previous(type, context, message);
    }
    static inline DiagnosticLines *s_current = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

// The simulator's trace lines so far, optionally only those for one device.
inline QList<QJsonObject> traceLines(const QString &traceFile, const QString &device = {})
{
    QList<QJsonObject> lines;
    QFile file(traceFile);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        if (device.isEmpty() || line.value(QStringLiteral("device")).toString() == device)
            lines << line;
    }
    return lines;
}

inline DevicePtr findDevice(const DeviceList &devices, const QString &serial)
{
    for (const auto &d : devices) {
        if (d->serialNumber == serial)
            return d;
    }
    return nullptr;
}
