/*
 * Runs a firmware update, a restart or a factory reset over several devices and reports how each
 * one ended. runBatchCommand checks the arguments, scans, picks the devices by type or serial
 * number and hands them to the session's BatchController, whose signals drive the printed lines,
 * the progress display and the end of the wait. Every result becomes a DeviceOutcome, from which
 * the text, the JSON, the counts and the retry command are made. The key gate and the signal
 * handlers refer to local variables of that coroutine, so they must not outlast it.
 */
#include "batchcommand.h"

#include "batchprogress.h"
#include "batchtexts.h"
#include "clioutput.h"
#include "clisession.h"
#include "commandsteps.h"
#include "firmwareupdate.h"
#include "scanrunner.h"
#include "searchaddressescommand.h"
#include "statewaiter.h"
#include "stoprequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
// Every device's operations end by their own time limits; this only bounds
// the wait for all of them should that ever fail.
constexpr std::chrono::hours kBatchWaitLimit{24};

// False when the input is piped or redirected; a factory reset then has to be confirmed on the
// command line.
bool stdinIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdin));
#else
    return ::isatty(STDIN_FILENO);
#endif
}

// A question answered on the terminal with a visible line.
bool confirmed(const QString &question)
{
    const QByteArray bytes = question.toUtf8();
    // The question goes to the error stream, which keeps the standard output for the results,
    // above all for the JSON array.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    std::string answer;
    // The end of the input without a line counts as a no.
    if (!std::getline(std::cin, answer))
        return false;
    // Only the whole word passes, in any letter case and with blanks around it: YES is accepted, y
    // is not.
    return QString::fromStdString(answer).trimmed().compare(u"yes", Qt::CaseInsensitive) == 0;
}

// One line of the batch's outcome as scripts and people read it alike.
struct DeviceOutcome
{
    QString serialNumber;
    QString deviceType;
    QString outcome; // updated, restarted, reset, failed, skipped, notStarted
    QString reason;
    bool inBootloader = false;

    // A device that was not started counts as failed for the retry command, while a skipped one
    // does not.
    bool failed() const { return outcome == u"failed" || outcome == u"notStarted"; }
};

// The word is printed and also compared: runBatchCommand counts successes by it, so it must differ
// from failed, skipped and notStarted.
QString successWord(BatchKind kind)
{
    switch (kind) {
    case BatchKind::firmware:
        return QStringLiteral("updated");
    case BatchKind::restart:
        return QStringLiteral("restarted");
    case BatchKind::factoryReset:
        return QStringLiteral("reset");
    }
    return {};
}

// These words become part of the retry command, so they have to match the names under which the
// commands are registered.
QString commandName(BatchKind kind)
{
    switch (kind) {
    case BatchKind::firmware:
        return QStringLiteral("firmware");
    case BatchKind::restart:
        return QStringLiteral("restart");
    case BatchKind::factoryReset:
        return QStringLiteral("factory-reset");
    }
    return {};
}

DeviceOutcome outcomeOf(BatchKind kind, const BatchItem &item, const MessageCatalogue &catalogue)
{
    DeviceOutcome o{item.serialNumber, item.deviceType, {}, batchReasonText(kind, item, catalogue),
                    item.inBootloader};
    switch (item.status) {
    case BatchItemStatus::succeeded:
        o.outcome = successWord(kind);
        break;
    case BatchItemStatus::skipped:
        o.outcome = QStringLiteral("skipped");
        break;
    case BatchItemStatus::notStarted:
        o.outcome = QStringLiteral("notStarted");
        break;
    // An item that is still waiting or running when the final results are turned into outcomes
    // never came to an end, so it is reported as failed. The handler for single changes asks only
    // about items that have ended.
    case BatchItemStatus::waiting:
    case BatchItemStatus::running:
    case BatchItemStatus::failed:
        o.outcome = QStringLiteral("failed");
        break;
    }
    return o;
}

