#include "stoprequest.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
#ifdef Q_OS_WIN
QPointer<StopRequest> g_instance;

// Runs on a thread of its own: the request is handed to the event loop.
BOOL WINAPI consoleEvent(DWORD event)
{
    const int signalNumber = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    if (StopRequest *instance = g_instance.data())
        QMetaObject::invokeMethod(
            instance, [instance, signalNumber] { instance->request(signalNumber); },
            Qt::QueuedConnection);
    return TRUE;
}
#else
// A signal handler may do little safely; writing one byte to a pipe is one
// of those things, and the event loop hears it through the read end.
int g_pipe[2] = {-1, -1};
struct sigaction g_previousInt;
struct sigaction g_previousTerm;

// The byte is the signal's number, which says how the command was ended.
void onSignal(int signalNumber)
{
    const char byte = char(signalNumber);
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
}
#endif
} // namespace

StopRequest::StopRequest()
{
#ifdef Q_OS_WIN
    g_instance = this;
    SetConsoleCtrlHandler(consoleEvent, TRUE);
#else
    if (::pipe(g_pipe) != 0)
        return;
    for (int end : g_pipe)
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopRequest::pipeReadable);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &g_previousInt);
    ::sigaction(SIGTERM, &action, &g_previousTerm);
#endif
}

StopRequest::~StopRequest()
{
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(consoleEvent, FALSE);
#else
    if (g_pipe[0] < 0)
        return;
    ::sigaction(SIGINT, &g_previousInt, nullptr);
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
#endif
}

void StopRequest::pipeReadable()
{
#ifndef Q_OS_WIN
    char bytes[16];
    const auto read = ::read(g_pipe[0], bytes, sizeof bytes);
    request(read > 0 ? int(bytes[0]) : SIGINT);
#endif
}

void StopRequest::request(int signalNumber)
{
    if (m_requested)
        return;
    m_requested = true;
    m_signal = signalNumber;
    Q_EMIT requested();
}
