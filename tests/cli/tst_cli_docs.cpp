// The manual page and the bash completion that the build makes from the
// tool's own help texts.
#include "processrun.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks two files whose paths the build passes in as macros, the manual page and the completion
// script, by giving them to the programs that use them: man renders the page, and bash runs the
// completion function as if a user had pressed Tab. The output is then searched for expected texts
// or words. kelvarion-cli itself is not started, and no device is needed. m_dir is filled once in
// initTestCase() and serves the rows that complete file names.
class TestCliDocs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void manPageRenders();
    void completionOffers_data();
    void completionOffers();

private:
    QTemporaryDir m_dir; // a file for the completion to offer
};

void TestCliDocs::initTestCase()
{
    // The completion can offer only files that exist, so both are created before any row runs.
    // Opening them for writing is enough to create them; they stay empty, as their names are all
    // that counts.
    QVERIFY(m_dir.isValid());
    QFile secret(m_dir.filePath(u"wlan-secret.txt"_s));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    QFile metrics(m_dir.filePath(u"kelvarion.prom"_s));
    QVERIFY(metrics.open(QIODevice::WriteOnly));
}

void TestCliDocs::manPageRenders()
{
    if (QStandardPaths::findExecutable(u"man"_s).isEmpty())
        QSKIP("man is not installed");
    QProcess man;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Fixes the line width, so that the terminal or environment of the machine does not decide
    // where lines break. A narrower page could split one of the longer texts expected below.
    env.insert(u"MANWIDTH"_s, u"100"_s);
    man.setProcessEnvironment(env);
    // -P cat replaces the pager, which might wait for a key, and -l makes man read the given path
    // as a file instead of looking for a page of that name.
    man.start(u"man"_s, {u"-P"_s, u"cat"_s, u"-l"_s, QStringLiteral(KELVARION_CLI_MAN_PAGE)});
    const ProcessRun run = finishRun(man, 30000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Formatting faults can be reported as warnings while man still exits with 0, so the exit code
    // alone does not reveal them.
    QVERIFY2(!run.err.contains(u"warning"_s), qPrintable(run.err));
    for (const QString &expected :
         {u"kelvarion-cli - Find and look after"_s, u"EXIT STATUS"_s, u"firmware"_s,
          u"--secret-file"_s, u"Usage: kelvarion-cli keys forget [OPTIONS] SERIAL"_s,
          u"Usage: kelvarion-cli network [OPTIONS] SERIAL"_s, u"FILES"_s, u"settings.ini"_s,
          u"keys.ini"_s, u"master.key"_s, u"%APPDATA%\\Kelvarion\\"_s, u"ENVIRONMENT"_s,
          u"KELVARION_HEX_KEY"_s, u"nothing was changed"_s, u"PLAN FILES"_s,
          u"serial;ip;mask;gateway;dns-name"_s, u"WATCH OUTPUT"_s,
          u"2024-05-01T12:00:03+02:00 appeared HUB3-000101"_s, u"--metrics"_s, u"METRICS"_s,
          u"kelvarion_device_up{serial=\"SENSOR-000404\"} 0"_s, u"BACKUP FILES"_s,
          u"\"secret\": true"_s, u"CHANGE LOG"_s, u"changes.log.1"_s, u"EXAMPLES"_s})
        QVERIFY2(run.out.contains(expected), qPrintable(expected + u"\n"_s + run.out));
}

// The two columns split a command line at the cursor: line holds the finished words after the
// program name, and current holds the word being completed, which may be empty.
void TestCliDocs::completionOffers_data()
{
    QTest::addColumn<QString>("line"); // the words before the one completed
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("subcommands") << QString() << QString()
                                 << QStringList{u"scan"_s, u"info"_s, u"network"_s, u"params"_s, u"change-key"_s,
                                                u"restart"_s, u"factory-reset"_s, u"firmware"_s, u"apply"_s,
                                                u"backup"_s, u"restore"_s, u"history"_s, u"keys"_s};
    QTest::newRow("options of restore") << u"restore HUB3-000101 hub3.json"_s << u"--d"_s
                                        << QStringList{u"--dry-run"_s};
    QTest::newRow("options of history") << u"history"_s << u"--s"_s << QStringList{u"--since"_s};
    QTest::newRow("options of scan") << u"scan"_s << u"--t"_s << QStringList{u"--timeout"_s};
    QTest::newRow("the metrics option") << u"scan --watch"_s << u"--me"_s << QStringList{u"--metrics"_s};
    QTest::newRow("common options after a command") << u"params HUB3-000101"_s << u"--ver"_s
                                                    << QStringList{u"--verbose"_s};
    QTest::newRow("keys subcommands") << u"keys"_s << QString() << QStringList{u"list"_s, u"forget"_s, u"clear"_s};
    QTest::newRow("a switch's values") << u"network HUB3-000101 --dhcp"_s << QString()
                                       << QStringList{u"on"_s, u"off"_s};
    // Bash normally breaks words at =, so --encryption=o reaches a completion function as three
    // words: --encryption, = and o. The row passes them in that form.
    QTest::newRow("a switch's values after =") << u"network HUB3-000101 --encryption ="_s << u"o"_s
                                               << QStringList{u"on"_s, u"off"_s};
    const QString dir = m_dir.path();
    // Here 6= and the path are one word, so the offer has to repeat the 6= in front of the file
    // name. In the row with = set apart, the path is a word of its own and is offered without it.
    QTest::newRow("the file of a secret") << u"params HUB3-000101 --secret-file"_s << u"6="_s + dir + u"/wlan"_s
                                          << QStringList{u"6="_s + dir + u"/wlan-secret.txt"_s};
    QTest::newRow("the file of a restored secret") << u"restore HUB3-000101 hub3.json --secret-file"_s
                                                   << u"6="_s + dir + u"/wlan"_s
                                                   << QStringList{u"6="_s + dir + u"/wlan-secret.txt"_s};
    QTest::newRow("the file of a secret after =") << u"params HUB3-000101 --secret-file 6 ="_s << dir + u"/wlan"_s
                                                  << QStringList{dir + u"/wlan-secret.txt"_s};
    QTest::newRow("the metrics file") << u"scan --watch --metrics"_s << dir + u"/kel"_s
                                      << QStringList{dir + u"/kelvarion.prom"_s};
}

void TestCliDocs::completionOffers()
{
#ifdef Q_OS_WIN
    QSKIP("bash completion is for the Linux package; Windows has no bash to run it");
#endif
    QFETCH(QString, line);
    QFETCH(QString, current);
    QFETCH(QStringList, expected);
    // Sets by hand the variables that bash fills when Tab is pressed, calls the function and
    // prints its offers one per line. %2 is unquoted so that it splits into words; '%3' is quoted
    // so that an empty word still counts. For "history" and "--s" the array has three words, and
    // COMP_CWORD is 2, the index of the last.
    const QString script =
        u"source '%1'; COMP_WORDS=(kelvarion-cli %2 '%3'); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
        "_kelvarion_cli; printf '%s\\n' \"${COMPREPLY[@]}\""_s.arg(QStringLiteral(KELVARION_CLI_COMPLETION),
                                                               line, current);
    QProcess bash;
    bash.start(u"bash"_s, {u"-c"_s, script});
    const ProcessRun run = finishRun(bash, 30000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // With no offers, printf still prints one empty line, which SkipEmptyParts drops.
    const QStringList offered = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Further offers are allowed; a row fails only if one of its expected words is missing.
    for (const QString &word : expected)
        QVERIFY2(offered.contains(word), qPrintable(offered.join(u' ')));
}

QTEST_GUILESS_MAIN(TestCliDocs)
#include "tst_cli_docs.moc"
