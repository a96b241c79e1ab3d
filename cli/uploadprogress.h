#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

// Upload progress on standard error: a bar with blocks, rate and time left on
// a terminal; one plain line per step otherwise, so logs stay readable.
// Nothing at all when quiet.
class UploadProgress
{
public:
    explicit UploadProgress(const QList<QByteArray> &blocks, bool quiet = false);
    void show(int value);
    // A line of its own on standard error, also when quiet.
    void note(const QString &text);
    // The upload has ended; a finished one is shown at 100 %, which no step
    // of it reports.
    void finish(bool succeeded);
    // The last value shown, for saying where a failed upload stopped.
    int lastValue() const { return m_last; }
    // The block a per-block value stands for, counted from 0: the first one
    // reported with that value.
    qsizetype blockFor(int value) const;
    qsizetype blockCount() const { return m_sizes.size(); }

private:
    QString blockLine(int value) const;

    QList<qint64> m_sizes;
    QList<qint64> m_sentBefore; // bytes of the blocks before each one
    bool m_terminal;
    bool m_quiet;
    bool m_barShown = false;
    int m_last = 0;
    QElapsedTimer m_blocksStarted;
};

// Names the steps of an upload before its blocks.
QString uploadStepText(int value);
