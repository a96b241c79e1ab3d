#pragma once

// Runs kelvarion-cli inside the lab with a configuration folder of its own,
// no key in the environment and no terminal, and keeps every output so a
// test can search them all afterwards.
#include "labtest.h"
#include "processrun.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class CliLab
{
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return file.fileName();
    }

    ProcessRun run(const QStringList &args, const QMap<QString, QString> &env = {})
    {
        QProcess process;
        start(process, args, env);
        return finish(process);
    }

    // Starts the tool as run() does, for a test that acts on it while it
    // runs; finish() then waits for it.
    void start(QProcess &process, const QStringList &args, const QMap<QString, QString> &env = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           m_dir.filePath(QStringLiteral("config")));
        environment.remove(QStringLiteral("KELVARION_KEY"));
        environment.remove(QStringLiteral("KELVARION_HEX_KEY"));
        // English texts: the tool follows the system's language.
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            environment.remove(QString::fromLatin1(name));
        for (auto it = env.begin(); it != env.end(); ++it)
            environment.insert(it.key(), it.value());
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(KELVARION_CLI), args);
    }

    ProcessRun finish(QProcess &process)
    {
        const ProcessRun run = finishRun(process, 90000);
        m_outputs << run.out << run.err;
        return run;
    }

    const QStringList &outputs() const { return m_outputs; }

    // The simulator's trace lines of requests a device received, as objects.
    static QList<QJsonObject> received(const QString &fleet, const QString &serial)
    {
        QList<QJsonObject> lines;
        QFile file(LabTest::labFile(fleet + QStringLiteral(".trace")));
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        while (!file.atEnd()) {
            const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
            if (line.value(QStringLiteral("dir")).toString() == QStringLiteral("in") &&
                line.value(QStringLiteral("device")).toString() == serial)
                lines << line;
        }
        return lines;
    }

    // How many of those lines carry the opcode, plainly or inside an envelope.
    static qsizetype countOpcode(const QList<QJsonObject> &lines, const QString &opcode)
    {
        qsizetype n = 0;
        for (const QJsonObject &line : lines)
            n += line.value(QStringLiteral("opcode")).toString() == opcode ||
                 line.value(QStringLiteral("innerOpcode")).toString() == opcode;
        return n;
    }

private:
    QTemporaryDir m_dir;
    QStringList m_outputs;
};
