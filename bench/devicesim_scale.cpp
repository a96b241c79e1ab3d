// Scale benchmark for kelvarion-devicesim: sends identify to every device by
// broadcast and by multicast from inside the lab and reports how long the
// last of the expected answers took. Run it through bench/devicesim_scale.sh.
//
// With --floor it measures what a scan cannot beat instead: one identify by
// broadcast, then every device's address read, each by broadcast as a scan
// sends it, with --window of them in flight; the time from the identify to
// the last address answer is the simulator's own share of a scan
// (scripts/bench prints it beside the scan as "figure scan.N.floor_s").
#include "protocolconstants.h"
#include "protocolerror.h"
#include "udprequest.h"
#include "udpresponse.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

// Set by main from the command line. A round ends as soon as expect answers are in, so a value
// above the number of devices makes a round run to its timeout.
struct Options
{
    int expect = 2000;
    int rounds = 5;
    // Bounds one identify round; a floor round, identify included, gets four times as long, about
    // 12 s with this default.
    int timeoutMs = 3000;
    std::string source = "198.18.0.1";
    bool floor = false;
    // Must stay at 1 or more, which main ensures: with 0, floorRound would send no read and wait
    // out its limit.
    int window = 32;
};

struct Round
{
    int answers = 0;
    double firstMs = 0;
    double lastMs = 0;
    // Device type of every serial number that answered, for the address reads.
    QHash<QString, QString> types;
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void sendTo(int fd, const QByteArray &bytes, const char *destination)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kDevicePort);
    ::inet_pton(AF_INET, destination, &to.sin_addr);
    ::sendto(fd, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<sockaddr *>(&to),
             sizeof to);
}

int openSocket(const Options &options)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        std::perror("socket");
        std::exit(1);
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // 2,000 replies arrive at once; the default buffer holds a few hundred.
    const int buffer = 16 * 1024 * 1024;
    // SO_RCVBUFFORCE may exceed the system's limit but needs privilege; without it, SO_RCVBUF asks
    // for the same size and the kernel caps it at that limit.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, options.source.c_str(), &local.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        std::perror("bind");
        std::exit(1);
    }
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &local.sin_addr, sizeof local.sin_addr);
    return fd;
}

// Sends one identify to all devices and collects answers until the expected number or the timeout
// is reached. Sender id and counter tie an answer to this round, so callers pass a fresh pair each
// time; otherwise late answers to the round before would count here.
Round identifyRound(int fd, const char *destination, quint32 senderId, qint8 counter,
                    const Options &options)
{
    UdpRequest request;
    request.senderId = senderId;
    request.senderCounter = counter;
    request.deviceTypeId = u"*"_s;
    request.serialNumber = u"*"_s;
    request.opcode = UdpOpcode::identify;
    const QByteArray bytes = encodeRequest(request);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kDevicePort);
    ::inet_pton(AF_INET, destination, &to.sin_addr);

    Round round;
    QSet<QString> serials;
    const auto start = Clock::now();
    ::sendto(fd, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<sockaddr *>(&to),
             sizeof to);
    char buffer[4096];
    for (;;) {
        const auto elapsed =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (round.answers >= options.expect || elapsed >= options.timeoutMs)
            break;
        pollfd p{fd, POLLIN, 0};
        // A remainder below 1 ms, say 0.4, would truncate to 0 and make poll return at once; the
        // minimum of 1 keeps the loop from spinning. An empty or interrupted poll goes back to the
        // check above, which alone ends the round.
        if (::poll(&p, 1, std::max(1, int(options.timeoutMs - elapsed))) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            continue;
        // Taken before parsing, so decoding this answer does not add to its time.
        const double at = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        try {
            const UdpResponse reply = parseResponse(QByteArrayView(buffer, n));
            if (reply.senderId != senderId || reply.senderCounter != counter)
                continue;
            if (serials.contains(reply.serialNumber))
                continue;
            serials.insert(reply.serialNumber);
            round.types.insert(reply.serialNumber, reply.deviceTypeId);
        } catch (const ProtocolError &) {
            continue;
        }
        if (round.answers++ == 0)
            round.firstMs = at;
        round.lastMs = at;
    }
    return round;
}

