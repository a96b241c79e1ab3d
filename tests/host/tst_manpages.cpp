// The manual pages of the window (written) and the simulator (made from its
// option definitions): each renders without a warning, and the simulator's
// names every option its --help does.
#include "processrun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The page as man shows it, and what man and groff complained about.
ProcessRun render(const QString &page)
{
    // LC_ALL outranks LANG and the other LC_ variables, so page and messages come out the same
    // whatever locale the caller has; the rest of the environment is inherited, so that man is
    // still found on PATH.
    QProcess man;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Wide enough that no option name is hyphenated across lines.
    env.insert(u"MANWIDTH"_s, u"200"_s);
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    man.setProcessEnvironment(env);
    // cat in place of the pager lets man write straight to its output without waiting for a key.
    // -l takes page as a file path instead of a name to look up, and --warnings puts groff's
    // complaints on the error output that rendersCleanly() checks.
    man.start(u"man"_s, {u"--warnings"_s, u"-E"_s, u"UTF-8"_s, u"-P"_s, u"cat"_s, u"-l"_s, page});
    return finishRun(man, 30000);
}
} // namespace

class TestManPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void rendersCleanly_data();
    void rendersCleanly();
    void simulatorPageNamesEveryOption();
};

// Qt Test calls this before each data row, and a skip here keeps the test body from running.
void TestManPages::init()
{
    if (QStandardPaths::findExecutable(u"man"_s).isEmpty())
        QSKIP("man is not installed");
}

void TestManPages::rendersCleanly_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("kelvarion") << QStringLiteral(KELVARION_WINDOW_MAN_PAGE)
                               << QStringList{u"kelvarion - find a maker's network gateways"_s,
                                              u"settings.ini"_s, u"keys.ini"_s, u"QT_SCALE_FACTOR"_s,
                                              u"kelvarion-cli(1)"_s};
    QTest::newRow("kelvarion-devicesim")
        << QStringLiteral(KELVARION_SIM_MAN_PAGE)
        << QStringList{u"kelvarion-devicesim - Plays the gateways of a fleet file over UDP"_s,
                       u"--fleet file"_s, u"198.18.0.0/15"_s, u"EXIT STATUS"_s,
                       u"kelvarion-cli(1)"_s};
}

void TestManPages::rendersCleanly()
{
    QFETCH(QString, page);
    QFETCH(QStringList, expected);
    const ProcessRun run = render(page);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // man can exit with 0 and still have printed warnings, so the exit code alone does not show a
    // clean page.
    QVERIFY2(run.err.trimmed().isEmpty(), qPrintable(run.err));
    for (const QString &text : expected)
        QVERIFY2(run.out.contains(text), qPrintable(text + u"\n"_s + run.out));
}

void TestManPages::simulatorPageNamesEveryOption()
{
    QProcess sim;
    sim.start(QStringLiteral(KELVARION_DEVICESIM), {u"--help"_s});
    const ProcessRun help = finishRun(sim, 30000);
    QCOMPARE(help.exitCode, 0);
    QStringList options;
    // The lookbehind refuses dashes that follow a word character or another dash, so "a--b" gives
    // nothing, while "--fleet=file" gives "--fleet".
    static const QRegularExpression optionName(u"(?<![\\w-])--[a-z][a-z-]+"_s);
    for (const auto &match : optionName.globalMatch(help.out))
        options << match.captured();
    // Without a lower bound, a help text that yielded no options would let the loop below pass
    // without comparing anything.
    QVERIFY2(options.size() >= 6, qPrintable(help.out));

    const ProcessRun page = render(QStringLiteral(KELVARION_SIM_MAN_PAGE));
    QVERIFY2(page.exitCode == 0, qPrintable(page.err));
    for (const QString &option : options)
        QVERIFY2(page.out.contains(option), qPrintable(option + u" is not on the page"_s));
    // This also keeps the option out of --help: if it were listed there, the loop above would
    // demand it on the page.
    QVERIFY2(!page.out.contains(u"--write-man-page"_s), "the build's own option is on the page");
}

QTEST_GUILESS_MAIN(TestManPages)
#include "tst_manpages.moc"
