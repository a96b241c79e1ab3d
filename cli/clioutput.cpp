#include "clioutput.h"

#include "devicelistformats.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void printErr(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

namespace {
bool hidden(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

#ifndef _WIN32
// The prompt's terminal settings, for the signal handlers: restoring them
// takes one tcsetattr, which a handler may call.
termios g_savedTerminal{};
termios g_silentTerminal{};
volatile sig_atomic_t g_silenced = 0;

// The signals that end a program while it waits at the prompt, and Ctrl+Z,
// which stops it.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_previous[std::size(kEndingSignals)];
struct sigaction g_previousStop;

void restoreTerminal()
{
    if (g_silenced) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
        g_silenced = 0;
    }
}

// Gives the terminal back, then lets the signal do what it would have done
// without the prompt: the shell sees the program ended by it.
void onEndingSignal(int signal)
{
    restoreTerminal();
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    ::raise(signal);
}

// Stopped with echo off, the shell the user returns to would not echo
// either; the prompt silences the terminal again when continued.
void onStopSignal(int)
{
    const int saved = errno;
    const bool wasSilenced = g_silenced;
    restoreTerminal();
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    struct sigaction ours;
    ::sigaction(SIGTSTP, &plain, &ours);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    ::raise(SIGTSTP);
    // Continued.
    ::sigaction(SIGTSTP, &ours, nullptr);
    if (wasSilenced) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_silentTerminal);
        g_silenced = 1;
    }
    errno = saved;
}

// Silences the terminal for its lifetime, the handlers that undo it in place.
class SilentTerminal
{
public:
    SilentTerminal()
    {
        if (::tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0)
            return;
        g_silentTerminal = g_savedTerminal;
        g_silentTerminal.c_lflag &= ~tcflag_t(ECHO);
        struct sigaction action = {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        action.sa_handler = onEndingSignal;
        for (size_t i = 0; i < std::size(kEndingSignals); ++i)
            ::sigaction(kEndingSignals[i], &action, &g_previous[i]);
        action.sa_handler = onStopSignal;
        ::sigaction(SIGTSTP, &action, &g_previousStop);
        m_active = true;
        // Handlers first: a signal between the two must find them.
        g_silenced = 1;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_silentTerminal);
    }

    ~SilentTerminal()
    {
        if (!m_active)
            return;
        restoreTerminal();
        for (size_t i = 0; i < std::size(kEndingSignals); ++i)
            ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
        ::sigaction(SIGTSTP, &g_previousStop, nullptr);
    }

    SilentTerminal(const SilentTerminal &) = delete;
    SilentTerminal &operator=(const SilentTerminal &) = delete;

private:
    bool m_active = false;
};

// Reads one line from the descriptor, byte by byte so nothing after the
// line is taken from a pipe; at most kMaxKeyLineBytes of it are kept.
LineRead readLine(int fd)
{
    LineRead result;
    QByteArray bytes;
    bool any = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        any = true;
        if (c == '\n')
            break;
        if (bytes.size() < kMaxKeyLineBytes)
            bytes += c;
        else
            result.tooLong = true;
    }
    if (!any || result.tooLong)
        return result;
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    result.line = QString::fromUtf8(bytes);
    return result;
}
#else
// The console's mode while a hidden prompt waits; its console handler puts
// the echo back before Ctrl+C or a closing window ends the program, since
// the console outlives the program and would stay silent.
HANDLE g_promptConsole = nullptr;
DWORD g_consoleMode = 0;

BOOL WINAPI restoreConsoleEcho(DWORD)
{
    SetConsoleMode(g_promptConsole, g_consoleMode);
    return FALSE; // the program ends as it would have without the prompt
}

// One line typed on the console, at most kMaxKeyLineBytes of it kept.
LineRead readConsoleLine(HANDLE console)
{
    LineRead result;
    QString text;
    qsizetype bytes = 0;
    bool any = false;
    wchar_t buffer[256];
    for (;;) {
        DWORD got = 0;
        if (!ReadConsoleW(console, buffer, DWORD(std::size(buffer)), &got, nullptr) || got == 0)
            break;
        any = true;
        QString chunk = QString::fromWCharArray(buffer, int(got));
        const qsizetype end = chunk.indexOf(u'\n');
        if (end >= 0)
            chunk.truncate(end);
        bytes += chunk.toUtf8().size();
        if (bytes <= kMaxKeyLineBytes + 1)
            text += chunk;
        else
            result.tooLong = true;
        if (end >= 0)
            break;
    }
    if (text.endsWith(u'\r'))
        text.chop(1);
    if (text.toUtf8().size() > kMaxKeyLineBytes)
        result.tooLong = true;
    if (any && !result.tooLong)
        result.line = text;
    return result;
}
#endif
} // namespace

