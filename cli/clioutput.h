#pragma once

#include "udpdevice.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

void printOut(const QString &text);
void printErr(const QString &line);

// A text from a device as a terminal may show it: control characters (and
// the invisible ones that reorder text) written as escapes, so a device
// cannot move the cursor, recolour the screen or hide a line.
QString displayText(const QString &text);

// Columns padded to their widest cell; device texts go through displayText.
QString table(const QStringList &header, const QList<QStringList> &rows);

QString deviceInfoText(const UdpDevice &device);
QJsonObject deviceInfoJson(const UdpDevice &device);
QString parametersTable(const UdpDevice &device);
QJsonObject parametersJson(const UdpDevice &device);

// First line of a text file, without its line break.
std::optional<QString> firstLine(const QString &path);

// Asks on the terminal without echo; nothing when there is no terminal or
// the input ends. The terminal gets its settings back however the prompt
// ends: an answer, the end of input, or a signal (Ctrl+C, SIGTERM, SIGHUP,
// SIGQUIT), which then ends the program as it would have without the
// prompt. Ctrl+Z shows the echo while the program is stopped.
std::optional<QString> readHiddenLine(const QString &question);

// Whether a text can be a new key: the characters a key field accepts.
bool isValidKeyText(const QString &text);
