#pragma once

#include "udpdevice.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QJsonDocument;

void printOut(const QString &text);
void printErr(const QString &line);

// A text from a device as a terminal may show it: control characters (and
// the invisible ones that reorder text) written as escapes, so a device
// cannot move the cursor, recolour the screen or hide a line.
QString displayText(const QString &text);

// Columns padded to their widest cell as a terminal shows it (displayWidth);
// device texts go through displayText.
QString table(const QStringList &header, const QList<QStringList> &rows);

QString deviceInfoText(const UdpDevice &device);
QJsonObject deviceInfoJson(const UdpDevice &device);
QString parametersTable(const UdpDevice &device);
QJsonObject parametersJson(const UdpDevice &device);

// Keys and secrets are one short line; a first line longer than this is
// not one (or is /dev/zero), and is refused rather than read on.
inline constexpr qsizetype kMaxKeyLineBytes = 4096;

// One line read from a file or the terminal, within kMaxKeyLineBytes.
struct LineRead
{
    std::optional<QString> line; // without its line break
    QString systemError;         // why the file could not be read
    bool tooLong = false;
};

// The first line of a small text file: a key or a secret.
LineRead readFirstLine(const QString &path);

// Asks on the terminal without echo; nothing when there is no terminal or
// the input ends. The terminal gets its settings back however the prompt
// ends: an answer, the end of input, or a signal (Ctrl+C, SIGTERM, SIGHUP,
// SIGQUIT), which then ends the program as it would have without the
// prompt. Ctrl+Z shows the echo while the program is stopped.
LineRead readHiddenLine(const QString &question);

// Whether a text can be a key typed as text: the same rule for the key a
// device has and for a new one. Any characters but control characters: a
// tab or a stray carriage return is a file's accident, not part of a key.
bool isUsableKeyText(const QString &text);

// A JSON document as printed: compact or indented, with the invisible
// characters that reorder text (which JSON itself leaves as they are)
// written as JSON character escapes, so the data stays the same and the terminal
// shows it as it is.
QString jsonText(const QJsonDocument &document, bool indented);

// A diagnostic line as the terminal may show it: the one escaping as
// everywhere, so a device's text in a --verbose line steers nothing.
QString diagnosticLine(const QString &message);

// Columns a text takes on a terminal: East Asian wide characters take two,
// combining marks none.
qsizetype displayWidth(const QString &text);
