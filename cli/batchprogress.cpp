/*
 * Keeps one self-overwriting progress line on standard error while a batch runs. show() turns the
 * state into the text in m_bar, and draw() writes it unless the last draw was too recent. line()
 * and note() wipe the bar with clear(), print their text and draw m_bar again, so a text that
 * show() held back still appears there. finish() empties m_bar, which stops later lines from
 * bringing the bar back.
 */
#include "batchprogress.h"

#include "clioutput.h"
#include "firmwareupload.h"

#include <cstdio>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {
constexpr int kBarWidth = 30;
// Redrawing faster than this only costs a terminal's time.
constexpr qint64 kRedrawMs = 100;

void writeErr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
} // namespace

double batchFraction(const BatchState &state)
{
    // Without this an empty batch would divide 0 by 0; it counts as complete.
    if (state.items.isEmpty())
        return 1;
    double done = 0;
    for (const BatchItem &item : state.items) {
        if (item.hasEnded())
            done += 1;
        else if (item.status == BatchItemStatus::running && state.kind == BatchKind::firmware)
            done += qBound(0, item.step.progress, 100) / 100.0;
    }
    return done / double(state.items.size());
}

BatchProgress::BatchProgress(bool quiet)
#ifndef _WIN32
    : m_terminal(::isatty(STDERR_FILENO)),
#else
    : m_terminal(false),
#endif
      m_quiet(quiet)
{
}

void BatchProgress::show(const BatchState &state)
{
    if (!m_terminal || m_quiet)
        return;
    qsizetype ended = 0;
    qsizetype running = 0;
    for (const BatchItem &item : state.items) {
        ended += item.hasEnded();
        running += item.status == BatchItemStatus::running;
    }
    // With 3 of 10 devices ended and one firmware upload at 50, the fraction is 0.35; of 30 cells
    // that is 10.5, cut to 10.
    const int filled = qBound(0, int(batchFraction(state) * kBarWidth), kBarWidth);
    m_bar = QStringLiteral("[") + QString(filled, u'#') + QString(kBarWidth - filled, u'.')
            + QStringLiteral("] %1/%2 ended, %3 running").arg(ended).arg(state.items.size()).arg(running);
    if (m_lastDraw.isValid() && m_lastDraw.elapsed() < kRedrawMs)
        return;
    draw();
}

void BatchProgress::draw()
{
    m_lastDraw.start();
    // Padded to 72 so a shorter text covers the end of a longer one.
    writeErr(u'\r' + m_bar.leftJustified(72));
    m_shown = true;
}

void BatchProgress::clear()
{
    if (!m_shown)
        return;
    writeErr(QStringLiteral("\r\x1b[K"));
    m_shown = false;
}

void BatchProgress::line(const QString &text)
{
    clear();
    printOut(text + u'\n');
    if (!m_bar.isEmpty() && m_terminal && !m_quiet)
        draw();
}

void BatchProgress::note(const QString &text)
{
    clear();
    printErr(text);
    std::fflush(stderr);
    if (!m_bar.isEmpty() && m_terminal && !m_quiet)
        draw();
}

void BatchProgress::finish()
{
    clear();
    m_bar.clear();
}
