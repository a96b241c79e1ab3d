// The search addresses: where a scan also asks by unicast, for devices that
// no broadcast reaches.
#include "searchaddressescommand.h"

#include "clioutput.h"
#include "clisession.h"
#include "searchentrytext.h"

#include <CLI/CLI.hpp>

namespace {
QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// The reason an entry is refused, printed; false when it is.
bool acceptable(const QString &entry, const QString &option, const MessageCatalogue &catalogue)
{
    const QString error = searchEntryError(entry, catalogue);
    if (error.isEmpty())
        return true;
    printErr(QStringLiteral("%1 \"%2\": %3").arg(option, entry, error));
    return false;
}

int written(bool ok)
{
    if (ok)
        return kExitDone;
    printErr(QStringLiteral("the search addresses could not be written to settings.ini in %1")
                 .arg(KeyStore::defaultFolder()));
    return kExitRefused;
}
} // namespace

void addAddressOption(CLI::App *command, std::vector<std::string> &addresses)
{
    command->add_option("--address", addresses,
                        "Also search SPEC by unicast in this run: an address, a range "
                        "(198.19.5.1-198.19.5.254) or a block of at most a /16 (198.19.5.0/24); "
                        "repeatable")
        ->type_name("SPEC");
}

bool useAddressOptions(CliSession &session, const std::vector<std::string> &addresses)
{
    QStringList entries;
    bool ok = true;
    for (const std::string &address : addresses) {
        const QString entry = normalizedSearchEntry(q(address));
        ok = acceptable(entry, QStringLiteral("--address"), session.catalogue()) && ok;
        entries.append(entry);
    }
    if (ok && !entries.isEmpty())
        session.searchAddresses().addForThisRun(entries);
    return ok;
}

int searchAddressesCommand(CliSession &session, const CliOptions &options)
{
    SearchAddressList &list = session.searchAddresses();
    if (options.subcommand == "list") {
        for (const QString &entry : list.entries())
            printOut(entry + u'\n');
        return kExitDone;
    }
    const QString entry = normalizedSearchEntry(q(options.searchEntry));
    QStringList entries = list.entries();
    if (options.subcommand == "add") {
        if (!acceptable(entry, QStringLiteral("search address"), session.catalogue()))
            return kExitUsage;
        if (entries.contains(entry))
            return kExitDone;
        entries.append(entry);
        return written(list.setEntries(entries));
    }
    if (!entries.removeOne(entry)) {
        printErr(QStringLiteral("\"%1\" is not among the search addresses").arg(entry));
        return kExitUsage;
    }
    return written(list.setEntries(entries));
}

void addSearchAddressesCommand(CLI::App &cli, CliOptions &options)
{
    auto *command = cli.add_subcommand(
        "search-addresses", "The addresses every scan also asks by unicast, kept in settings.ini");
    command->require_subcommand(1);
    command->add_subcommand("list", "The remembered entries, one per line")->callback([&options] {
        options.command = "search-addresses";
        options.subcommand = "list";
    });
    auto *add = command->add_subcommand("add", "Remember one more entry");
    add->add_option("SPEC", options.searchEntry,
                    "An address, a range (first-last) or a block of at most a /16 (address/prefix)")
        ->required();
    add->callback([&options] {
        options.command = "search-addresses";
        options.subcommand = "add";
    });
    auto *remove = command->add_subcommand("remove", "Forget one entry");
    remove->add_option("SPEC", options.searchEntry, "The entry as listed")->required();
    remove->callback([&options] {
        options.command = "search-addresses";
        options.subcommand = "remove";
    });
    command->footer("Examples:\n  kelvarion-cli search-addresses add 198.19.5.0/24\n"
                    "  kelvarion-cli search-addresses add 198.19.9.1-198.19.9.40\n"
                    "  kelvarion-cli search-addresses list\n"
                    "  kelvarion-cli search-addresses remove 198.19.5.0/24");
}
