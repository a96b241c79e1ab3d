// The limit on exchanges in flight: every job runs, in the order given, never
// more at once than there are slots, whatever the jobs do, and the jobs of
// one slot share its channel.
#include "exchangeslots.h"
#include "socketerror.h"

#include <QSet>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

namespace {
enum class JobKind { waits, endsAtOnce, everyThirdThrows };

struct Probe
{
    int running = 0;
    int peak = 0;
    int finished = 0;
    QList<int> started;
    QSet<const void *> channels;
};

QCoro::Task<> probeJob(std::shared_ptr<Probe> probe, int index, JobKind kind,
                       std::shared_ptr<RequestChannel> channel)
{
    probe->started.append(index);
    probe->channels.insert(channel.get());
    probe->peak = std::max(probe->peak, ++probe->running);
    if (kind != JobKind::endsAtOnce) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(std::chrono::milliseconds(1 + index % 3));
        co_await timer;
    }
    --probe->running;
    ++probe->finished;
    if (kind == JobKind::everyThirdThrows && index % 3 == 0)
        throw SocketError("job failed");
}
} // namespace

class TestExchangeSlots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsEveryJobInOrderWithinTheLimit_data();
    void runsEveryJobInOrderWithinTheLimit();
    void groupsTakeTurnsWithinTheirShare();
    void waitingJobsAreBounded();
    void oneGroupCannotFillTheWaitingRoom();
    void aGroupsTimeRunsOut();
};

void TestExchangeSlots::runsEveryJobInOrderWithinTheLimit_data()
{
    QTest::addColumn<int>("slots");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<JobKind>("kind");
    QTest::addColumn<int>("expectedPeak");
    // Each slot hands all its jobs one channel (-1: not checked, since a
    // slot that ends and starts again may get the same address back).
    QTest::addColumn<int>("expectedChannels");

    QTest::newRow("waiting jobs fill every slot") << 3 << 200 << JobKind::waits << 3 << 3;
    QTest::newRow("one slot runs one at a time") << 1 << 20 << JobKind::waits << 1 << 1;
    QTest::newRow("fewer jobs than slots") << 64 << 5 << JobKind::waits << 5 << 5;
    // Each ends before the next is handed over, so one slot serves them all.
    QTest::newRow("jobs that end at once") << 4 << 50 << JobKind::endsAtOnce << 1 << -1;
    QTest::newRow("a failing job frees its slot") << 2 << 30 << JobKind::everyThirdThrows << 2 << 2;
}

void TestExchangeSlots::runsEveryJobInOrderWithinTheLimit()
{
    QFETCH(int, slots);
    QFETCH(int, jobs);
    QFETCH(JobKind, kind);
    QFETCH(int, expectedPeak);
    QFETCH(int, expectedChannels);

    const auto probe = std::make_shared<Probe>();
    const auto queue = ExchangeSlots::create(slots);
    for (int i = 0; i < jobs; ++i) {
        const auto job = [probe, i, kind](std::shared_ptr<RequestChannel> channel) {
            return probeJob(probe, i, kind, std::move(channel));
        };
        queue->run(job);
        QVERIFY2(queue->running() <= slots, "more jobs running than slots");
    }

    QTRY_COMPARE_WITH_TIMEOUT(probe->finished, jobs, 10000);
    QList<int> inOrder;
    for (int i = 0; i < jobs; ++i)
        inOrder.append(i);
    QCOMPARE(probe->started, inOrder);
    QCOMPARE(probe->peak, expectedPeak);
    QVERIFY(!probe->channels.contains(nullptr));
    if (expectedChannels >= 0)
        QCOMPARE(probe->channels.size(), qsizetype(expectedChannels));
    QCOMPARE(queue->running(), 0);
    QCOMPARE(queue->waiting(), 0);
}

