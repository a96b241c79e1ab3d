#pragma once

// labflooder, the hostile second host, started in segment 1's namespace and
// watching for the requests of the lab's client (198.18.0.1).

#include "labtest.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class Flooder
{
public:
    Flooder() = default;
    Flooder(const Flooder &) = delete;
    Flooder &operator=(const Flooder &) = delete;
    // One still at work when its test ends stops with it.
    ~Flooder()
    {
        if (isRunning()) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Returns once it watches the segment: a request sent before would pass
    // unseen. False, with the reason in error(), when it did not get there.
    bool start(const QStringList &arguments)
    {
        using namespace Qt::StringLiterals;
        const QString ready = m_folder.filePath(u"flooder.ready"_s);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(u"ip"_s, QStringList{u"netns"_s, u"exec"_s, LabTest::segmentNamespace(1),
                                             QStringLiteral(KELVARION_LABFLOODER),
                                             u"--interface"_s, u"seg"_s, u"--client"_s,
                                             u"198.18.0.1"_s, u"--ready-file"_s, ready}
                                     + arguments);
        if (!m_process.waitForStarted()) {
            m_error = m_process.errorString();
            return false;
        }
        if (!QTest::qWaitFor([&] { return QFile::exists(ready) || !isRunning(); }, 10000)
            || !QFile::exists(ready)) {
            m_error = u"the flooder never got ready: "_s
                      + QString::fromUtf8(m_process.readAllStandardError());
            return false;
        }
        return true;
    }

    QString error() const { return m_error; }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // Its line of figures, or the reason it failed.
    QString finish(bool &ok)
    {
        if (isRunning())
            m_process.waitForFinished(60000);
        const QString report = QString::fromUtf8(m_process.readAllStandardOutput()).trimmed();
        ok = m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        return ok ? report : report + QString::fromUtf8(m_process.readAllStandardError());
    }

    static long figure(const QString &report, const QString &name)
    {
        using namespace Qt::StringLiterals;
        const auto match = QRegularExpression(u"(\\d+) "_s + name).match(report);
        return match.hasMatch() ? match.captured(1).toLong() : -1;
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_error;
};