QString displayText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!hidden(c))
            out += c;
        else if (c.unicode() < 0x100)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

LineRead readHiddenLine(const QString &question)
{
#ifndef _WIN32
    if (!::isatty(STDIN_FILENO))
        return {};
    LineRead read;
    {
        // Silent before the question shows: a key typed at once is not seen.
        const SilentTerminal silent;
        const QByteArray prompt = question.toUtf8();
        std::fwrite(prompt.constData(), 1, size_t(prompt.size()), stderr);
        std::fflush(stderr);
        read = readLine(STDIN_FILENO);
    }
    std::fputs("\n", stderr);
    return read;
#else
    HANDLE console = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (console == nullptr || console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode))
        return {};
    g_promptConsole = console;
    g_consoleMode = mode;
    SetConsoleCtrlHandler(restoreConsoleEcho, TRUE);
    // Silent before the question shows, as on a terminal.
    SetConsoleMode(console, (mode & ~DWORD(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT
                                | ENABLE_PROCESSED_INPUT);
    const QByteArray prompt = question.toUtf8();
    std::fwrite(prompt.constData(), 1, size_t(prompt.size()), stderr);
    std::fflush(stderr);
    const LineRead read = readConsoleLine(console);
    SetConsoleMode(console, mode);
    SetConsoleCtrlHandler(restoreConsoleEcho, FALSE);
    std::fputs("\n", stderr);
    return read;
#endif
}

LineRead readFirstLine(const QString &path)
{
    LineRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.systemError = file.errorString();
        return result;
    }
    // One byte over the limit, and the line break: enough to tell a line
    // that fits from one that does not, whatever follows.
    QByteArray bytes = file.readLine(kMaxKeyLineBytes + 3);
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError) {
        result.systemError = file.errorString();
        return result;
    }
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    if (bytes.size() > kMaxKeyLineBytes) {
        result.tooLong = true;
        return result;
    }
    result.line = QString::fromUtf8(bytes);
    return result;
}

bool isUsableKeyText(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString jsonText(const QJsonDocument &document, bool indented)
{
    const QString json = QString::fromUtf8(
        document.toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact));
    QString out;
    out.reserve(json.size());
    // Every character JSON leaves raw and displayText would escape is an
    // invisible one inside a string: a \u escape there means the same.
    for (const QChar c : json) {
        if (hidden(c) && c != u'\n')
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString diagnosticLine(const QString &message)
{
    return displayText(message);
}

qsizetype displayWidth(const QString &text)
{
    qsizetype width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
            || category == QChar::Other_Format)
            continue;
        // The wide and fullwidth blocks of East Asian scripts, as terminals
        // draw them (Unicode's East_Asian_Width W and F).
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E)
                          || (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF)
                          || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
                          || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF)
                          || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
                          || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F)
                          || (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

QString table(const QStringList &header, const QList<QStringList> &rows)
{
    QList<QStringList> all{header};
    for (const QStringList &row : rows) {
        QStringList shown;
        for (const QString &cell : row)
            shown << displayText(cell);
        all << shown;
    }
    QList<qsizetype> widths(header.size(), 0);
    for (const auto &row : all)
        for (qsizetype i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = qMax(widths[i], displayWidth(row[i]));
    QString out;
    for (const auto &row : all) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size())
                line += QString(widths[i] + 2 - displayWidth(row[i]), u' ');
        }
        out += line + u'\n';
    }
    return out;
}

