#include "clicommands.h"

#include "clioutput.h"
#include "clisession.h"
#include "commandsteps.h"
#include "searchaddressescommand.h"

#include <QCoreApplication>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace {
void addCommonOptions(CLI::App *app, CommonOptions &options)
{
    app->add_flag("--verbose", options.verbose, "Write the diagnostic lines to standard error");
    app->add_flag("-q,--quiet", options.quiet,
                  "Print only what went wrong and the data asked for: no success lines, no "
                  "progress");
    app->add_option("--key-file", options.keyFile, "File whose first line is the key as text");
    app->add_option("--hex-key-file", options.hexKeyFile,
                    "File whose first line is the key in hexadecimal digits");
    app->add_flag("--save-key", options.saveKey, "Remember the key in the key store");
    app->add_flag("--no-prompt", options.noPrompt, "Never ask for a key on the terminal");
}

QCoro::Task<int> runChosen(CliSession &session, CliCommand &command)
{
    int code = kExitRefused;
    try {
        code = co_await command.run(session);
    } catch (const std::exception &e) {
        // The last resort: whatever ended the command is said, and the
        // run ends with a failure instead of an abort.
        printErr(displayText(QString::fromUtf8(e.what())));
    }
    // The operation's own outcome is out already; a key that was to be kept
    // and was not still fails the run.
    if (const QString failure = session.keySaveFailure(); !failure.isEmpty()) {
        printErr(session.texts().keySaveWarning(failure));
        if (code == kExitDone)
            code = kExitRefused;
    }
    co_return code;
}
} // namespace

CLI::App *CommandLine::add(std::unique_ptr<CliCommand> command, const std::string &name,
                           const std::string &description, const std::string &examples,
                           CLI::App *parent)
{
    CLI::App *sub = (parent ? parent : &app)->add_subcommand(name, description);
    addCommonOptions(sub, common);
    if (!examples.empty())
        sub->footer("Examples:\n" + examples);
    CliCommand *raw = command.get();
    sub->callback([this, raw] { chosen = raw; });
    commands.push_back(std::move(command));
    return sub;
}

void addCommands(CommandLine &line)
{
    addCommonOptions(&line.app, line.common);
    // The commands that print JSON take --json after their name as well.
    line.app.add_flag("--json", line.common.json,
                      "JSON output, for the commands that have it (scan, info, params, apply, history)");
    addReadCommands(line);
    addNetworkCommands(line);
    addParamsCommand(line);
    addChangeKeyCommand(line);
    addRestartCommands(line);
    addFirmwareCommand(line);
    addApplyCommand(line);
    addBackupCommands(line);
    addHistoryCommand(line);
    addKeysCommands(line);
    addSearchAddressesCommands(line);
}

int runCommand(QCoreApplication &app, CommandLine &line)
{
    if (!line.chosen)
        return kExitUsage;
    const CommonOptions &o = line.common;
    CliSession session(o.verbose, KeySources{q(o.keyFile), q(o.hexKeyFile), o.saveKey, o.noPrompt});
    session.setQuiet(o.quiet);
    // Before anything is sent.
    if (o.json && !line.chosen->takeJson()) {
        printErr(session.texts().noJsonOutput());
        return kExitUsage;
    }
    if (!useAddressOptions(session, o.addresses))
        return kExitUsage;
    int exitCode = kExitUsage;
    // Started from inside the event loop: a command that ends before its
    // first wait must still find a loop to quit.
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(runChosen(session, *line.chosen), &app, [&exitCode](int code) {
            exitCode = code;
            QCoreApplication::quit();
        });
    });
    app.exec();
    return exitCode;
}
