// Commands that only read: the device list and one device's record.
#include "clioutput.h"
#include "commandsteps.h"
#include "devicelistformats.h"
#include "deviceoutput.h"
#include "searchaddressescommand.h"

#include <QJsonDocument>

namespace {
class ScanCommand : public CliCommand
{
public:
    QCoro::Task<int> run(CliSession &session) override
    {
        session.setScanQuietTime(std::chrono::milliseconds(qint64(timeout * 1000)));
        co_await session.openKeyStore();
        const DeviceList devices = co_await session.scan();
        const DeviceList shown = filterDevices(devices, q(filter));
        if (json)
            printOut(QString::fromUtf8(QJsonDocument(devicesJson(shown)).toJson(QJsonDocument::Indented)));
        else if (csv)
            printOut(devicesCsv(shown));
        else
            printOut(devicesTable(shown));
        co_return kExitDone;
    }

    bool json = false;
    bool csv = false;
    std::string filter;
    double timeout = double(kScanInactivity.count()) / 1000;
};

class InfoCommand : public DeviceCommand
{
public:
    bool json = false;

protected:
    bool needsKey(const UdpDevice &) const override { return false; }

    QCoro::Task<int> operate(CliSession &, DevicePtr device) override
    {
        printOut(json ? QString::fromUtf8(QJsonDocument(deviceInfoJson(*device)).toJson())
                      : deviceInfoText(*device));
        co_return kExitDone;
    }
};
} // namespace

void addReadCommands(CommandLine &line)
{
    auto scan = std::make_unique<ScanCommand>();
    ScanCommand &s = *scan;
    CLI::App *scanApp = line.add(std::move(scan), "scan", "Scan every interface and list the devices",
                                 "  kelvarion-cli scan\n  kelvarion-cli scan --json --filter hub\n"
                                 "  kelvarion-cli scan --address 198.19.5.0/24 --address 198.19.9.20");
    auto *format = scanApp->add_option_group("format");
    format->add_flag("--json", s.json, "One JSON object per device");
    format->add_flag("--csv", s.csv, "The same columns as CSV");
    format->require_option(0, 1);
    scanApp->add_option("--filter", s.filter,
                        "Only devices whose type, serial number, version or reply address contain TEXT");
    scanApp->add_option("--timeout", s.timeout,
                        "Seconds of quiet on the network that end the scan")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 600.0));
    addAddressOption(scanApp, line.common.addresses);

    auto info = std::make_unique<InfoCommand>();
    bool &json = info->json;
    addDeviceCommand(line, std::move(info), "info", "Show what is known about one device",
                     "  kelvarion-cli info HUB3-000101 --json")
        ->add_flag("--json", json, "As JSON");
}
