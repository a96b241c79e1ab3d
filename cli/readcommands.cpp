// Commands that only read: the device list and one device's record.
#include "clioutput.h"
#include "commandsteps.h"
#include "devicelistformats.h"
#include "deviceoutput.h"
#include "keystore.h"
#include "scanwatchsetting.h"
#include "searchaddressescommand.h"
#include "sightingoutput.h"
#include "stoprequest.h"
#include "watchmetrics.h"
#include "writefailure.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <qcoro/qcorosignal.h>

namespace {
// Between the scans of a watch when no number is given: the window's pace.
constexpr double kWatchSecondsDefault = 30;
// Longer waits than a day are better served by a timer of the system.
constexpr double kWatchSecondsMost = 86400;

// A positive number of seconds, at most a day; empty is the default.
std::optional<double> watchSeconds(const std::string &text)
{
    if (text.empty())
        return kWatchSecondsDefault;
    bool ok = false;
    const double seconds = QString::fromStdString(text).toDouble(&ok);
    if (!ok || !(seconds > 0) || seconds > kWatchSecondsMost)
        return std::nullopt;
    return seconds;
}

// node_exporter's textfile collector reads only files with this ending, so
// the temporary file beside it, named otherwise, is never read half written.
constexpr QStringView kMetricsSuffix = u".prom";

// Into a temporary file in the same folder, then renamed over FILE: a
// reader sees the old file or the new one, whole. With `bytes` null the
// temporary file is only made and removed again, to learn before the first
// scan whether FILE can be written at all.
std::optional<WriteFailure> writeMetrics(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    const auto failed = [&] { return explainWriteFailure(path, file.error(), file.errorString()); };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    if (bytes.isNull()) {
        file.cancelWriting();
        return std::nullopt;
    }
    if (file.write(bytes) != bytes.size()) {
        const WriteFailure failure = failed();
        file.cancelWriting();
        return failure;
    }
    if (!file.commit())
        return failed();
    return std::nullopt;
}

class ScanCommand : public CliCommand
{
public:
    bool takeJson() override
    {
        json = !csv;
        return json;
    }

    QCoro::Task<int> run(CliSession &session) override
    {
        session.setScanQuietTime(std::chrono::milliseconds(qint64(timeout * 1000)));
        co_await session.openKeyStore();
        if (watchOption && watchOption->count() > 0) {
            const int code = co_await watch(session);
            co_return code;
        }
        const DeviceList devices = co_await session.scan();
        const DeviceList shown = filterDevices(devices, q(filter));
        if (json)
            printOut(jsonText(QJsonDocument(devicesJson(shown)), true));
        else if (csv)
            printOut(devicesCsv(shown));
        else
            printOut(devicesTable(shown));
        if (session.scanCutShort()) {
            printErr(QStringLiteral("the scan was cut short after %1 minutes: the network never "
                                    "fell quiet, and devices that had not answered yet are missing")
                         .arg(std::chrono::duration_cast<std::chrono::minutes>(kScanTimeLimit).count()));
            co_return kExitRefused;
        }
        co_return kExitDone;
    }

    bool json = false;
    bool csv = false;
    std::string filter;
    double timeout = 0;
    std::string watchText;
    CLI::Option *watchOption = nullptr;
    std::string forgetAfterText; // settings.ini's retention when empty
    std::string metricsPath;     // none when empty

private:
    // Scans until stopped, printing one line per difference as it is found.
    // A scan cut short by the stop prints nothing: every device it had not
    // heard from yet would look gone.
    QCoro::Task<int> watch(CliSession &session)
    {
        const auto interval = std::chrono::milliseconds(qint64(*watchSeconds(watchText) * 1000));
        const QString metricsFile = q(metricsPath);
        // A file that cannot be written is better said at once than after
        // the first scan, and then after every one.
        if (!metricsFile.isEmpty()) {
            if (const auto failure = writeMetrics(metricsFile, QByteArray())) {
                printErr(session.texts().metricsNotWritten(
                    metricsFile, writeFailureText(*failure, session.catalogue())));
                co_return kExitUsage;
            }
        }
        WatchMetrics metrics;
        StopRequest stop;
        QObject::connect(&stop, &StopRequest::requested, &stop,
                [&session] { session.repository().closeDeviceStream(); });
        DeviceSightings sightings;
        sightings.setForgetAfter(forgetAfterText.empty()
                                     ? readForgetAfter(KeyStore::defaultFolder())
                                     : *parseForgetAfter(q(forgetAfterText)));
        while (!stop.isRequested()) {
            QElapsedTimer took;
            took.start();
            const DeviceList devices = co_await session.scan();
            if (stop.isRequested())
                break;
            metrics.scanDuration = std::chrono::milliseconds(took.elapsed());
            // A scan cut short at its time limit has not heard from every
            // device: none of them may be called gone for it.
            const bool complete = !session.scanCutShort();
            if (!complete)
                printErr(session.texts().watchCutShort());
            const DeviceList shown = filterDevices(devices, q(filter));
            const QDateTime now = QDateTime::currentDateTime();
            const QList<Sighting> sighted =
                complete ? sightings.scanCompleted(shown, now) : QList<Sighting>{};
            for (const Sighting &s : sighted) {
                printOut((json ? jsonText(QJsonDocument(sightingJson(s, now)), false)
                               : sightingLine(s, now))
                         + u'\n');
            }
            if (!metricsFile.isEmpty()) {
                metrics.scanEnded = now;
                metrics.cutShort = !complete;
                if (complete)
                    metrics.devices = deviceMetrics(shown, now, sightings);
                // The next scan tries again; meanwhile the file keeps the
                // previous scan's time, which monitoring can see aging.
                if (const auto failure = writeMetrics(metricsFile, prometheusText(metrics)))
                    printErr(session.texts().metricsNotWritten(
                        metricsFile, writeFailureText(*failure, session.catalogue())));
            }
            if (stop.isRequested())
                break;
            const auto stopped = co_await qCoro(&stop, &StopRequest::requested, interval);
            Q_UNUSED(stopped);
        }
        co_return kExitDone;
    }
};

class InfoCommand : public DeviceCommand
{
public:
    bool json = false;

