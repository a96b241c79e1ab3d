// Network settings for many devices from one plan.
#include "clioutput.h"
#include "commandsteps.h"
#include "conflictcheck.h"
#include "searchaddressescommand.h"
#include "networkplan.h"

namespace {
class ApplyCommand : public CliCommand
{
public:
    std::string plan;
    bool dryRun = false;
    bool force = false;

    QCoro::Task<int> run(CliSession &session) override
    {
        QStringList errors;
        const auto rows = readNetworkPlan(q(plan), session.catalogue(), errors);
        if (!errors.isEmpty()) {
            printErr(errors.join(u'\n'));
            co_return kExitUsage;
        }
        if (dryRun) {
            printOut(describePlan(rows));
            co_return kExitDone;
        }
        co_await session.openKeyStore();
        const DeviceList devices = co_await session.scan();
        QList<QStringList> summary;
        bool anyFailed = false;
        for (const PlanRow &row : rows) {
            DevicePtr device;
            for (const auto &d : devices) {
                if (d->serialNumber == row.serial)
                    device = d;
            }
            QString outcome;
            if (!device) {
                outcome = QStringLiteral("not found");
            } else {
                co_await session.repository().loadConfiguration(device);
                if (!device->configuration) {
                    outcome = QStringLiteral("configuration not readable");
                } else if (!plannedAddressAccepted(devices, *device, row.changes.ipAddress, force)) {
                    outcome = QStringLiteral("address in use");
                } else if (const int gate = co_await keyGate(session, device); gate != kExitDone) {
                    outcome = QStringLiteral("key required");
                } else {
                    applyNetworkChanges(row.changes, *device->configuration);
                    const bool ok = co_await saveNetworkSettings(session, device);
                    outcome = outcomeText(ok ? Outcome::networkUpdateSucceeded
                                              : Outcome::networkUpdateFailed,
                                           *device, session.catalogue());
                    if (ok) {
                        summary.append({QString::number(row.line), row.serial, outcome});
                        continue;
                    }
                }
            }
            anyFailed = true;
            summary.append({QString::number(row.line), row.serial, outcome});
        }
        printOut(table({QStringLiteral("ROW"), QStringLiteral("SERIAL"), QStringLiteral("OUTCOME")},
                       summary));
        co_return anyFailed ? kExitRefused : kExitDone;
    }
};
} // namespace

void addApplyCommand(CommandLine &line)
{
    auto command = std::make_unique<ApplyCommand>();
    ApplyCommand &c = *command;
    CLI::App *apply = line.add(std::move(command), "apply",
                               "Apply network settings to many devices from a CSV plan",
                               "  kelvarion-cli apply site.csv --dry-run\n"
                               "  kelvarion-cli apply site.csv");
    apply->add_option("PLAN", c.plan, "CSV file: serial plus any of ip, mask, gateway, dns1, "
                                      "dns2, dhcp, autoip, encryption, dns-name")
        ->required();
    apply->add_flag("--dry-run", c.dryRun, "Only check the plan and show what would change");
    apply->add_flag("--force", c.force, "Save addresses that other listed devices already use");
    addAddressOption(apply, line.common.addresses);
}
