// Network settings for many devices from one plan.
#include "clioutput.h"
#include "commandsteps.h"
#include "conflictcheck.h"
#include "networkplan.h"
#include "protocolerror.h"
#include "scanrunner.h"
#include "searchaddressescommand.h"
#include "socketerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The values index the four counters in summarise(); a new status needs a larger array there as
// well as a name in statusName().
enum class RowStatus { changed, wouldChange, unchanged, failed };

QString statusName(RowStatus status)
{
    switch (status) {
    case RowStatus::changed:
        return QStringLiteral("changed");
    case RowStatus::wouldChange:
        return QStringLiteral("would change");
    case RowStatus::unchanged:
        return QStringLiteral("unchanged");
    case RowStatus::failed:
        break;
    }
    return QStringLiteral("failed");
}

// The result of one plan row. The status starts as failed, so an outcome that was not filled in
// cannot pass for a success.
struct RowOutcome
{
    // Not owned: points into the row list held by run(), which has to outlive the outcomes.
    // outcomeJson() dereferences it without a check.
    const PlanRow *row = nullptr;
    RowStatus status = RowStatus::failed;
    QString text;
    QList<FieldChange> changes;
};

QString changesText(const QList<FieldChange> &changes)
{
    QStringList parts;
    for (const FieldChange &c : changes)
        parts << QStringLiteral("%1: %2 -> %3").arg(c.field, c.current, c.planned);
    return parts.join(QStringLiteral(", "));
}

// The changes array is present even when empty. A row refused after the comparison still lists
// what was planned.
QJsonObject outcomeJson(const RowOutcome &o)
{
    QJsonArray changes;
    for (const FieldChange &c : o.changes)
        changes.append(QJsonObject{{QStringLiteral("field"), c.field},
                                   {QStringLiteral("current"), c.current},
                                   {QStringLiteral("planned"), c.planned}});
    return QJsonObject{{QStringLiteral("row"), o.row->line},
                       {QStringLiteral("serialNumber"), o.row->serial},
                       {QStringLiteral("status"), statusName(o.status)},
                       {QStringLiteral("outcome"), o.text},
                       {QStringLiteral("changes"), changes}};
}

// The options are written into the public fields through references bound in addApplyCommand().
// run() then reads the plan, scans once and takes the rows one after another through runRow(), and
// summarise() turns the collected outcomes into the closing output and the exit code.
class ApplyCommand : public CliCommand
{
public:
    std::string plan;
    bool dryRun = false;
    bool json = false;
    bool force = false;
    double timeout = 0;

    bool takeJson() override
    {
        json = true;
        return true;
    }

