// Reply parsing without the network: how many received datagrams per second
// the reader turns into replies and, for identify answers, into device
// records. A scan of 2,000 devices brings about 6,000 replies (broadcast and
// multicast identify, then one address read each), all on the one loop.
//
//   kelvarion-parsebench [ROUNDS]      (default 5)
//
// The mix is what a scan receives: two identify answers per address answer.
#include "networkaddress.h"
#include "udpdevice.h"
#include "udpresponse.h"

#include <QList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

// With the 4,000 datagrams from scanReplies() this makes 75 full passes over the list, so every
// datagram is parsed equally often in a round.
constexpr int kDatagramsPerRound = 300000;

// Builds the datagrams once, before any clock starts. Identify answers land on even indexes and
// address answers on odd ones; parseRound() tells the two apart by that parity alone, so a change
// to the append order must be matched there.
QList<QByteArray> scanReplies()
{
    QList<QByteArray> replies;
    for (int i = 0; i < 2000; ++i) {
        UdpResponse identify;
        identify.senderId = 0x3A5C01;
        identify.senderCounter = 4;
        identify.deviceTypeId = u"Orvu-Tile"_s;
        // Padded to five digits, from SCALE-00001 to SCALE-02000, so every serial number has the
        // same length.
        identify.serialNumber = u"SCALE-%1"_s.arg(i + 1, 5, 10, QChar(u'0'));
        identify.returnCode = ReturnCode::success;
        identify.payload = identifyPayload(u"1.0.7"_s, {{1, 80}});
        replies.append(encodeResponse(identify));

        UdpResponse address = identify;
        // The cast wraps into the signed 8-bit range: i = 127 stays 127, 128 becomes -128 and 300
        // becomes 44.
        address.senderCounter = static_cast<qint8>(i);
        NetworkAddress a;
        a.ipAddress = Ipv4Address::fromOctets(198, 18, quint8(1 + i / 250), quint8(1 + i % 250));
        a.subnetMask = Ipv4Address::fromOctets(255, 255, 0, 0);
        address.payload = networkAddressPayload(a);
        replies.append(encodeResponse(address));
    }
    return replies;
}

struct Round
{
    double seconds = 0;
    qint64 bytes = 0;
};

// Defeats the optimiser without costing more than a compare.
volatile qsizetype g_sink = 0;

// Parsing runs in both modes; buildDevices adds the decoding of each payload, so the gap between
// the two modes is the cost of the records. The list must not be empty, because its size is the
// divisor below.
Round parseRound(const QList<QByteArray> &replies, bool buildDevices)
{
    Round round;
    const Ipv4Address from = Ipv4Address::fromOctets(198, 18, 1, 1);
    const auto start = Clock::now();
    for (int n = 0; n < kDatagramsPerRound; ++n) {
        const QByteArray &datagram = replies[n % replies.size()];
        const UdpResponse reply = parseResponse(datagram);
        round.bytes += datagram.size();
        // The parity of n matches the parity of the index only while the list has an even size.
        if (buildDevices && (n % 2) == 0) {
            const UdpDevice device = deviceFromIdentify(reply, from, std::nullopt);
            g_sink = g_sink + device.serialNumber.size();
        } else if (buildDevices) {
            g_sink = g_sink + qsizetype(networkAddressFromPayload(reply.payload).ipAddress.value & 1);
        } else {
            g_sink = g_sink + reply.payload.size();
        }
    }
    round.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return round;
}

// Takes the rounds by value, so sorting here leaves the caller's vector in run order.
void report(const char *what, std::vector<Round> rounds)
{
    std::sort(rounds.begin(), rounds.end(),
              [](const Round &a, const Round &b) { return a.seconds < b.seconds; });
    // With an even number of rounds this is the slower of the middle two: index 2 of 4.
    const Round &median = rounds[rounds.size() / 2];
    const double perSecond = kDatagramsPerRound / median.seconds;
    std::printf("%s: median %.2f M datagrams/s (%.1f MB/s of datagrams), best %.2f M/s\n", what,
                perSecond / 1e6, double(median.bytes) / median.seconds / 1e6,
                kDatagramsPerRound / rounds.front().seconds / 1e6);
}

} // namespace

int main(int argc, char *argv[])
{
    // Text that is no number converts to 0 and is raised to one round, so the medians below have
    // an element to read.
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QList<QByteArray> replies = scanReplies();

    std::vector<Round> parsed;
    std::vector<Round> devices;
    // The two modes alternate, so a slow spell of the machine tends to touch both rather than only
    // one.
    for (int i = 0; i < rounds; ++i) {
        parsed.push_back(parseRound(replies, false));
        devices.push_back(parseRound(replies, true));
    }
    std::printf("%d rounds of %d reply datagrams (identify and address answers)\n", rounds,
                kDatagramsPerRound);
    report("parse", parsed);
    report("parse + records", devices);

    // report() sorted its own copies, so both vectors are still in run order here.
    std::sort(parsed.begin(), parsed.end(),
              [](const Round &a, const Round &b) { return a.seconds < b.seconds; });
    std::sort(devices.begin(), devices.end(),
              [](const Round &a, const Round &b) { return a.seconds < b.seconds; });
    const Round &p = parsed[parsed.size() / 2];
    const Round &d = devices[devices.size() / 2];
    std::printf("figure parse.datagrams_per_s %.0f\n", kDatagramsPerRound / p.seconds);
    std::printf("figure parse.mb_per_s %.1f\n", double(p.bytes) / p.seconds / 1e6);
    std::printf("figure parse.records_per_s %.0f\n", kDatagramsPerRound / d.seconds);
    return 0;
}
