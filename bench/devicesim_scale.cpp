// Scale benchmark for kelvarion-devicesim: sends identify to every device by
// broadcast and by multicast from inside the lab and reports how long the
// last of the expected answers took. Run it through bench/devicesim_scale.sh.
#include "protocolconstants.h"
#include "protocolerror.h"
#include "udprequest.h"
#include "udpresponse.h"

#include <QByteArray>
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

struct Options
{
    int expect = 2000;
    int rounds = 5;
    int timeoutMs = 3000;
    std::string source = "198.18.0.1";
};

struct Round
{
    int answers = 0;
    double firstMs = 0;
    double lastMs = 0;
};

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
        if (::poll(&p, 1, std::max(1, int(options.timeoutMs - elapsed))) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            continue;
        const double at = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        try {
            const UdpResponse reply = parseResponse(QByteArrayView(buffer, n));
            if (reply.senderId != senderId || reply.senderCounter != counter)
                continue;
            if (serials.contains(reply.serialNumber))
                continue;
            serials.insert(reply.serialNumber);
        } catch (const ProtocolError &) {
            continue;
        }
        if (round.answers++ == 0)
            round.firstMs = at;
        round.lastMs = at;
    }
    return round;
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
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
        else {
            std::fprintf(stderr,
                         "usage: %s [--expect N] [--rounds N] [--timeout-ms MS] [--source ADDR]\n",
                         argv[0]);
            return 2;
        }
    }
    const int fd = openSocket(options);
    bool allInTime = true;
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
