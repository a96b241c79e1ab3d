#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QString>

// One JSON object per line, for tests and people to read back. Callers never
// hand it key bytes: lines carry lengths and names, not payloads.
class TraceWriter
{
public:
    bool open(const QString &path, QString *error);
    bool isOpen() const { return m_file.isOpen(); }

    // Adds "time" (milliseconds since the trace was opened) and writes the line.
    void write(QJsonObject line);
    // Lines are flushed per handled datagram, so a reader sees them at once
    // and a killed simulator loses nothing.
    void flush();

private:
    QFile m_file;
    QElapsedTimer m_clock;
};