    bool takeJson() override
    {
        json = true;
        return true;
    }

protected:
    bool needsKey(const UdpDevice &) const override { return false; }

    QCoro::Task<int> operate(CliSession &, DevicePtr device) override
    {
        printOut(json ? jsonText(QJsonDocument(deviceInfoJson(*device)), true)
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
                                 "  kelvarion-cli scan --address 198.19.5.0/24 --address 198.19.9.20\n"
                                 "  kelvarion-cli scan --watch 10 --json");
    auto *format = scanApp->add_option_group("format");
    format->add_flag("--json", s.json, "One JSON object per device");
    CLI::Option *csv = format->add_flag("--csv", s.csv, "The same columns as CSV");
    format->require_option(0, 1);
    scanApp->add_option("--filter", s.filter,
                        "Only devices whose type, serial number, version or reply address contain TEXT");
    addTimeoutOption(scanApp, s.timeout);
    addAddressOption(scanApp, line.common.addresses);
    s.watchOption =
        scanApp
            ->add_option("--watch", s.watchText,
                         "Scan again every SECONDS (30 when not given) until interrupted, printing "
                         "a line for each device that appears, disappears or changes address or "
                         "version; with --json one object per line with an \"event\" member")
            ->expected(0, 1)
            ->type_name("SECONDS")
            ->check(CLI::Validator(
                [](std::string &text) {
                    return watchSeconds(text) ? std::string()
                                              : "SECONDS must be a number above 0 and at most 86400, not "
                                                    + text;
                },
                ""))
            ->excludes(csv);
    scanApp
        ->add_option("--forget-after", s.forgetAfterText,
                     "With --watch: forget a device absent this long, with a \"forgotten\" line "
                     "(seconds, or with a unit: 90m, 24h, 7d; at most 365d; [scan] forget-after in "
                     "settings.ini, else 24h)")
        ->type_name("DURATION")
        ->needs(s.watchOption)
        ->check(CLI::Validator(
            [](std::string &text) {
                return parseForgetAfter(QString::fromStdString(text))
                           ? std::string()
                           : "DURATION must be a whole number of seconds, or with s, m, h or d, "
                             "above 0 and at most 365d, not "
                                 + text;
            },
            ""));
    scanApp
        ->add_option("--metrics", s.metricsPath,
                     "With --watch: after every scan, write the devices and the scan in "
                     "Prometheus's text format to FILE, replacing it whole (for node_exporter's "
                     "textfile collector; the name must end in .prom)")
        ->type_name("FILE")
        ->needs(s.watchOption)
        ->check(CLI::Validator(
            [](std::string &text) {
                return QString::fromStdString(text).endsWith(kMetricsSuffix)
                           ? std::string()
                           : "FILE must end in .prom, the files node_exporter's textfile "
                             "collector reads, not "
                                 + text;
            },
            ""));

    auto info = std::make_unique<InfoCommand>();
    bool &json = info->json;
    addDeviceCommand(line, std::move(info), "info", "Show what is known about one device",
                     "  kelvarion-cli info HUB3-000101 --json")
        ->add_flag("--json", json, "As JSON");
}
