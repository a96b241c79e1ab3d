/*
 * Turns upload progress values into text on standard error, either as one bar line redrawn in
 * place or as separate lines. The constructor turns the block list into sizes and running byte
 * sums. show() then picks a step text, a block line or the closing text, and blockLine() maps the
 * value back to a block to estimate rate and time left. note() and finish() share m_barShown with
 * show(), so that an open bar line is ended before other text follows.
 */
#include "uploadprogress.h"

#include "firmwareupload.h"

#include <cmath>
#include <cstdio>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {
constexpr int kBarWidth = 30;
constexpr int kDone = 100;
// Below this much time a rate says nothing yet.
constexpr qint64 kMinRateMs = 500;

QString duration(qint64 seconds)
{
    // Minutes are not folded into hours: 125 gives "2:05", 3700 gives "61:40".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void writeErr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
} // namespace

QString uploadStepText(int value)
{
    switch (value) {
    case FirmwareProgress::started:
        return QStringLiteral("asking the device into its bootloader");
    case FirmwareProgress::bootloaderRequested:
        return QStringLiteral("waiting for the bootloader");
    case FirmwareProgress::waited:
        return QStringLiteral("looking for the bootloader");
    case FirmwareProgress::identified:
        return QStringLiteral("announcing the update");
    case FirmwareProgress::updateAnnounced:
        return QStringLiteral("reading the firmware file");
    case FirmwareProgress::fileRead:
        return QStringLiteral("sending the blocks");
    default:
        return {};
    }
}

UploadProgress::UploadProgress(const QList<QByteArray> &blocks, bool quiet)
#ifndef _WIN32
    : m_terminal(::isatty(STDERR_FILENO)),
#else
    : m_terminal(false),
#endif
      m_quiet(quiet)
{
    qint64 sent = 0;
    for (const QByteArray &block : blocks) {
        m_sizes << block.size();
        // Blocks of 100, 200 and 50 bytes give 0, 100 and 300.
        m_sentBefore << sent;
        sent += block.size();
    }
}

qsizetype UploadProgress::blockFor(int value) const
{
    const qsizetype n = m_sizes.size();
    if (n == 0 || value < blockProgress(0, n))
        return 0;
    // blockProgress is monotonic in the index: the first index reaching it.
    qsizetype low = 0;
    // A value beyond the last block's still ends at the last index, as high starts there.
    qsizetype high = n - 1;
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        if (blockProgress(mid, n) < value)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

QString UploadProgress::blockLine(int value) const
{
    const qsizetype n = m_sizes.size();
    const qsizetype block = blockFor(value);
    QString line = QStringLiteral("%1%  block %2/%3").arg(value, 3).arg(block + 1).arg(n);
    const qint64 elapsed = m_blocksStarted.isValid() ? m_blocksStarted.elapsed() : 0;
    // value() yields 0 for an empty list, so the test below also keeps constLast() from running on
    // one.
    const qint64 sent = m_sentBefore.value(block);
    if (elapsed >= kMinRateMs && sent > 0) {
        const double bytesPerSecond = double(sent) * 1000.0 / double(elapsed);
        // The block being sent counts as left. With 50000 bytes sent in 2000 ms and 60000 left,
        // the line shows 25.0 kB/s and 2.4 s rounded up to 0:03.
        const qint64 left = m_sentBefore.constLast() + m_sizes.constLast() - sent;
        line += QStringLiteral("  %1 kB/s  %2 left")
                    .arg(bytesPerSecond / 1000.0, 0, 'f', 1)
                    .arg(duration(qint64(std::ceil(double(left) / bytesPerSecond))));
    }
    return line;
}

void UploadProgress::show(int value)
{
    // Stored before the quiet check, so lastValue() works in quiet mode too.
    m_last = value;
    if (m_quiet)
        return;
    const bool blockValue = value >= blockProgress(0, qMax<qsizetype>(1, m_sizes.size()));
    // Started once, at the first block value, so the wait for the bootloader does not lower the
    // rate.
    if (blockValue && !m_blocksStarted.isValid())
        m_blocksStarted.start();
    const QString text = value >= kDone ? QStringLiteral("%1%  done").arg(kDone, 3)
                         : blockValue   ? blockLine(value)
                                        : QStringLiteral("%1%  %2").arg(value, 3).arg(uploadStepText(value));
    if (!m_terminal) {
        writeErr(text + u'\n');
        return;
    }
    // 50 fills 15 of 30 places; the bounds keep both repeat counts from going negative.
    const int filled = qBound(0, value * kBarWidth / 100, kBarWidth);
    // The carriage return goes back over the old bar, and the padding wipes what a longer text
    // left behind.
    writeErr(QStringLiteral("\r[") + QString(filled, u'#') + QString(kBarWidth - filled, u'.') + QStringLiteral("] ")
             + text.leftJustified(60));
    m_barShown = true;
}

void UploadProgress::note(const QString &text)
{
    // The bar keeps its line; the note goes below it, and the next step
    // draws the bar again on a line of its own.
    if (m_barShown)
        writeErr(QStringLiteral("\n"));
    m_barShown = false;
    writeErr(text + u'\n');
}

void UploadProgress::finish(bool succeeded)
{
    if (succeeded)
        show(kDone);
    if (m_barShown)
        writeErr(QStringLiteral("\n"));
}
