// kelvarion-devicesim: plays a fleet of gateways over real UDP, for the lab
// and for anyone who wants to try Kelvarion without touching hardware.
#include "fleet.h"
#include "simmanpage.h"
#include "simserver.h"
#include "tracewriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The signal handler takes no context pointer, so the connected pair lives here: the handler
// writes to [1] and the event loop watches [0]. Both stay -1 until quitOnSignals() has made the
// pair.
int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    // A handler may call write(), but not Qt functions, which can allocate or take locks. The
    // value of the byte is irrelevant; it merely makes the other end readable.
    const char byte = 1;
    [[maybe_unused]] const auto ignored = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop normally, so the trace is complete.
void quitOnSignals(QCoreApplication &app)
{
    // Without the pair no handler is installed, so both signals keep their default action and end
    // the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    // The byte stays in the socket until the event loop looks, so a signal that arrives during
    // start-up still ends the program once exec() runs. The notifier is a child of app, which
    // deletes it.
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// One socket per device: a big fleet needs more descriptors than the usual
// soft limit of 1024.
bool raiseFileLimit(qsizetype needed, QString *error)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return true;
    // For 2000 devices main() asks for 2064. With a soft limit of 1024 and a hard one of 4096 the
    // soft limit is raised to 2064; with a hard one of 2048 the message below appears.
    const auto want = static_cast<rlim_t>(needed);
    if (limit.rlim_cur >= want)
        return true;
    // An ordinary process can raise its soft limit no further than the hard one. The message
    // subtracts the 64 that main() adds to the device count, so the two numbers must change
    // together.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < want) {
        *error = u"%1 devices need %2 file descriptors, the limit is %3"_s.arg(needed - 64)
                     .arg(needed)
                     .arg(limit.rlim_max);
        return false;
    }
    limit.rlim_cur = want;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    return true;
}

void fail(const QString &message)
{
    std::fprintf(stderr, "kelvarion-devicesim: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"kelvarion-devicesim"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVARION_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Plays the gateways of a fleet file over UDP."_s);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption fleetOption(u"fleet"_s, u"The fleet file to play."_s, u"file"_s);
    const QCommandLineOption traceOption(
        u"trace"_s, u"Write one JSON line per datagram to this file."_s, u"file"_s);
    const QCommandLineOption readyOption(
        u"ready-file"_s, u"Create this file once every device listens."_s, u"file"_s);
    const QCommandLineOption parentOption(
        u"exit-with-parent"_s, u"Stop when the process that started the simulator ends."_s);
    const QCommandLineOption checkOption(u"check"_s, u"Check the fleet file and exit."_s);
    const QCommandLineOption addressesOption(
        u"print-addresses"_s,
        u"Print the fleet's segment and device addresses, one per line, and exit."_s);
    // The build writes the manual page with it (sim/CMakeLists.txt).
    QCommandLineOption manPageOption(u"write-man-page"_s, u"Write the manual page to this file."_s,
                                     u"file"_s);
    manPageOption.setFlags(QCommandLineOption::HiddenFromHelp);
    const QList<QCommandLineOption> ownOptions{fleetOption,  traceOption, readyOption,
                                               parentOption, checkOption, addressesOption,
                                               manPageOption};
    parser.addOptions(ownOptions);
    // process() itself ends the program for --help, --version and unknown options, so nothing
    // below runs then.
    parser.process(app);

    // Handled before the --fleet check, because writing the page needs no fleet.
    if (parser.isSet(manPageOption)) {
        QFile page(parser.value(manPageOption));
        // addHelpOption() also adds --help-all, without handing it out.
        const QCommandLineOption helpAllOption(
            u"help-all"_s, u"Displays help including Qt specific options."_s);
        const QByteArray text =
            simulatorManPage(parser.applicationDescription(),
                             ownOptions + QList{helpOption, helpAllOption, versionOption},
                             QCoreApplication::applicationVersion());
        if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate) || page.write(text) < 0) {
            fail(page.fileName() + u": "_s + page.errorString());
            return 1;
        }
        return 0;
    }

    // values() has one entry per occurrence, so "--fleet a --fleet b" gives 2 and is refused,
    // where value() would silently take the last. Bad usage and a bad fleet return 2, later
    // failures 1.
    if (!parser.isSet(fleetOption) || parser.values(fleetOption).size() != 1) {
        fail(u"give exactly one --fleet file"_s);
        return 2;
    }
    Fleet fleet;
    try {
        fleet = loadFleet(parser.value(fleetOption));
    } catch (const FleetError &e) {
        fail(e.message());
        return 2;
    }

    // This and --check come after loading, so they also fail on a fleet that cannot be played, and
    // they return before a socket is opened.
    if (parser.isSet(addressesOption)) {
        std::printf("segment %s\n", qPrintable(segmentName(fleet.segment)));
        for (const DeviceModel &device : fleet.devices)
            std::printf("%s\n", qPrintable(device.address.toString()));
        return 0;
    }
    if (parser.isSet(checkOption)) {
        std::printf("%s: %lld devices on segment %s\n", qPrintable(fleet.path),
                    static_cast<long long>(fleet.devices.size()),
                    qPrintable(segmentName(fleet.segment)));
        return 0;
    }

    // A lab killed outright cannot stop its simulators; this way they follow it.
    if (parser.isSet(parentOption)) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent ended before prctl() took effect, its death signal will never come. A
        // parent id of 1 shows that the process has already been adopted.
        if (::getppid() == 1)
            return 1;
    }
    quitOnSignals(app);

    QString error;
    // The extra 64 leaves room for descriptors that are not device sockets, such as the standard
    // streams, the signal pair and the trace.
    if (!raiseFileLimit(fleet.devices.size() + 64, &error)) {
        fail(error);
        return 1;
    }
    // Declared before the server, which gets a pointer to it: locals are destroyed in reverse
    // order, so the trace outlives the server.
    TraceWriter trace;
    if (parser.isSet(traceOption) && !trace.open(parser.value(traceOption), &error)) {
        fail(error);
        return 1;
    }
    SimServer server(fleet, &trace);
    if (!server.start(&error)) {
        fail(error);
        return 1;
    }

    std::printf("kelvarion-devicesim: listening: %lld devices of %s on segment %s\n",
                static_cast<long long>(server.deviceCount()), qPrintable(fleet.path),
                qPrintable(segmentName(fleet.segment)));
    // Standard output to a pipe or file is buffered in full, so without the flush a waiting
    // process would not see the line while the loop runs.
    std::fflush(stdout);
    if (parser.isSet(readyOption)) {
        // Created after start() has succeeded, since others may take its existence as the signal.
        // Leaving the block closes the file, which puts its text on disk before the loop starts.
        QFile ready(parser.value(readyOption));
        if (!ready.open(QIODevice::WriteOnly)) {
            fail(parser.value(readyOption) + u": "_s + ready.errorString());
            return 1;
        }
        ready.write("listening\n");
    }
    return app.exec();
}
