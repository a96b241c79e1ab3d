#include "clicommands.h"

#include "clisession.h"
#include "deviceoutput.h"

#include <CLI/CLI.hpp>

#include <QCoreApplication>
#include <QJsonDocument>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {
void print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QCoro::Task<int> scanCommand(CliSession &session, CliOptions options)
{
    const DeviceList devices = co_await session.scan();
    const QString filter = QString::fromStdString(options.filter);
    DeviceList shown;
    for (const auto &d : devices) {
        if (deviceMatchesFilter(*d, filter))
            shown.append(d);
    }
    if (options.json)
        print(QString::fromUtf8(QJsonDocument(devicesJson(shown)).toJson(QJsonDocument::Indented)));
    else if (options.csv)
        print(devicesCsv(shown));
    else
        print(devicesTable(shown));
    co_return kExitDone;
}

QCoro::Task<int> dispatch(CliSession &session, CliOptions options)
{
    if (options.command == "scan")
        co_return co_await scanCommand(session, options);
    co_return kExitUsage;
}
} // namespace

void addCommands(CLI::App &cli, CliOptions &options)
{
    cli.add_flag("--verbose", options.verbose, "Write the diagnostic lines to standard error");

    auto *scan = cli.add_subcommand("scan", "Scan every interface and list the devices");
    auto *format = scan->add_option_group("format");
    format->add_flag("--json", options.json, "One JSON object per device");
    format->add_flag("--csv", options.csv, "The same columns as CSV");
    format->require_option(0, 1);
    scan->add_option("--filter", options.filter,
                     "Only devices whose type, serial number, version or reply address contain TEXT");
    scan->footer("Examples:\n  kelvarion-cli scan\n  kelvarion-cli scan --json --filter hub");
    scan->callback([&options] { options.command = "scan"; });
}

int runCommand(QCoreApplication &app, const CliOptions &options)
{
    CliSession session(options.verbose);
    int exitCode = kExitUsage;
    QCoro::connect(dispatch(session, options), &app, [&exitCode](int code) {
        exitCode = code;
        QCoreApplication::quit();
    });
    app.exec();
    return exitCode;
}
