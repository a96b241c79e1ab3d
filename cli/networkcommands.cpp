// Changing one device's network settings.
#include "clioutput.h"
#include "clitexts.h"
#include "commandsteps.h"
#include "conflictcheck.h"
#include "networkplan.h"

namespace {
// m_changes ties the steps together: check() fills it from the option texts before any device is
// looked at, checkDevice() compares it with the device's present configuration, and operate()
// writes it into that configuration and saves. The last two rely on check() having run first.
class NetworkCommand : public DeviceCommand
{
public:
    // option name -> value, only those given
    std::map<std::string, std::string> fields;
    bool force = false;

protected:
    int check(CliSession &session) override
    {
        if (fields.empty()) {
            printErr(session.texts().nothingToChange());
            return kExitUsage;
        }
        QStringList errors;
        m_changes = parseNetworkChanges(fields, session.catalogue(), errors);
        // All faulty values are gathered before this test, so the user sees them together, one per
        // line.
        if (errors.isEmpty())
            return kExitDone;
        printErr(errors.join(u'\n'));
        return kExitUsage;
    }

    // Values that would cut the device off are judged with what it has:
    // its subnet, its DHCP switch.
    std::optional<int> checkDevice(CliSession &session, const UdpDevice &device) override
    {
        const NetworkConfiguration &current = *device.configuration;
        if (changedFields(m_changes, current).isEmpty()) {
            if (!session.quiet())
                printOut(session.texts().alreadyAsGiven(device) + u'\n');
            return kExitDone;
        }
        const ReachProblems problems =
            reachProblems(current, m_changes, force, QStringLiteral("--"), session.catalogue());
        // Nothing overridden is printed while something is still refused. With only overridden
        // problems the lines serve as warnings, and the empty result below lets the command go on
        // without an exit code.
        if (!problems.refused.isEmpty()) {
            printErr(problems.refused.join(u'\n'));
            return kExitUsage;
        }
        for (const QString &line : problems.overridden)
            printErr(line);
        return std::nullopt;
    }

    QCoro::Task<int> operate(CliSession &session, DevicePtr device) override
    {
        // A new address is checked against every listed device, which takes
        // a full scan: finding the device alone may stop before the others
        // have answered.
        if (m_changes.ipAddress && !force) {
            const DeviceList listed = co_await session.scan();
            if (!plannedAddressAccepted(listed, *device, m_changes.ipAddress, force, session.texts()))
                co_return kExitUsage;
        }
        // This comes after the address check, so a refused address leaves the device's
        // configuration untouched.
        applyNetworkChanges(m_changes, *device->configuration);
        const bool ok = co_await saveNetworkSettings(session, device);
        co_return report(session, ok ? Outcome::networkUpdateSucceeded : Outcome::networkUpdateFailed,
                         *device, ok);
    }

private:
    NetworkChanges m_changes;
};
} // namespace

void addNetworkCommands(CommandLine &line)
{
    auto command = std::make_unique<NetworkCommand>();
    // Taken before the move below: moving the pointer leaves the command object where it is, so
    // both references stay valid while the command lives.
    auto &fields = command->fields;
    bool &force = command->force;
    CLI::App *network = addDeviceCommand(
        line, std::move(command), "network",
        "Change a device's network settings (only the fields given)",
        "  kelvarion-cli network HUB3-000101 --ip 198.18.0.50 --mask 255.255.0.0\n"
        "  kelvarion-cli network TILE-000202 --dhcp on --key-file key.txt");
    for (const char *field : {"ip", "mask", "gateway", "dns1", "dns2", "dhcp", "autoip",
                              "encryption", "dns-name"}) {
        const std::string name = std::string("--") + field;
        // The std::string is needed, since comparing two char pointers would compare addresses,
        // not text.
        const bool onOff = std::string(field) == "dhcp" || std::string(field) == "autoip"
                           || std::string(field) == "encryption";
        // An entry appears in the map only when its option was given, which is how check() can
        // tell that nothing was asked for.
        auto *option = network->add_option_function<std::string>(
            name, [&fields, field](const std::string &value) { fields[field] = value; },
            onOff ? "on or off" : "new value");
        // The other spellings onOffValue() knows, such as "yes" or "1", are rejected here while
        // parsing.
        if (onOff)
            option->check(CLI::IsMember({"on", "off"}));
    }
    network->add_flag("--force", force,
                      "Save an address that another listed device already uses, or a gateway "
                      "outside the device's subnet");
}
