#pragma once

// Runs a QtTest executable inside the private network lab (scripts/lab).
// Started outside a lab, the executable re-executes itself through the lab
// script with the fleets it was built for; the lab then runs it in its app
// namespace. Where no lab can be built (no root, no namespaces), it runs as
// it is and initTestCase() skips with the reason. The compile definitions
// come from kelvarion_add_lab_test() in LabTest.cmake.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace LabTest {

inline QString &unavailableReason()
{
    static QString reason;
    return reason;
}

inline bool insideLab()
{
    return !qEnvironmentVariableIsEmpty("KELVARION_LAB_DIR");
}

// Files the lab writes for each fleet: <fleet file name without extension>
// with ".trace" (the simulator's trace) and ".log" (its output).
inline QString labFile(const QString &name)
{
    return qEnvironmentVariable("KELVARION_LAB_DIR") + u'/' + name;
}

// The namespace of lab segment 1 or 2, where a test can run a second host
// beside the devices with "ip netns exec".
inline QString segmentNamespace(int segment)
{
    return qEnvironmentVariable("KELVARION_LAB_SEGMENT_NETNS")
        .split(u' ', Qt::SkipEmptyParts)
        .value(segment - 1);
}

// The process id of the simulator playing a fleet (the fleet file's name
// without extension); 0 when unknown.
inline qint64 simulatorPid(const QString &fleet)
{
    QFile file(labFile(fleet + QStringLiteral(".pid")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toLongLong();
}

// Gives the window's tests a configuration folder of their own and no
// session bus: the key store then protects its master key with a file in
// that folder, the same on every machine, instead of asking the desktop's
// secret service (or, with no session at all, GIO's D-Bus autolaunch, whose
// answer was seen to take longer than a scan's limit on a loaded machine).
inline void useOwnConfiguration(const QString &folder)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + QFile::encodeName(folder + QStringLiteral("/no-bus")));
}

inline void enterLab(char *argv[])
{
    if (insideLab())
        return;
    const std::string script = KELVARION_LAB_SCRIPT;
    std::string output;
    if (FILE *probe = ::popen(("'" + script + "' --probe 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, probe))
            output += buffer;
        const int status = ::pclose(probe);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            QString reason = QString::fromLocal8Bit(output).trimmed();
            reason.remove(QLatin1String("lab unavailable: "));
            unavailableReason() =
                reason.isEmpty() ? QStringLiteral("the lab script failed") : reason;
            return;
        }
    } else {
        unavailableReason() = QStringLiteral("cannot run ") + QString::fromStdString(script);
        return;
    }

    // The lab runs the command in another namespace: hand it this
    // executable's real path, not a relative one.
    char self[PATH_MAX] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        std::perror("readlink /proc/self/exe");
        std::exit(1);
    }
    std::vector<std::string> args = {script, "--sim", KELVARION_DEVICESIM};
    const QStringList fleets =
        QString::fromUtf8(KELVARION_LAB_FLEET_FILES).split(u'|', Qt::SkipEmptyParts);
    for (const QString &fleet : fleets) {
        args.push_back("--fleet");
        args.push_back(fleet.toStdString());
    }
    args.push_back("--");
    args.push_back(self);
    for (int i = 1; argv[i]; ++i)
        args.push_back(argv[i]);
    std::vector<char *> raw;
    for (auto &a : args)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(script.c_str(), raw.data());
    std::perror(("cannot start " + script).c_str());
    std::exit(1);
}

} // namespace LabTest

// In initTestCase(): skips the whole test when no lab could be built. CTest
// reports the test as skipped on the "Lab unavailable:" line.
#define KELVARION_SKIP_WITHOUT_LAB()                                                               \
    do {                                                                                           \
        if (!LabTest::insideLab())                                                                 \
            QSKIP(qPrintable(QStringLiteral("Lab unavailable: ") + LabTest::unavailableReason())); \
    } while (false)

#define KELVARION_LAB_TEST_MAIN(TestObject)                                                        \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        LabTest::enterLab(argv);                                                                   \
        QCoreApplication app(argc, argv);                                                          \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