// Puts together serial number, outcome and reason, as in HUB3-000101: skipped: followed by the
// reason. The reason is left out for a device that was not started, and the bootloader note is
// added only where the device still needs another run.
QString outcomeLine(const DeviceOutcome &o, const MessageCatalogue &catalogue)
{
    QString line = displayText(o.serialNumber) + QStringLiteral(": ")
                   + (o.outcome == u"notStarted" ? QStringLiteral("not started") : o.outcome);
    if (!o.reason.isEmpty() && o.outcome != u"notStarted")
        line += QStringLiteral(": ") + displayText(o.reason);
    if (o.inBootloader && o.failed())
        line += QStringLiteral("; ") + catalogue.batchWaitsInBootloader();
    return line;
}

// Carries the strings as they are, without displayText, and keeps notStarted as one word for
// scripts. All five keys are present even when a value is empty.
QJsonObject outcomeJson(const DeviceOutcome &o)
{
    return QJsonObject{{QStringLiteral("serialNumber"), o.serialNumber},
                       {QStringLiteral("deviceType"), o.deviceType},
                       {QStringLiteral("outcome"), o.outcome},
                       {QStringLiteral("reason"), o.reason},
                       {QStringLiteral("inBootloader"), o.inBootloader}};
}

// A free coroutine and not a coroutine lambda: its frame holds its own copies of the two pointers
// and the device, so it does not depend on the lambda that started it still existing.
QCoro::Task<bool> passCliKeyGate(CliSession *session, BatchProgress *progress, DevicePtr device)
{
    const bool passed = co_await session->passKeyGate(device);
    if (!passed) {
        // A specific problem with the key is preferred; only when there is none does the note say
        // that the device requires one.
        const QString why = session->keyProblemText();
        progress->note(why.isEmpty() ? session->texts().keyRequired(*device) : why);
    }
    co_return passed;
}

// The devices named, in the order named; serial numbers not listed go to
// `missing`. A device named twice in other letter case counts once.
DeviceList namedDevices(const DeviceList &listed, const QStringList &serials, QStringList &missing)
{
    DeviceList devices;
    for (const QString &serial : serials) {
        const DevicePtr device = findListed(listed, serial);
        if (!device)
            missing.append(serial);
        else if (!devices.contains(device))
            devices.append(device);
    }
    return devices;
}
} // namespace

bool BatchTargets::isBatch() const
{
    // A comma alone is enough, even with nothing behind it: a serial number followed by a comma
    // goes to the batch, which then refuses the empty part.
    return !type.empty() || json || QString::fromStdString(serials).contains(u',');
}

// The options keep references to the fields of targets, so it has to stay in place until the
// parser has run.
void addBatchTargets(CommandLine &line, CLI::App *command, BatchTargets &targets,
                     const std::string &serialHelp)
{
    targets.serialOption = command->add_option("SERIAL", targets.serials, serialHelp);
    command->add_option("--type", targets.type,
                        "Every listed device of this type, as scan shows it (any letter case), "
                        "in place of SERIAL")
        ->type_name("TYPE");
    command
        ->add_option("--parallel", targets.parallel,
                     "With several devices: how many are worked on at a time")
        ->capture_default_str()
        ->check(CLI::Range(1, kMaxParallel))
        ->type_name("N");
    command->add_flag("--json", targets.json,
                      "With several devices: their outcomes as a JSON array (serialNumber, "
                      "deviceType, outcome, reason, inBootloader)");
    addAddressOption(command, line.common.addresses);
    addTimeoutOption(command, targets.timeout);
}

QString shellCommand(const QStringList &words)
{
    // Built once, on the first call. The pattern asks for at least one character, so an empty word
    // is not plain and comes out as a pair of quotes, which a shell reads as an empty argument.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./,:=@+%-]+$"));
    QStringList quoted;
    for (const QString &word : words) {
        if (plain.match(word).hasMatch()) {
            quoted << word;
        } else {
            QString escaped = word;
            // Inside single quotes a shell knows no escape, so the quotes are closed, an escaped
            // quote is added and they are opened again: it's.bin becomes 'it'\''s.bin'.
            escaped.replace(u'\'', QStringLiteral("'\\''"));
            quoted << u'\'' + escaped + u'\'';
        }
    }
    return quoted.join(u' ');
}

int exitCodeForSignal(int signalNumber)
{
    // SIGINT, number 2, gives 130 and SIGTERM, number 15, gives 143.
    return 128 + signalNumber;
}

