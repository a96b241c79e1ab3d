// kelvarion-cli params and change-key end to end: encrypted values never on
// the command line nor in any output, refusals that send nothing, lengths in
// the bytes the device counts, and key changes that say what became of the
// key store.
#include "clilab.h"

#include <QDir>
#include <QLockFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Drives the params, change-key, info and network commands through one shared CliLab and checks
// exit codes, messages and the requests the simulated devices received. Where a command must send
// no write, the count of write requests is taken before and after the run. The slots depend on
// their declared order: keyChangeReportsTheKeyStore() gives KEY-000710 the key that emptyNewKey()
// then uses as the old one, and the final slot searches the output gathered until then.
const QString kFleet = u"cli-lab"_s;
// Values that must never show up in any output.
const QString kTypedSecret = u"hunter-two-9"_s;
// Eleven bytes, so it fits the twelve-byte limit of the parameter it is written to.
const QString kFileSecret = u"s3cret-file"_s;

// Counts the requests with this opcode among those the device received. The number covers earlier
// tests too, so callers compare it with a previous count or know what came before.
qsizetype writes(const QString &serial, const QString &opcode)
{
    return CliLab::countOpcode(CliLab::received(kFleet, serial), opcode);
}
} // namespace

class TestCliParamsLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refusals_data();
    void refusals();
    void secretFromAFile();
    void keyChangeReportsTheKeyStore();
    void keyChangeTheStoreCannotFollow();
    void emptyNewKey();
    void protectedReads_data();
    void protectedReads();
    void noSecretInAnyOutput();

private:
    // One lab for all slots: files, key store and collected output carry over between them.
    CliLab m_lab;
    // The path of the key file, not the key, ready to follow --key-file.
    QString m_paramKey;
};

void TestCliParamsLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_lab.isValid());
    m_paramKey = m_lab.writeFile(u"param.key"_s, "param secret\n");
    m_lab.writeFile(u"secret.txt"_s, kFileSecret.toUtf8() + '\n');
    // Seven characters, fourteen bytes: over a limit of twelve.
    m_lab.writeFile(u"long-secret.txt"_s, "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\n");
}

// Parameter 1 of PARAM-000703 is plain text of at most 8 bytes, parameter 2 is encrypted with at
// most 12. Exit code 2 marks a command refused as given; the last two rows end with 1, because
// there the device's own encryption setting forbids the change.
void TestCliParamsLab::refusals_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");

    QTest::newRow("encrypted value on the command line")
        << u"PARAM-000703"_s << QStringList{u"--set"_s, u"2="_s + kTypedSecret} << 2 << u"--secret-file 2=FILE"_s;
    // The whole argument is the secret here, so an error message that quoted it would be caught by
    // the last slot.
    QTest::newRow("a value without its id")
        << u"PARAM-000703"_s << QStringList{u"--set"_s, kTypedSecret} << 2 << u"expected ID=VALUE"_s;
    QTest::newRow("encrypted value longer in UTF-8 than its limit")
        << u"PARAM-000703"_s << QStringList{u"--secret-file"_s, u"2="_s + m_lab.path(u"long-secret.txt"_s)} << 2
        << u"at most 12 bytes"_s;
    // Four umlauts of two bytes each and one "a" make 9 bytes in only 5 characters, so counting
    // characters would let it pass the limit of 8.
    QTest::newRow("text longer in UTF-8 than its limit")
        << u"PARAM-000703"_s << QStringList{u"--set"_s, u"1=\u00e4\u00e4\u00e4\u00e4a"_s} << 2 << u"at most 8 bytes"_s;
    QTest::newRow("no terminal to ask on")
        << u"PARAM-000703"_s << QStringList{u"--secret"_s, u"2"_s} << 2 << u"no terminal"_s;
    QTest::newRow("secret file missing")
        << u"PARAM-000703"_s << QStringList{u"--secret-file"_s, u"2=/nonexistent/secret"_s} << 2 << u"cannot read"_s;
    // An empty value for an encrypted parameter is refused just like a real one when the device
    // has encryption off.
    QTest::newRow("encryption off: empty value")
        << u"PLAIN-000704"_s << QStringList{u"--send-empty"_s, u"2"_s} << 1
        << u"Changes only possible with network encryption enabled"_s;
    QTest::newRow("encryption off: value from a file")
        << u"PLAIN-000704"_s << QStringList{u"--secret-file"_s, u"2="_s + m_lab.path(u"secret.txt"_s)} << 1
        << u"Changes only possible with network encryption enabled"_s;
}

