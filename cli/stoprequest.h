#pragma once

#include <QObject>

class QSocketNotifier;

// Ctrl+C or a termination request (SIGINT, SIGTERM; the console's Ctrl+C
// and close on Windows) asks a long-running command to end; the command
// finishes its line and leaves with its own exit code. Only one may exist
// at a time; the previous handlers come back when it goes.
class StopRequest : public QObject
{
    Q_OBJECT

public:
    StopRequest();
    ~StopRequest() override;

    bool isRequested() const { return m_requested; }
    // The signal that asked first (SIGINT for the console's Ctrl+C, SIGTERM
    // for its close on Windows); 0 before any did.
    int signalNumber() const { return m_signal; }
    // What the signal handlers end in, on the event loop's thread.
    void request(int signalNumber);

Q_SIGNALS:
    void requested();

private:
    void pipeReadable();

    bool m_requested = false;
    int m_signal = 0;
    QSocketNotifier *m_notifier = nullptr;
};
