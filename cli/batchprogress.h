#pragma once

#include "batchcontroller.h"

#include <QElapsedTimer>
#include <QString>

// The progress of a batch on standard error: one bar on a terminal, redrawn
// at most ten times a second, and nothing otherwise (the lines of the
// devices that end say enough in a log). Lines for standard output go
// through line(), which takes the bar away first and draws it again after,
// so the two never share a line.
class BatchProgress
{
public:
    explicit BatchProgress(bool quiet);

    void show(const BatchState &state);
    // Prints one line on standard output.
    void line(const QString &text);
    // Prints one line on standard error.
    void note(const QString &text);
    // The batch has ended: the bar leaves its line.
    void finish();

private:
    void draw();
    void clear();

    bool m_terminal = false;
    bool m_quiet = false;
    bool m_shown = false;
    QString m_bar;
    QElapsedTimer m_lastDraw;
};

// How far a batch has come, from 0 to 1: an ended device counts whole, a
// running upload by its progress.
double batchFraction(const BatchState &state);