void TestCliParamsLab::refusals()
{
    QFETCH(QString, serial);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    // Taken before the run, because the count never starts afresh for the rows that share a
    // device.
    const qsizetype before = writes(serial, u"setDeviceSpecificConfig"_s);
    const ProcessRun run =
        m_lab.run(QStringList{u"params"_s, serial, u"--key-file"_s, m_paramKey} + options);
    QVERIFY2(run.exitCode == exitCode, qPrintable(u"exit %1\n%2%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    // A refusal belongs on standard error, so standard output is not searched.
    QVERIFY2(run.err.contains(expected), qPrintable(run.err));
    // The exit code alone would not show that nothing was sent; an unchanged count does.
    QCOMPARE(writes(serial, u"setDeviceSpecificConfig"_s), before);
}

void TestCliParamsLab::secretFromAFile()
{
    const ProcessRun run = m_lab.run({u"params"_s, u"PARAM-000703"_s, u"--key-file"_s, m_paramKey,
                                      u"--secret-file"_s, u"2="_s + m_lab.path(u"secret.txt"_s)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY(run.out.contains(u"Device specific settings were successfully updated."_s));
    // The common options are taken after the subcommand's own as well.
    const ProcessRun read = m_lab.run({u"params"_s, u"PARAM-000703"_s, u"--json"_s, u"--key-file"_s, m_paramKey});
    QCOMPARE(read.exitCode, 0);
}

void TestCliParamsLab::keyChangeReportsTheKeyStore()
{
    // A key store that cannot be created: its folder's name is taken by a file.
    QDir().mkpath(m_lab.path(u"broken"_s));
    // A plain file where the tool needs its folder, so the store can be neither created nor
    // written.
    m_lab.writeFile(u"broken/kelvarion"_s, "not a folder");
    const QString oldKey = m_lab.writeFile(u"old.key"_s, "key secret\n");
    const QString newKey = m_lab.writeFile(u"new.key"_s, "key-secret-two\n");
    // The configuration folder is replaced for this run only, so the shared store stays empty for
    // keyChangeTheStoreCannotFollow().
    const ProcessRun run = m_lab.run({u"change-key"_s, u"KEY-000710"_s, u"--new-key-file"_s, newKey,
                                      u"--key-file"_s, oldKey, u"--save-key"_s},
                                     {{u"XDG_CONFIG_HOME"_s, m_lab.path(u"broken"_s)}});
    // The run fails although the device accepted the key, because the user asked to save it and
    // that part did not work. Both halves must be reported, the success on standard output and the
    // failure on standard error.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(u"KEY-000710: Security key was successfully updated."_s), qPrintable(run.out));
    QVERIFY2(run.err.contains(u"could not be saved"_s), qPrintable(run.err));
}

// The store held the old key and cannot take the new one (another program
// holds its lock throughout): the change is done, but the run warns and fails.
void TestCliParamsLab::keyChangeTheStoreCannotFollow()
{
    const QString serial = u"KEY-000711"_s;
    const QString oldKey = m_lab.writeFile(u"stored.key"_s, "stored secret\n");
    const QString newKey = m_lab.writeFile(u"stored-new.key"_s, "stored-secret-two\n");
    // Any command that takes a key can fill the store; a name change does it here without touching
    // the key.
    const ProcessRun saved = m_lab.run({u"network"_s, serial, u"--dns-name"_s, u"key-711"_s,
                                        u"--key-file"_s, oldKey, u"--save-key"_s});
    QVERIFY2(saved.exitCode == 0, qPrintable(saved.out + saved.err));
    // An exact match, so no earlier slot may have left a key in the shared store.
    QCOMPARE(m_lab.run({u"keys"_s, u"list"_s}).out, serial + u'\n');

    // The path must be the lock file the tool itself uses, otherwise its write would go through
    // and the warning would not appear.
    QLockFile lock(m_lab.path(u"config/kelvarion/keys.ini.lock"_s));
    // A timeout of 0 means no waiting: the test fails at once if something else holds the lock.
    QVERIFY(lock.tryLock(0));
    // No key file is given and prompting is off, so the old key can only come from the store.
    // Reading it must work while the lock is held.
    const ProcessRun run =
        m_lab.run({u"change-key"_s, serial, u"--new-key-file"_s, newKey, u"--no-prompt"_s});
    lock.unlock();
    QVERIFY2(run.exitCode == 1, qPrintable(u"exit %1\n%2%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    QVERIFY2(run.out.contains(serial + u": Security key was successfully updated."_s), qPrintable(run.out));
    QVERIFY2(run.err.contains(u"warning: the key could not be saved"_s), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"keys.ini could not be written"_s), qPrintable(run.err));
    // Exactly one exchange: the failed save must not make the tool send the key change again.
    QCOMPARE(writes(serial, u"keyExchange"_s), 1);
}

void TestCliParamsLab::emptyNewKey()
{
    // The key that keyChangeReportsTheKeyStore() set on this device. Run without that slot, this
    // test would start from the wrong key.
    const QString oldKey = m_lab.writeFile(u"old2.key"_s, "key-secret-two\n");
    // With its line end dropped, this file holds an empty key.
    const QString blank = m_lab.writeFile(u"blank.key"_s, "\n");
    const ProcessRun refused = m_lab.run(
        {u"change-key"_s, u"KEY-000710"_s, u"--new-key-file"_s, blank, u"--key-file"_s, oldKey});
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.err.contains(u"--allow-empty-key"_s), qPrintable(refused.err));
    QCOMPARE(writes(u"KEY-000710"_s, u"keyExchange"_s), 1); // the first change only

    // The same command with one more option, which shows that the refusal above was about the
    // empty key and nothing else.
    const ProcessRun allowed = m_lab.run({u"change-key"_s, u"KEY-000710"_s, u"--new-key-file"_s, blank,
                                          u"--key-file"_s, oldKey, u"--allow-empty-key"_s});
    QVERIFY2(allowed.exitCode == 0, qPrintable(allowed.out + allowed.err));
}

// A device that demands encryption for every request, reads included: the
// key from the command line must be in place before the first read, and a
// missing or wrong key must be named as such, never as an unreadable device.
void TestCliParamsLab::protectedReads_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");

    const QString serial = u"GUARD-000712"_s;
    // Comes before the network row, which renames the device from guard-712 to guard-new.
    QTest::newRow("info with its key") << QStringList{u"info"_s, serial} << u"guard secret"_s << 0
                                       << u"guard-712"_s;
    QTest::newRow("params with its key") << QStringList{u"params"_s, serial} << u"guard secret"_s << 0
                                         << u"Brightness"_s;
    QTest::newRow("network with its key")
        << QStringList{u"network"_s, serial, u"--dns-name"_s, u"guard-new"_s} << u"guard secret"_s << 0
        << u"successfully"_s;
    // Ends with 4 for a missing key, while the wrong key below ends with 1, so a script can tell
    // the two apart.
    QTest::newRow("no key and no prompt") << QStringList{u"info"_s, serial, u"--no-prompt"_s} << QString()
                                          << 4 << u"needs its security key"_s;
    QTest::newRow("a wrong key") << QStringList{u"info"_s, serial} << u"not the key"_s << 1
                                 << u"ignored the security key"_s;
}

void TestCliParamsLab::protectedReads()
{
    QFETCH(QStringList, args);
    QFETCH(QString, keyText);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    // Rows without a key text get no --key-file at all. The others rewrite the same file, and each
    // row has its own copy of args.
    if (!keyText.isEmpty())
        args << u"--key-file"_s << m_lab.writeFile(u"guard.key"_s, keyText.toUtf8() + '\n');
    const ProcessRun run = m_lab.run(args);
    QVERIFY2(run.exitCode == exitCode,
             qPrintable(u"exit %1\n%2%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    QVERIFY2((run.out + run.err).contains(expected), qPrintable(run.out + run.err));
    // Checked for every row: a key problem must not be described as a device that cannot be read.
    QVERIFY2(!run.err.contains(u"could not be read"_s), qPrintable(run.err));
}

void TestCliParamsLab::noSecretInAnyOutput()
{
    // Covers only the runs made before this slot, which is why it is declared last.
    for (const QString &output : m_lab.outputs()) {
        QVERIFY2(!output.contains(kTypedSecret), qPrintable(output));
        QVERIFY2(!output.contains(kFileSecret), qPrintable(output));
        QVERIFY2(!output.contains(u"guard secret"_s), qPrintable(output));
    }
}

KELVARION_LAB_TEST_MAIN(TestCliParamsLab)
#include "tst_cli_params_lab.moc"
