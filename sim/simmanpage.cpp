/*
 * Builds a manual page as roff text from two fixed blocks and a list of command-line options.
 * simulatorManPage() writes title, NAME and SYNOPSIS, then the first block, the entries of the
 * visible options and the second block, and returns the result as UTF-8. Text handed in by the
 * caller passes through roff() once on its way into the page; the fixed strings already carry
 * their escapes and must not pass through it, or their backslashes would be printed.
 */
#include "simmanpage.h"

#include <QCommandLineOption>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {
// Text as roff: backslashes escaped, hyphens as hyphen-minus (option names
// must stay copyable), and no line starting with a control character.
QString roff(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        // Backslashes go first: the other way round, the backslash put before a hyphen would
        // itself be escaped. So --fleet becomes \-\-fleet, and a\b becomes a\eb.
        line.replace(u'\\', u"\\e"_s).replace(u'-', u"\\-"_s);
        // Roff reads a line that starts with a dot or an apostrophe as a request and not as text.
        // The zero-width \& in front prevents that; it is added after the escaping, which would
        // otherwise break it.
        if (line.startsWith(u'.') || line.startsWith(u'\''))
            line.prepend(u"\\&"_s);
    }
    return lines.join(u'\n');
}

// Forms a tagged paragraph: the line after .TP is the tag, the description its indented body.
// Names t and trace with value name file give \fB\-t\fR, \fB\-\-trace\fR \fIfile\fR as the tag.
QString optionEntry(const QCommandLineOption &option)
{
    QStringList names;
    for (const QString &name : option.names())
        names << u"\\fB"_s + roff((name.size() == 1 ? u"-"_s : u"--"_s) + name) + u"\\fR"_s;
    QString entry = u".TP\n"_s + names.join(u", "_s);
    if (!option.valueName().isEmpty())
        entry += u" \\fI"_s + roff(option.valueName()) + u"\\fR"_s;
    return entry + u'\n' + roff(option.description()) + u'\n';
}

// What the page says beside the options. Exit codes are those of main().
constexpr auto kDescription = R"(.SH DESCRIPTION
\fBkelvarion\-devicesim\fR answers the network gateways' UDP protocol as the
devices of a fleet file would: every device answers from its own IPv4
address on port 43439, to broadcast, to multicast (224.0.0.1) and to unicast
at its address, keeps its settings, parameters and key while it runs, takes
firmware uploads through its bootloader and restarts. It is meant for test
labs and for trying \fBkelvarion\fR(1) and \fBkelvarion\-cli\fR(1) without
hardware.
.PP
One process plays one fleet. It runs until SIGTERM or SIGINT, which end it
cleanly with a complete trace.
)";

// A raw string, so roff escapes stand here with single backslashes; the text must not contain a
// closing parenthesis directly followed by a double quote, which would end it. The \e in the
// example prints the shell's line continuation.
constexpr auto kAfterOptions = R"(.SH SAFETY
Fleet addresses lie in 198.18.0.0/15, the range set aside for network tests,
or, for a fleet on segment \(lqloopback\(rq, in 127.0.0.0/8. Before anything
listens, every device address must be on one of the machine's interfaces,
and the simulator takes broadcast and multicast only where no interface
carries an IPv4 address outside 198.18.0.0/15: started in an ordinary
network it refuses to run. Kelvarion's sources bring \fBscripts/lab\fR, which
builds a private network of Linux network namespaces around it. Loopback
fleets need no lab; they answer unicast only.
.SH FLEET FILES
JSON: \fBsegment\fR (1, 2, 3 or \(lqloopback\(rq), optional \fBdefaults\fR
merged under every device, and \fBdevices\fR, each with at least
\fBdeviceType\fR, \fBserialNumber\fR and \fBaddress\fR; further members give
the version, network settings, parameters, key, protected requests,
bootloader and fault switches. Unknown members are refused, and a fleet
that cannot be played is refused at start with a line naming the file, the
device and the field. Key values never appear in a message or a trace.
Sample fleets are in /usr/share/doc/kelvarion\-devicesim/examples/.
.SH TRACE
With \fB\-\-trace\fR, one JSON object per line and datagram: direction, time,
device, how it arrived (unicast, broadcast, multicast), sender, opcode,
outcome and, for refusals, the reason. No payload bytes are written.
.SH EXIT STATUS
.TP
0
ended by SIGTERM or SIGINT, or \fB\-\-check\fR or \fB\-\-print\-addresses\fR done
.TP
1
an unknown option; or it could not start: sockets, addresses, trace
file, ready file or file descriptors; or \fB\-\-exit\-with\-parent\fR found
its parent gone
.TP
2
no fleet file, or one that cannot be played
.SH EXAMPLES
Check a fleet file:
.PP
.nf
.RS
kelvarion\-devicesim \-\-fleet /usr/share/doc/kelvarion\-devicesim/examples/demo.json \-\-check
.RE
.fi
.PP
Play the loopback sample, with a trace, and ask one of its devices directly:
.PP
.nf
.RS
kelvarion\-devicesim \-\-fleet /usr/share/doc/kelvarion\-devicesim/examples/loopback.json \e
    \-\-trace /tmp/sim.trace &
kelvarion\-cli scan \-\-address 127.0.43.1
.RE
.fi
.SH SEE ALSO
\fBkelvarion\fR(1), \fBkelvarion\-cli\fR(1)
)";
} // namespace

QByteArray simulatorManPage(const QString &description, const QList<QCommandLineOption> &options,
                            const QString &version)
{
    QString page = u".TH KELVARION\\-DEVICESIM 1 \"\" \"kelvarion\\-devicesim "_s + roff(version) +
                   u"\" \"User Commands\"\n"_s;
    QString summary = description;
    // A NAME line is a phrase without a full stop, while the description may be written as a
    // sentence.
    if (summary.endsWith(u'.'))
        summary.chop(1);
    page += u".SH NAME\nkelvarion\\-devicesim \\- "_s + roff(summary) + u'\n';
    page +=
        u".SH SYNOPSIS\n.B kelvarion\\-devicesim\n\\fB\\-\\-fleet\\fR \\fIfile\\fR [\\fIoptions\\fR]\n"_s;
    page += QString::fromUtf8(kDescription);
    page += u".SH OPTIONS\n"_s;
    for (const QCommandLineOption &option : options) {
        if (!(option.flags() & QCommandLineOption::HiddenFromHelp))
            page += optionEntry(option);
    }
    page += QString::fromUtf8(kAfterOptions);
    return page.toUtf8();
}
