#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QCommandLineOption;

// The simulator's manual page, kelvarion-devicesim(1): its OPTIONS come from
// the same option definitions as --help, so the two cannot drift apart; the
// rest says what a reader of the page needs beside them.
QByteArray simulatorManPage(const QString &description, const QList<QCommandLineOption> &options,
                            const QString &version);