namespace {
QString yesNo(bool b)
{
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

QString valueText(const DeviceConfigurationParameter &p)
{
    if (!p.data.isValid())
        return QStringLiteral("-");
    if (p.dataType == DataType::Bool)
        return p.data.toBool() ? QStringLiteral("on") : QStringLiteral("off");
    return p.data.toString();
}
} // namespace

QString deviceInfoText(const UdpDevice &d)
{
    QList<QStringList> rows{
        {QStringLiteral("Serial number"), d.serialNumber},
        {QStringLiteral("Device type"), d.deviceType},
        {QStringLiteral("Firmware version"), d.version},
        {QStringLiteral("Protocol version"), QString::number(d.protocolVersion)},
        {QStringLiteral("Reply from"), d.identifyFrom.toString()},
        {QStringLiteral("Network interface"), d.networkInterface ? d.networkInterface->name : QStringLiteral("-")},
    };
    for (const auto &s : d.services)
        rows.append({QStringLiteral("Service"), QStringLiteral("protocol %1, port %2").arg(s.protocol).arg(s.port)});
    if (d.networkAddress) {
        const NetworkAddress &a = *d.networkAddress;
        rows.append({QStringLiteral("IP address"), a.ipAddress.toString()});
        rows.append({QStringLiteral("Subnet mask"), a.subnetMask.toString()});
        rows.append({QStringLiteral("Default gateway"), a.defaultGateway.toString()});
        rows.append({QStringLiteral("Preferred DNS"), a.preferredDNS.toString()});
        rows.append({QStringLiteral("Alternative DNS"), a.alternativeDNS.toString()});
    }
    if (d.configuration) {
        const NetworkConfiguration &c = *d.configuration;
        rows.append({QStringLiteral("Configured IP address"), c.ipAddress.toString()});
        rows.append({QStringLiteral("Configured subnet mask"), c.subnetMask.toString()});
        rows.append({QStringLiteral("Configured gateway"), c.defaultGateway.toString()});
        rows.append({QStringLiteral("Configured DNS"), c.preferredDNS.toString() + QStringLiteral(", ") + c.alternativeDNS.toString()});
        rows.append({QStringLiteral("DHCP"), yesNo(c.dhcp)});
        rows.append({QStringLiteral("Auto IP"), yesNo(c.autoIp)});
        rows.append({QStringLiteral("Network encryption"), yesNo(c.networkEncryption)});
        rows.append({QStringLiteral("Default key active"), yesNo(c.defaultKeyActive)});
        rows.append({QStringLiteral("DNS name"), c.dnsName});
    }
    rows.append({QStringLiteral("Key set"), yesNo(d.aesKey.has_value())});
    rows.append({QStringLiteral("Key verified"), yesNo(d.keyVerified)});
    rows.append({QStringLiteral("Key stored"), yesNo(d.keyStored)});
    QString out;
    for (const auto &row : rows)
        out += (row[0] + u':').leftJustified(24) + displayText(row[1]) + u'\n';
    return out;
}

QJsonObject deviceInfoJson(const UdpDevice &d)
{
    QJsonObject o = deviceJson(d);
    if (d.configuration) {
        const NetworkConfiguration &c = *d.configuration;
        o.insert(QStringLiteral("configuration"),
                 QJsonObject{{QStringLiteral("ipAddress"), c.ipAddress.toString()},
                             {QStringLiteral("subnetMask"), c.subnetMask.toString()},
                             {QStringLiteral("defaultGateway"), c.defaultGateway.toString()},
                             {QStringLiteral("preferredDNS"), c.preferredDNS.toString()},
                             {QStringLiteral("alternativeDNS"), c.alternativeDNS.toString()},
                             {QStringLiteral("dhcp"), c.dhcp},
                             {QStringLiteral("autoIp"), c.autoIp},
                             {QStringLiteral("networkEncryption"), c.networkEncryption},
                             {QStringLiteral("defaultKeyActive"), c.defaultKeyActive},
                             {QStringLiteral("extraByte"), c.extraByte},
                             {QStringLiteral("dnsName"), c.dnsName}});
    } else {
        o.insert(QStringLiteral("configuration"), QJsonValue::Null);
    }
    o.insert(QStringLiteral("keySet"), d.aesKey.has_value());
    o.insert(QStringLiteral("keyVerified"), d.keyVerified);
    return o;
}

QString parametersTable(const UdpDevice &d)
{
    QList<QStringList> rows;
    for (const auto &p : d.parameters)
        rows.append({QString::number(p.id), p.name, dataTypeName(p.dataType), valueText(p),
                     p.maxLength < 0 ? QStringLiteral("-") : QString::number(p.maxLength)});
    return table({QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("TYPE"),
                  QStringLiteral("VALUE"), QStringLiteral("MAX LENGTH")},
                 rows);
}

QJsonObject parametersJson(const UdpDevice &d)
{
    QJsonArray list;
    for (const auto &p : d.parameters) {
        QJsonValue value = QJsonValue::Null;
        if (p.data.isValid()) {
            if (p.dataType == DataType::Bool)
                value = p.data.toBool();
            else if (p.dataType == DataType::string || p.dataType == DataType::stringenc)
                value = p.data.toString();
            else
                value = p.data.toDouble();
        }
        list.append(QJsonObject{{QStringLiteral("id"), p.id},
                                {QStringLiteral("name"), p.name},
                                {QStringLiteral("dataType"), dataTypeName(p.dataType)},
                                {QStringLiteral("value"), value},
                                {QStringLiteral("maxLength"), p.maxLength}});
    }
    return QJsonObject{{QStringLiteral("serialNumber"), d.serialNumber},
                       {QStringLiteral("parameters"), list}};
}
