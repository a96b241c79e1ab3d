// A second program over the same key store folder, for the tests that need
// one: two writers at once, and a read back through the real keyring.
//
//   keystore_helper store <folder> <prefix> <count> [wait]
//       stores <prefix>-<n> for n = 1..count; with wait, only after a line
//       on standard input, once the store is open ("ready" on output)
//   keystore_helper list <folder>      one line per entry: serial, ok|wrong
//   keystore_helper remove <folder> <serial>
//
// KELVARION_TEST_VAULT=keychain uses the platform's secret service, as the
// application does; otherwise the owner-only master key file.
// Exit: 0 done, 1 failed, 3 the store is locked (the reason on stderr).
#include "keystore.h"
#include "keystorehelper.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 64;
    const QString &command = args.at(0);
    const bool keychain = qEnvironmentVariable("KELVARION_TEST_VAULT") == u"keychain"_s;
    KeyStore store(args.at(1), keychain ? platformSecretVault() : nullptr);
    QTextStream out(stdout);
    QTextStream err(stderr);

    if (!testsupport::runTask(store.open(), std::chrono::seconds(60)).value_or(false)) {
        if (store.isLocked()) {
            err << store.lockedReason() << Qt::endl;
            return 3;
        }
        err << "key store unusable" << Qt::endl;
        return 1;
    }

    if (command == u"store"_s && args.size() >= 4) {
        const int count = args.at(3).toInt();
        if (args.size() >= 5 && args.at(4) == u"wait"_s) {
            out << "ready" << Qt::endl;
            QFile in;
            if (!in.open(stdin, QIODevice::ReadOnly) || in.readLine().isEmpty())
                return 1;
        }
        int failed = 0;
        for (int n = 1; n <= count; ++n) {
            const QString serial = u"%1-%2"_s.arg(args.at(2)).arg(n);
            if (!testsupport::runTask(store.storeKey(serial, testKeyFor(serial))).value_or(false))
                ++failed;
        }
        if (failed > 0)
            err << failed << " keys not stored" << Qt::endl;
        return failed == 0 ? 0 : 1;
    }
    if (command == u"list"_s) {
        for (const QString &serial : store.storedSerialNumbers()) {
            out << serial << (store.loadStoredKey(serial) == testKeyFor(serial) ? " ok" : " wrong")
                << Qt::endl;
        }
        return 0;
    }
    if (command == u"remove"_s && args.size() >= 3) {
        store.removeStoredKey(args.at(2));
        return store.lastRemovalWritten() ? 0 : 1;
    }
    return 64;
}
