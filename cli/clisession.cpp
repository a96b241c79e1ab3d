#include "clisession.h"

#include "networkinterfaces.h"
#include "scanrunner.h"

#include <QLoggingCategory>

#include <qcoro/qcorosignal.h>

#include <chrono>
#include <cstdio>

namespace {
bool g_verbose = false;

// Diagnostics go to standard error as plain lines, and only when asked for;
// standard output carries results alone.
void writeMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    const bool diagnosticLine = context.category && qstrcmp(context.category, "kelvarion") == 0;
    if (diagnosticLine && !g_verbose)
        return;
    const QByteArray line = message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

// Far beyond any scan: quiet ends it after seconds.
constexpr std::chrono::minutes kScanLimit{10};
} // namespace

CliSession::CliSession(bool verbose)
    : m_client(std::make_shared<UdpClient>()), m_repository(m_client), m_deviceList(m_repository)
{
    g_verbose = verbose;
    qInstallMessageHandler(writeMessage);
    raiseOpenFileLimit();
}

QCoro::Task<DeviceList> CliSession::scan()
{
    ScanRunner runner(m_deviceList, m_repository);
    runner.start();
    const auto result = co_await qCoro(&runner, &ScanRunner::done, kScanLimit);
    co_return result ? *result : DeviceList{};
}
