/*
 * Writes JSON objects to a file, one compact line each, stamped with the milliseconds since it was
 * opened; until open() succeeds, write() and flush() do nothing.
 */
#include "tracewriter.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

bool TraceWriter::open(const QString &path, QString *error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = path + u": "_s + m_file.errorString();
        return false;
    }
    m_clock.start();
    return true;
}

void TraceWriter::write(QJsonObject line)
{
    if (!m_file.isOpen())
        return;
    // Replaces a "time" member the caller may have put in.
    line.insert(u"time"_s, m_clock.elapsed());
    m_file.write(QJsonDocument(line).toJson(QJsonDocument::Compact));
    m_file.write("\n", 1);
}

void TraceWriter::flush()
{
    if (m_file.isOpen())
        m_file.flush();
}