    QCoro::Task<int> run(CliSession &session) override
    {
        QStringList errors;
        const auto rows = readNetworkPlan(q(plan), session.catalogue(), errors);
        // Any error in the plan rejects all of it before the scan, so a half-valid plan never
        // changes some of the devices.
        if (!errors.isEmpty()) {
            printErr(errors.join(u'\n'));
            co_return kExitUsage;
        }
        // Seconds to whole milliseconds, with the fraction dropped: 1.5 becomes 1500. Set ahead of
        // the scan that is to use it.
        session.setScanQuietTime(std::chrono::milliseconds(qint64(timeout * 1000)));
        co_await session.openKeyStore();
        const DeviceList devices = co_await session.scan();
        QList<RowOutcome> outcomes;
        for (const PlanRow &row : rows) {
            // One row's trouble, whatever it is, ends that row alone.
            RowOutcome outcome;
            // An exception thrown inside runRow() surfaces at the co_await. The two types caught
            // here become a failed row without changes, even if the comparison had already found
            // some; other types leave run().
            try {
                const auto task = runRow(session, devices, row);
                outcome = co_await task;
            } catch (const ProtocolError &e) {
                outcome = {&row, RowStatus::failed, displayText(QString::fromUtf8(e.what())), {}};
            } catch (const SocketError &e) {
                outcome = {&row, RowStatus::failed, displayText(QString::fromUtf8(e.what())), {}};
            }
            // Quiet mode still prints failed rows. With JSON no row line is printed, since the
            // array at the end carries them.
            if (!json && !(session.quiet() && outcome.status != RowStatus::failed))
                printOut(QStringLiteral("row %1: %2: %3: %4\n")
                             .arg(row.line)
                             .arg(displayText(row.serial), statusName(outcome.status),
                                  displayText(outcome.text)));
            outcomes.append(outcome);
        }
        co_return summarise(session, outcomes);
    }

private:
    // Takes one row through its checks, each of which can end it early; the only save is the last
    // step. The parameters are references kept across suspensions, so the caller must hold the
    // session, list and row until the task finishes.
    QCoro::Task<RowOutcome> runRow(CliSession &session, const DeviceList &devices, const PlanRow &row)
    {
        const CliTexts &texts = session.texts();
        const DevicePtr device = findListed(devices, row.serial);
        if (!device)
            co_return RowOutcome{&row, RowStatus::failed, texts.rowNotFound(), {}};
        const DeviceRead read = co_await session.readConfiguration(device);
        if (read == DeviceRead::keyNeeded)
            co_return RowOutcome{&row, RowStatus::failed, texts.rowKeyRequired(), {}};
        if (read == DeviceRead::keyRefused)
            co_return RowOutcome{&row, RowStatus::failed, texts.keyIgnored(*device), {}};
        // Must stay ahead of the comparison: the code below dereferences the configuration without
        // testing it.
        if (read != DeviceRead::read)
            co_return RowOutcome{&row, RowStatus::failed, texts.rowUnreadable(), {}};
        // Compared with what the device has just reported, so running the same plan again leaves
        // rows already in place as unchanged and writes nothing.
        const QList<FieldChange> changes = changedFields(row.changes, *device->configuration);
        if (changes.isEmpty())
            co_return RowOutcome{&row, RowStatus::unchanged, texts.rowNothingToChange(), {}};
        const ReachProblems reach =
            reachProblems(*device->configuration, row.changes, force, QString(), session.catalogue());
        if (!reach.refused.isEmpty())
            co_return RowOutcome{&row, RowStatus::failed, reach.refused.join(QStringLiteral("; ")),
                                 changes};
        // Overridden problems are reported but do not stop the row. They are printed in JSON and
        // quiet mode too.
        for (const QString &line : reach.overridden)
            printErr(QStringLiteral("row %1: %2: %3").arg(row.line).arg(displayText(row.serial), line));
        if (!plannedAddressAccepted(devices, *device, row.changes.ipAddress, force, texts))
            co_return RowOutcome{&row, RowStatus::failed, texts.rowAddressInUse(), changes};
        // Comes before the dry-run exit, so a dry run also reports rows that this gate would stop.
        // Whatever code the gate returns, the row gets the same text.
        if (const int gate = co_await keyGate(session, device); gate != kExitDone)
            co_return RowOutcome{&row, RowStatus::failed, texts.rowKeyRequired(), changes};
        // Has to come before the changes are applied, which alter the configuration held in memory
        // as well as leading to the save.
        if (dryRun)
            co_return RowOutcome{&row, RowStatus::wouldChange, changesText(changes), changes};
        // Edits the listed device's own configuration, which the save then works from. The
        // differences were taken earlier; computed after this line, they would no longer show the
        // old values.
        applyNetworkChanges(row.changes, *device->configuration);
        const bool ok = co_await saveNetworkSettings(session, device);
        co_return RowOutcome{&row, ok ? RowStatus::changed : RowStatus::failed,
                             texts.outcomeLine(ok ? Outcome::networkUpdateSucceeded
                                                  : Outcome::networkUpdateFailed,
                                               *device),
                             changes};
    }

    // Prints the closing output and picks the exit code: a single failed row is enough for
    // kExitRefused, whatever the other rows did.
    int summarise(const CliSession &session, const QList<RowOutcome> &outcomes) const
    {
        int counts[4] = {};
        for (const RowOutcome &o : outcomes)
            ++counts[int(o.status)];
        const bool anyFailed = counts[int(RowStatus::failed)] > 0;
        // The JSON array is printed in quiet mode as well; only the text summary is held back.
        if (json) {
            QJsonArray array;
            for (const RowOutcome &o : outcomes)
                array.append(outcomeJson(o));
            printOut(jsonText(QJsonDocument(array), true));
        } else if (!session.quiet()) {
            // For example "5 rows: 3 would change, 1 unchanged, 1 failed". A run yields either
            // changed or would-change rows, never both, so showing one of the two counts still
            // adds up to the total.
            printOut(QStringLiteral("%1 rows: %2 %3, %4 unchanged, %5 failed\n")
                         .arg(outcomes.size())
                         .arg(counts[int(dryRun ? RowStatus::wouldChange : RowStatus::changed)])
                         .arg(dryRun ? QStringLiteral("would change") : QStringLiteral("changed"))
                         .arg(counts[int(RowStatus::unchanged)])
                         .arg(counts[int(RowStatus::failed)]));
        }
        return anyFailed ? kExitRefused : kExitDone;
    }
};
} // namespace

void addApplyCommand(CommandLine &line)
{
    auto command = std::make_unique<ApplyCommand>();
    // Taken before the pointer is moved away. Moving a unique_ptr leaves the object where it is,
    // so the option bindings below stay valid for as long as the new owner keeps the command.
    ApplyCommand &c = *command;
    CLI::App *apply = line.add(std::move(command), "apply",
                               "Apply network settings to many devices from a CSV plan",
                               "  kelvarion-cli apply site.csv --dry-run\n"
                               "  kelvarion-cli apply site.csv --json");
    apply->add_option("PLAN", c.plan,
                      "CSV file (comma or semicolon separated): serial plus any of ip, mask, "
                      "gateway, dns1, dns2, dhcp, autoip, encryption, dns-name")
        ->required();
    apply->add_flag("--dry-run", c.dryRun,
                    "Read every device's configuration and show what would change; write nothing");
    apply->add_flag("--json", c.json, "The rows' outcomes as a JSON array");
    apply->add_flag("--force", c.force, "Save addresses that other listed devices already use");
    addAddressOption(apply, line.common.addresses);
    addTimeoutOption(apply, c.timeout);
}
