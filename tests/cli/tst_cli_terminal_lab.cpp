// kelvarion-cli at its key prompt on a real terminal (a pseudo-terminal the
// test holds): the echo is off while the key is typed and on again however
// the prompt ends, by an answer, the end of input or a signal.
#include "labtest.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <pty.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

extern char **environ;

namespace {
// Guards against a hang, not timings the tool must meet.
constexpr int kPromptWaitMs = 60000;
constexpr int kExitWaitMs = 30000;

// One run of the tool with a pseudo-terminal as its controlling terminal
// and all three standard streams. The test keeps the terminal's own side
// open as well, so its settings can be read after the tool is gone.
class TerminalRun
{
public:
    TerminalRun(const QStringList &args, const QString &configHome)
    {
        if (::openpty(&m_master, &m_terminal, nullptr, nullptr, nullptr) != 0)
            return;
        // Everything the child needs is made before the fork: after it,
        // only calls that are safe in a copy of a threaded process.
        std::vector<std::string> argStrings{KELVARION_CLI};
        for (const QString &arg : args)
            argStrings.push_back(arg.toStdString());
        // No key from the environment, English texts, a key store of its own.
        const auto replaced = [](const std::string &entry) {
            for (const char *name : {"KELVARION_KEY=", "KELVARION_HEX_KEY=", "LANG=", "LC_ALL=",
                                     "LANGUAGE=", "LC_MESSAGES=", "XDG_CONFIG_HOME="}) {
                if (entry.rfind(name, 0) == 0)
                    return true;
            }
            return false;
        };
        std::vector<std::string> envStrings;
        for (char **e = environ; *e; ++e) {
            if (!replaced(*e))
                envStrings.emplace_back(*e);
        }
        envStrings.push_back("LANG=C.UTF-8");
        envStrings.push_back("XDG_CONFIG_HOME=" + configHome.toStdString());
        std::vector<char *> argv;
        for (auto &s : argStrings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (auto &s : envStrings)
            envp.push_back(s.data());
        envp.push_back(nullptr);

        m_pid = ::fork();
        if (m_pid == 0) {
            ::setsid();
            ::ioctl(m_terminal, TIOCSCTTY, 0);
            for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                ::dup2(m_terminal, fd);
            ::close(m_master);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }

    ~TerminalRun()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (int fd : {m_master, m_terminal}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    const QByteArray &output() const { return m_output; }

    // Reads what the tool wrote until `text` is among it.
    bool waitFor(const QByteArray &text, int limitMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_output.contains(text)) {
            if (timer.hasExpired(limitMs) || !readSome(int(limitMs - timer.elapsed())))
                return false;
        }
        return true;
    }

    void type(const QByteArray &bytes)
    {
        [[maybe_unused]] const auto written = ::write(m_master, bytes.constData(), size_t(bytes.size()));
    }

    // The end of the run; its wait status, or nothing when it did not end.
    std::optional<int> finish(int limitMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_status && !timer.hasExpired(limitMs)) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = status;
            else
                readSome(50);
        }
        while (readSome(0)) {
        }
        return m_status;
    }

    bool echoing() const
    {
        termios settings{};
        return ::tcgetattr(m_terminal, &settings) == 0 && (settings.c_lflag & ECHO);
    }

private:
    bool readSome(int limitMs)
    {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, qMax(0, limitMs)) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_output.append(buffer, n);
        return true;
    }

    int m_master = -1;
    int m_terminal = -1;
    pid_t m_pid = -1;
    QByteArray m_output;
    std::optional<int> m_status;
};

enum class Ending { signal, exitCode };
} // namespace

Q_DECLARE_METATYPE(Ending)

class TestCliTerminalLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void promptGivesTheTerminalBack_data();
    void promptGivesTheTerminalBack();

private:
    QTemporaryDir m_dir;
};

void TestCliTerminalLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_dir.isValid());
}

void TestCliTerminalLab::promptGivesTheTerminalBack_data()
{
    QTest::addColumn<QByteArray>("typed"); // empty: a signal is sent instead
    QTest::addColumn<int>("signal");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("expected"); // the signal that ended it, or its exit code

    QTest::newRow("Ctrl+C") << QByteArray("\x03") << 0 << Ending::signal << int(SIGINT);
    QTest::newRow("SIGTERM") << QByteArray() << int(SIGTERM) << Ending::signal << int(SIGTERM);
    QTest::newRow("the terminal hung up") << QByteArray() << int(SIGHUP) << Ending::signal << int(SIGHUP);
    QTest::newRow("end of input") << QByteArray("\x04") << 0 << Ending::exitCode << 4;
    QTest::newRow("the key") << QByteArray("prompt secret\n") << 0 << Ending::exitCode << 0;
}

void TestCliTerminalLab::promptGivesTheTerminalBack()
{
    QFETCH(QByteArray, typed);
    QFETCH(int, signal);
    QFETCH(Ending, ending);
    QFETCH(int, expected);

    TerminalRun run({u"params"_s, u"PROMPT-000803"_s}, m_dir.filePath(u"config"_s));
    QVERIFY(run.started());
    QVERIFY2(run.waitFor("Security key for Orvu-Hub3 PROMPT-000803: ", kPromptWaitMs),
             run.output().constData());
    QVERIFY2(!run.echoing(), "the key would be shown as it is typed");

    if (signal)
        ::kill(run.pid(), signal);
    else
        run.type(typed);
    const std::optional<int> status = run.finish(kExitWaitMs);
    QVERIFY2(status, run.output().constData());
    if (ending == Ending::signal) {
        QVERIFY2(WIFSIGNALED(*status), run.output().constData());
        QCOMPARE(WTERMSIG(*status), expected);
    } else {
        QVERIFY2(WIFEXITED(*status), run.output().constData());
        QCOMPARE(WEXITSTATUS(*status), expected);
    }
    QVERIFY2(run.echoing(), run.output().constData());
    // The key typed never came back on the screen.
    QVERIFY(!run.output().contains("prompt secret"));
}

KELVARION_LAB_TEST_MAIN(TestCliTerminalLab)
#include "tst_cli_terminal_lab.moc"
