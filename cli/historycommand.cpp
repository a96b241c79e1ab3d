// What both tools changed on devices, from the change log.
#include "changelog.h"
#include "clioutput.h"
#include "commandsteps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
// An absolute time (local unless it names its offset), a day, or a span
// back from `now`.
std::optional<QDateTime> sinceTime(const QString &given, const QDateTime &now)
{
    // At most six digits, so neither the conversion nor the multiplication below can overflow; the
    // unit must be lower case.
    static const QRegularExpression span(u"^(\\d{1,6})([mhd])$"_s);
    if (const auto match = span.match(given); match.hasMatch()) {
        const qint64 n = match.captured(1).toLongLong();
        const QString unit = match.captured(2);
        // Units have fixed lengths: "7d" goes back 7 * 86400 = 604800 seconds, even across a clock
        // change.
        const qint64 seconds = unit == u"m"_s ? 60 : unit == u"h"_s ? 3600 : 86400;
        return now.addSecs(-n * seconds);
    }
    if (const QDateTime time = QDateTime::fromString(given, Qt::ISODateWithMs); time.isValid())
        return time;
    // A day counts from its first moment in local time, so 2026-12-18 includes that whole day.
    if (const QDate day = QDate::fromString(given, Qt::ISODate); day.isValid())
        return day.startOfDay();
    return std::nullopt;
}

// Filters the change log by device and time, then prints what is left as JSON or as a table, in
// the log's order. An empty `serial` or `since` leaves that filter out.
class HistoryCommand : public CliCommand
{
public:
    std::string serial;
    std::string since;
    bool json = false;

    bool takeJson() override
    {
        json = true;
        return true;
    }

    QCoro::Task<int> run(CliSession &session) override
    {
        std::optional<QDateTime> from;
        if (!since.empty()) {
            // The clock is read once, so a span is measured from the same moment for every entry.
            // An unreadable time ends the command before the log is consulted.
            from = sinceTime(q(since), QDateTime::currentDateTime());
            if (!from) {
                printErr(session.texts().historySinceRefused(q(since)));
                co_return kExitUsage;
            }
        }
        const ChangeLog &log = session.core().changeLog();
        QList<ChangeEntry> shown;
        for (const ChangeEntry &entry : log.entries()) {
            // The whole serial number must match; part of one finds nothing.
            if (!serial.empty() && entry.serialNumber.compare(q(serial), Qt::CaseInsensitive) != 0)
                continue;
            // An entry stamped exactly at `from` is kept.
            if (from && entry.time < *from)
                continue;
            shown << entry;
        }
        // Tested before the empty case, so a script gets an empty array to parse when nothing
        // matched.
        if (json) {
            QJsonArray array;
            for (const ChangeEntry &entry : std::as_const(shown))
                array.append(changeEntryJson(entry));
            printOut(jsonText(QJsonDocument(array), true));
            co_return kExitDone;
        }
        // Finding nothing is not a failure: the exit code stays kExitDone, and quiet mode drops
        // the message.
        if (shown.isEmpty()) {
            if (!session.quiet())
                printErr(session.texts().historyEmpty(log.file().path()));
            co_return kExitDone;
        }
        QList<QStringList> rows;
        for (const ChangeEntry &entry : std::as_const(shown)) {
            // The cells must keep the order of the columns in historyHeader().
            rows << QStringList{entry.time.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s),
                                entry.user,
                                entry.program,
                                entry.deviceType + u' ' + entry.serialNumber,
                                changeOperationName(entry.operation),
                                changeOutcomeName(entry.outcome),
                                changesSummary(entry)};
        }
        // table() escapes every cell: the log holds what devices named themselves.
        printOut(table(session.texts().historyHeader(), rows));
        co_return kExitDone;
    }
};
} // namespace

void addHistoryCommand(CommandLine &line)
{
    auto command = std::make_unique<HistoryCommand>();
    // Taken before the move, which leaves `command` null. The object itself does not move, so the
    // options below can bind to its fields.
    HistoryCommand &c = *command;
    CLI::App *sub = line.add(std::move(command), "history",
                             "Show the change log: every write either tool made to a device",
                             "  kelvarion-cli history HUB3-000101 --since 7d\n"
                             "  kelvarion-cli history --since 2026-12-01 --json");
    sub->add_option("SERIAL", c.serial, "Only this device's changes (any letter case)");
    sub->add_option("--since", c.since,
                    "Only changes from this time on: 2026-12-18T07:30, 2026-12-18, or 90m, 12h, 7d "
                    "back from now")
        ->type_name("TIME");
    sub->add_flag("--json", c.json, "As JSON");
}