// One group floods the queue (a host announcing invented devices from one
// address); the others' jobs still start at once and it never holds more
// than its share of the slots.
void TestExchangeSlots::groupsTakeTurnsWithinTheirShare()
{
    constexpr int kFlood = 50;
    const auto probe = std::make_shared<Probe>();
    int floodRunning = 0;
    int floodPeak = 0;
    const auto queue = ExchangeSlots::create({4, 2, -1});
    for (int i = 0; i < kFlood; ++i) {
        queue->run([probe, i, &floodRunning, &floodPeak](std::shared_ptr<RequestChannel> channel)
                       -> QCoro::Task<> {
            floodPeak = std::max(floodPeak, ++floodRunning);
            auto job = probeJob(probe, i, JobKind::waits, std::move(channel));
            co_await job;
            --floodRunning;
        }, 1);
    }
    for (int group = 2; group <= 4; ++group) {
        const auto job = [probe, group](std::shared_ptr<RequestChannel> channel) {
            return probeJob(probe, 100 + group, JobKind::waits, std::move(channel));
        };
        queue->run(job, quint32(group));
    }
    QCOMPARE(probe->started, (QList<int>{0, 1, 102, 103}));

    QTRY_COMPARE_WITH_TIMEOUT(probe->finished, kFlood + 3, 10000);
    QCOMPARE(floodPeak, 2);
    // The last other group's job came before all but the first few of the flood.
    QVERIFY(probe->started.indexOf(104) < probe->started.indexOf(4));
    QList<int> flood;
    for (int i : probe->started) {
        if (i < 100)
            flood.append(i);
    }
    QList<int> inOrder;
    for (int i = 0; i < kFlood; ++i)
        inOrder.append(i);
    QCOMPARE(flood, inOrder);
    QCOMPARE(queue->running(), 0);
    QCOMPARE(queue->waiting(), 0);
}

void TestExchangeSlots::waitingJobsAreBounded()
{
    const auto probe = std::make_shared<Probe>();
    const auto queue = ExchangeSlots::create({1, 0, 3});
    QList<bool> taken;
    for (int i = 0; i < 6; ++i) {
        const auto job = [probe, i](std::shared_ptr<RequestChannel> channel) {
            return probeJob(probe, i, JobKind::waits, std::move(channel));
        };
        taken.append(queue->run(job));
    }
    // One runs, three wait, the rest are turned away.
    QCOMPARE(taken, (QList<bool>{true, true, true, true, false, false}));
    QTRY_COMPARE_WITH_TIMEOUT(probe->finished, 4, 10000);
    QCOMPARE(probe->started, (QList<int>{0, 1, 2, 3}));
}

// A host that announces invented devices faster than they are read fills its
// own share of the waiting room, not the room: a real device that answers
// after the flood still gets its read.
void TestExchangeSlots::oneGroupCannotFillTheWaitingRoom()
{
    const auto probe = std::make_shared<Probe>();
    const auto queue = ExchangeSlots::create({1, 0, 10, 2});
    const auto job = [probe](int index) {
        return [probe, index](std::shared_ptr<RequestChannel> channel) {
            return probeJob(probe, index, JobKind::waits, std::move(channel));
        };
    };
    QList<bool> flood;
    for (int i = 0; i < 6; ++i)
        flood.append(queue->run(job(i), 1));
    // One runs, two wait, the rest of the flood is turned away.
    QCOMPARE(flood, (QList<bool>{true, true, true, false, false, false}));
    QVERIFY(queue->run(job(100), 2));
    QVERIFY(queue->run(job(101), 3));
    QTRY_COMPARE_WITH_TIMEOUT(probe->finished, 5, 10000);
    QVERIFY(probe->started.contains(100));
    QVERIFY(probe->started.contains(101));
    QCOMPARE(queue->waiting(), 0);
}

// A host that answers each read slowly, but just in time, may go on being
// read only for a while from its first read; the reads it has left are
// dropped, and other groups go on as before.
void TestExchangeSlots::aGroupsTimeRunsOut()
{
    const auto probe = std::make_shared<Probe>();
    const auto queue = ExchangeSlots::create({2, 1, -1, -1, std::chrono::milliseconds(60)});
    const auto slowJob = [probe](int index) {
        return [probe, index](std::shared_ptr<RequestChannel>) -> QCoro::Task<> {
            probe->started.append(index);
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(std::chrono::milliseconds(25));
            co_await timer;
            ++probe->finished;
        };
    };
    for (int i = 0; i < 20; ++i)
        queue->run(slowJob(i), 1);
    queue->run(slowJob(100), 2);
    QTRY_COMPARE_WITH_TIMEOUT(queue->running(), 0, 10000);

    QList<int> slowGroup;
    for (int i : probe->started) {
        if (i < 100)
            slowGroup.append(i);
    }
    // Started one after the other, 25 ms or more each, within 60 ms of the
    // first: three at most, however slow the machine.
    QVERIFY2(slowGroup.size() >= 1 && slowGroup.size() <= 3,
             qPrintable(QString::number(slowGroup.size())));
    QCOMPARE(queue->droppedLate(), 20 - slowGroup.size());
    QVERIFY(probe->started.contains(100));
    QCOMPARE(queue->waiting(), 0);
}

QTEST_GUILESS_MAIN(TestExchangeSlots)
#include "tst_exchangeslots.moc"
