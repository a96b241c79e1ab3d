#pragma once

#include <QProcess>
#include <QString>

// What a finished child process left behind. exitCode is -1 when it crashed
// or had to be killed, so a hang or a crash never passes for an exit code.
struct ProcessRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits for a started process; one that overruns the limit is killed.
inline ProcessRun finishRun(QProcess &process, int limitMs)
{
    ProcessRun run;
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