// addressedMs includes the identify phase; subtracting identifyMs leaves roughly the share of the
// reads. resent counts sendings, so one read sent three times adds 2.
struct FloorRound
{
    double identifyMs = 0; // identify sent to its last expected answer
    double addressedMs = 0; // identify sent to the last address answer
    int addressed = 0;
    int resent = 0;
};

// The least a scan needs from the simulator: every identify answer, then one
// address answer per device. A read unanswered for a second is sent again,
// as the scan would, so a lost datagram shows as time, not as a hang.
FloorRound floorRound(int fd, quint32 senderId, qint8 counter, const Options &options)
{
    FloorRound floor;
    const auto start = Clock::now();
    const Round identified = identifyRound(fd, "255.255.255.255", senderId, counter, options);
    floor.identifyMs = identified.lastMs;

    struct Read
    {
        QString serial;
        QByteArray bytes;
        Clock::time_point sent;
        bool answered = false;
    };
    std::vector<Read> reads;
    QHash<QString, size_t> bySerial;
    // Flips the top bit of the 24-bit id, 0x4B5700 becoming 0xCB5700, so that late identify
    // answers still queued on the socket do not pass for address answers.
    const quint32 readId = senderId ^ 0x800000;
    for (auto it = identified.types.cbegin(); it != identified.types.cend(); ++it) {
        UdpRequest request;
        request.senderId = readId;
        // Wraps after 127: read 200 carries -56. Counters therefore repeat beyond 256 reads, and
        // answers are matched by sender id and serial number instead.
        request.senderCounter = qint8(reads.size());
        request.deviceTypeId = it.value();
        request.serialNumber = it.key();
        request.opcode = UdpOpcode::getNetworkAddress;
        bySerial.insert(it.key(), reads.size());
        reads.push_back({it.key(), encodeRequest(request), {}, false});
    }
    // Reads before next have been sent at least once; inFlight counts those of them still
    // unanswered, and sending one again leaves it unchanged.
    size_t next = 0;
    int inFlight = 0;
    char buffer[4096];
    // reads holds only the devices that answered identify, so one that stayed silent is not waited
    // for here; runFloor notices it from the count.
    while (floor.addressed < int(reads.size()) && msSince(start) < 4.0 * options.timeoutMs) {
        while (inFlight < options.window && next < reads.size()) {
            reads[next].sent = Clock::now();
            sendTo(fd, reads[next++].bytes, "255.255.255.255");
            ++inFlight;
        }
        pollfd p{fd, POLLIN, 0};
        // Overdue reads are looked for only after 100 ms without a datagram, so walking through
        // all sent reads does not slow the loop while answers flow.
        if (::poll(&p, 1, 100) <= 0) {
            for (size_t i = 0; i < next; ++i) {
                if (!reads[i].answered && msSince(reads[i].sent) > 1000.0) {
                    reads[i].sent = Clock::now();
                    sendTo(fd, reads[i].bytes, "255.255.255.255");
                    ++floor.resent;
                }
            }
            continue;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            continue;
        try {
            const UdpResponse reply = parseResponse(QByteArrayView(buffer, n));
            if (reply.senderId != readId)
                continue;
            const auto found = bySerial.constFind(reply.serialNumber);
            // After a resend both answers may arrive. Counting the second would lower inFlight
            // twice for one read and could end the loop with another device still unanswered.
            if (found == bySerial.constEnd() || reads[*found].answered)
                continue;
            reads[*found].answered = true;
        } catch (const ProtocolError &) {
            continue;
        }
        ++floor.addressed;
        --inFlight;
        floor.addressedMs = msSince(start);
    }
    return floor;
}

// Returns the exit status: 0 when each round got all expected address answers, otherwise 1.
int runFloor(int fd, const Options &options)
{
    std::vector<double> times;
    bool complete = true;
    for (int r = 0; r < options.rounds; ++r) {
        // Each round takes its own id and counter, 0x4B5700 with 2, then 0x4B5701 with 3, so
        // stragglers from one round are ignored in the next.
        const FloorRound round = floorRound(fd, 0x4B5700 + quint32(r), qint8(r + 2), options);
        std::printf("floor round %d: identify answered after %.1f ms, %d/%d addresses after %.1f "
                    "ms (%d reads sent again, %d in flight)\n",
                    r + 1, round.identifyMs, round.addressed, options.expect, round.addressedMs,
                    round.resent, options.window);
        std::fflush(stdout);
        complete = complete && round.addressed >= options.expect;
        // An incomplete round enters as 1e9 seconds and sorts last, so missing answers can raise
        // the median but never flatter it.
        times.push_back(round.addressed >= options.expect ? round.addressedMs / 1000.0 : 1e9);
        ::usleep(500'000);
    }
    std::sort(times.begin(), times.end());
    // The middle of the sorted times: index 2 for 5 rounds, and also index 2 for 4 rounds, the
    // larger of the two middle values.
    std::printf("floor: median time to every address answer %.3f s\n", times[times.size() / 2]);
    std::printf("figure scan.%d.floor_s %.3f\n", options.expect, times[times.size() / 2]);
    return complete ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    // Arguments come as name and value pairs, so --floor needs its 1; a 0 keeps the identify
    // benchmark.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--expect")
            options.expect = std::atoi(argv[i + 1]);
        else if (name == "--rounds")
            options.rounds = std::atoi(argv[i + 1]);
        else if (name == "--timeout-ms")
            options.timeoutMs = std::atoi(argv[i + 1]);
        else if (name == "--source")
            options.source = argv[i + 1];
        else if (name == "--floor")
            options.floor = std::atoi(argv[i + 1]) != 0;
        else if (name == "--window")
            options.window = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr,
                         "usage: %s [--expect N] [--rounds N] [--timeout-ms MS] [--source ADDR] "
                         "[--floor 1 [--window N]]\n",
                         argv[0]);
            return 2;
        }
    }
    const int fd = openSocket(options);
    if (options.floor) {
        const int status = runFloor(fd, options);
        ::close(fd);
        return status;
    }
    bool allInTime = true;
    // Both advance across the two destinations as well, so a slow broadcast answer cannot count in
    // the first multicast round.
    quint32 senderId = 0x4B5601;
    qint8 counter = 2;
    for (const char *destination : {"255.255.255.255", "224.0.0.1"}) {
        std::vector<double> lasts;
        for (int r = 0; r < options.rounds; ++r) {
            const Round round = identifyRound(fd, destination, senderId++, counter++, options);
            std::printf("identify to %-15s round %d: %d/%d answers, first after %.1f ms, last "
                        "after %.1f ms\n",
                        destination, r + 1, round.answers, options.expect, round.firstMs,
                        round.lastMs);
            // The 1 s limit is fixed whatever --timeout-ms says: a complete round whose last
            // answer took 1400 ms still counts as late.
            if (round.answers < options.expect || round.lastMs > 1000.0)
                allInTime = false;
            lasts.push_back(round.answers < options.expect ? -1.0 : round.lastMs);
            ::usleep(200'000);
        }
        std::sort(lasts.begin(), lasts.end());
        std::printf("identify to %-15s median time to the last answer: %.1f ms\n", destination,
                    lasts[lasts.size() / 2]);
    }
    std::printf("all %d devices answered within 1 s in every round: %s\n", options.expect,
                allInTime ? "yes" : "no");
    ::close(fd);
    return 0;
}
