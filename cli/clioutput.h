#pragma once

#include "udpdevice.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

void printOut(const QString &text);
void printErr(const QString &line);

// Columns padded to their widest cell.
QString table(const QStringList &header, const QList<QStringList> &rows);

QString deviceInfoText(const UdpDevice &device);
QJsonObject deviceInfoJson(const UdpDevice &device);
QString parametersTable(const UdpDevice &device);
QJsonObject parametersJson(const UdpDevice &device);

// First line of a text file, without its line break.
std::optional<QString> firstLine(const QString &path);

// Whether a text can be a new key: the characters a key field accepts.
bool isValidKeyText(const QString &text);

// Upload progress on standard error: a bar on a terminal, one line per value
// otherwise, so logs stay readable.
class ProgressPrinter
{
public:
    ProgressPrinter();
    void show(int percent);
    void finish();

private:
    bool m_terminal;
    bool m_shown = false;
};
