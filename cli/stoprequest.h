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
    // What the signal handlers end in, on the event loop's thread.
    void request();

Q_SIGNALS:
    void requested();

private:
    bool m_requested = false;
    QSocketNotifier *m_notifier = nullptr;
};