QCoro::Task<int> runBatchCommand(CliSession &session, const BatchTargets &targets,
                                 BatchRequest request)
{
    const CliTexts &texts = session.texts();
    const MessageCatalogue &catalogue = session.catalogue();
    const QString type = q(targets.type);
    QStringList serials;
    // True when both serial numbers and a type are given, or neither; exactly one of the two has
    // to choose the devices.
    if (targets.serialsGiven() == !type.isEmpty()) {
        printErr(texts.serialOrType());
        co_return kExitUsage;
    }
    if (targets.serialsGiven()) {
        for (const QString &part : q(targets.serials).split(u',')) {
            const QString serial = part.trimmed();
            if (serial.isEmpty()) {
                printErr(texts.serialEmpty());
                co_return kExitUsage;
            }
            // Letter case is ignored, so hub3-000101,HUB3-000101 is refused here before any scan.
            if (serials.contains(serial, Qt::CaseInsensitive)) {
                printErr(texts.serialTwice(serial));
                co_return kExitUsage;
            }
            serials << serial;
        }
    }

    session.setScanQuietTime(std::chrono::milliseconds(qint64(targets.timeout * 1000)));
    co_await session.openKeyStore();
    const DeviceList listed = co_await session.scan();
    QStringList missing;
    DeviceList devices;
    if (!type.isEmpty()) {
        // A device waiting in its bootloader still belongs to its type: the
        // same command retries it.
        for (const DevicePtr &device : listed) {
            if (typeOutsideBootloader(*device).compare(type, Qt::CaseInsensitive) == 0)
                devices.append(device);
        }
        if (devices.isEmpty()) {
            printErr(texts.noDeviceOfType(type));
            co_return kExitNotFound;
        }
    } else {
        devices = namedDevices(listed, serials, missing);
        // The command ends here only when none of the named devices was found. If one of two is
        // listed, the batch runs for it and the other is reported as failed.
        if (devices.isEmpty()) {
            for (const QString &serial : std::as_const(missing))
                printErr(texts.deviceNotFound(serial));
            co_return kExitNotFound;
        }
    }

    // Asked after the scan, so that the question can give the number of devices really found, and
    // before the controller has been handed any of them.
    if (request.kind == BatchKind::factoryReset && !request.yes) {
        const qsizetype count = devices.size();
        if (!stdinIsTerminal()) {
            printErr(texts.confirmFactoryResetMany(count));
            co_return kExitUsage;
        }
        if (!confirmed(texts.askFactoryResetMany(count))) {
            printErr(texts.notConfirmed());
            co_return kExitUsage;
        }
    }

    QList<DeviceOutcome> outcomes;
    const bool quiet = session.quiet();
    BatchProgress progress(quiet);
    // With --json no single lines appear, since the array comes at the end. A quiet run drops the
    // successes but still shows failed and skipped devices.
    const auto print = [&](const DeviceOutcome &o) {
        if (!targets.json && !(quiet && !o.failed() && o.outcome != u"skipped"))
            progress.line(outcomeLine(o, catalogue));
    };
    for (const QString &serial : std::as_const(missing)) {
        outcomes.append({serial, {}, QStringLiteral("failed"), texts.batchNotFound(), false});
        print(outcomes.constLast());
    }

    BatchController &batch = session.core().batch();
    // The gate holds references to the session and to the local progress, so it is taken back once
    // the batch is over.
    batch.setKeyGate([&session, &progress](DevicePtr device) {
        return passCliKeyGate(&session, &progress, std::move(device));
    });
    // The connections end with this scope.
    StateSignal ended;
    std::optional<QList<BatchItem>> results;
    StopRequest stop;
    QObject::connect(&stop, &StopRequest::requested, &ended, [&] {
        // This only asks for the stop. The wait below goes on until finished delivers the results,
        // so devices already worked on are still reported.
        batch.stop();
        progress.note(texts.stopping());
    });
    QObject::connect(&batch, &BatchController::itemChanged, &ended,
                     [&](const BatchState &state, qsizetype index) {
                         progress.show(state);
                         const BatchItem &item = state.items[index];
                         if (item.hasEnded())
                             print(outcomeOf(state.kind, item, catalogue));
                     });
    QObject::connect(&batch, &BatchController::finished, &ended,
                     [&](const QList<BatchItem> &items) {
                         // The results are stored before the signal is emitted, because the
                         // coroutine reads them as soon as it resumes.
                         results = items;
                         Q_EMIT ended.matched();
                     });

    const BatchOptions options{targets.parallel, request.force, false};
    // The image is dereferenced without a test: a request of the firmware kind must carry one.
    if (request.kind == BatchKind::firmware)
        batch.updateFirmware(devices, *request.firmware, options);
    else
        batch.restart(devices,
                      request.kind == BatchKind::restart ? RestartKind::restart
                                                         : RestartKind::factoryReset,
                      options);
    // The batch may already have finished within the call above. The signal would then have
    // passed, and waiting for it would last the full limit.
    if (!results)
        co_await qCoro(&ended, &StateSignal::matched, kBatchWaitLimit);
    progress.finish();
    // The controller belongs to the session's core and outlives this coroutine; a gate left in
    // place would refer to a progress that no longer exists.
    batch.setKeyGate({});
    if (!results) {
        printErr(QStringLiteral("the batch did not end within %1 hours").arg(kBatchWaitLimit.count()));
        co_return kExitRefused;
    }
    // The final items are used and not the lines printed so far, so each device of the batch is
    // counted once, after the serial numbers that were not found.
    for (const BatchItem &item : std::as_const(*results))
        outcomes.append(outcomeOf(request.kind, item, catalogue));

    qsizetype succeeded = 0, skipped = 0, failed = 0, notStarted = 0;
    QStringList retry;
    for (const DeviceOutcome &o : std::as_const(outcomes)) {
        succeeded += o.outcome == successWord(request.kind);
        skipped += o.outcome == u"skipped";
        failed += o.outcome == u"failed";
        notStarted += o.outcome == u"notStarted";
        // Serial numbers that were not found are in the list too, as their outcome is failed;
        // skipped devices are not.
        if (o.failed())
            retry << o.serialNumber;
    }
    // The array is printed in a quiet run too, as it is the output that was asked for.
    if (targets.json) {
        QJsonArray array;
        for (const DeviceOutcome &o : std::as_const(outcomes))
            array.append(outcomeJson(o));
        printOut(jsonText(QJsonDocument(array), true));
    } else if (!quiet) {
        // For five devices this can read: 5 devices: 3 updated, 1 skipped, 1 failed. The total
        // includes serial numbers that were not found.
        QString summary = QStringLiteral("%1 devices: %2 %3").arg(outcomes.size()).arg(succeeded).arg(successWord(request.kind));
        if (request.kind == BatchKind::firmware)
            summary += QStringLiteral(", %1 skipped").arg(skipped);
        summary += QStringLiteral(", %1 failed").arg(failed);
        if (notStarted > 0)
            summary += QStringLiteral(", %1 not started").arg(notStarted);
        printOut(summary + u'\n');
    }
    // Said only of a device that answered from its bootloader: one that
    // never went there runs its firmware as before.
    if (request.kind == BatchKind::firmware) {
        for (const BatchItem &item : std::as_const(*results)) {
            if (item.inBootloader && item.status != BatchItemStatus::succeeded && item.device)
                printErr(texts.bootloaderNotice(*item.device));
        }
    }
    if (!retry.isEmpty()) {
        // The serial numbers form one word joined by commas, which count as plain characters, so
        // the result reads like firmware HUB3-000101,HUB3-000109 hub3.bin.
        QStringList words{QStringLiteral("kelvarion-cli"), commandName(request.kind),
                          retry.join(u',')};
        if (request.kind == BatchKind::firmware)
            words << request.firmwarePath;
        printErr(texts.retryCommand(shellCommand(words)));
    }
    // A stop by signal outranks the counts: the code is 128 plus the signal's number even when no
    // device failed.
    if (stop.isRequested())
        co_return exitCodeForSignal(stop.signalNumber());
    // Skipped devices do not affect the exit code; one failed or not started is enough for
    // kExitRefused.
    co_return failed + notStarted > 0 ? kExitRefused : kExitDone;
}
