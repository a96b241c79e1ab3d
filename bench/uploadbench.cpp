// Firmware upload of a 1 MiB image (2,048 blocks of 512 bytes) to one
// simulated device, measured from inside the lab:
//   bench/firmware_upload.sh [BUILD_DIR] [ROUNDS]
// or directly
//   scripts/lab --no-trace --sim build/bin/kelvarion-devicesim
//       --fleet bench/fleets/firmware-upload.json -- build/bin/kelvarion-uploadbench 3
// The lower bound is the same 2,048 writeUpdate round trips, of the same
// sizes, to the same device over the same path, from a bare blocking socket
// loop with every datagram encoded beforehand. It runs before the first
// upload and after each one; each real upload, with its fixed 5-second
// bootloader wait, is compared with the mean of the bound runs around it.
// Prints both, their ratio with the wait taken out, and peak memory.
#include "devicerepository.h"
#include "firmwarefile.h"
#include "firmwareupdate.h"
#include "firmwareupload.h"
#include "processusage.h"
#include "protocolconstants.h"
#include "udprequest.h"
#include "udpresponse.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkInterface>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kBlocks = 2048;
constexpr qsizetype kBlockSize = 512;
const QString kDeviceType = u"Orvu-Hub3"_s;
const QString kSerial = u"BENCH-FW"_s;
constexpr char kDeviceAddress[] = "198.18.20.1";
constexpr char kLocalAddress[] = "198.18.0.1";
// The fleet's bootloader answers 150 ms after enterBootloader.
constexpr unsigned long kBootloaderEntryMs = 300;
constexpr int kReplyTimeoutMs = 4000;

QList<QByteArray> imageBlocks()
{
    QList<QByteArray> blocks;
    quint32 x = 0x2545F491u;
    for (qsizetype i = 0; i < kBlocks; ++i) {
        QByteArray block(kBlockSize, Qt::Uninitialized);
        for (char &c : block) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<char>(x & 0xFF);
        }
        blocks.append(block);
    }
    return blocks;
}

void writeImage(const QString &path, const QList<QByteArray> &blocks)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    for (const QByteArray &block : blocks) {
        file.write(QByteArray::number(block.size(), 16).rightJustified(4, '0').toUpper());
        file.write(block.toHex().toUpper());
    }
}

// ---- the bound: one blocking socket, datagrams encoded beforehand ----------

class BareSocket
{
public:
    BareSocket()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, kLocalAddress, &local.sin_addr);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
            qFatal("cannot bind to %s", kLocalAddress);
        m_device.sin_family = AF_INET;
        m_device.sin_port = htons(kDevicePort);
        ::inet_pton(AF_INET, kDeviceAddress, &m_device.sin_addr);
    }
    ~BareSocket() { ::close(m_fd); }
    BareSocket(const BareSocket &) = delete;
    BareSocket &operator=(const BareSocket &) = delete;

    // Sends and waits for the datagram echoing its sender id and counter.
    bool roundTrip(const QByteArray &datagram)
    {
        return exchange(datagram, kReplyTimeoutMs).has_value();
    }

    std::optional<QByteArray> exchange(const QByteArray &datagram, int timeoutMs)
    {
        ::sendto(m_fd, datagram.constData(), size_t(datagram.size()), 0,
                 reinterpret_cast<const sockaddr *>(&m_device), sizeof m_device);
        QElapsedTimer waited;
        waited.start();
        char reply[kMaxDatagramSize];
        while (waited.elapsed() < timeoutMs) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, int(timeoutMs - waited.elapsed())) <= 0)
                return std::nullopt;
            const ssize_t n = ::recv(m_fd, reply, sizeof reply, 0);
            if (n >= 5 && std::equal(reply + 1, reply + 5, datagram.constData() + 1))
                return QByteArray(reply, n);
        }
        return std::nullopt;
    }

private:
    int m_fd = -1;
    sockaddr_in m_device{};
};

QByteArray encoded(UdpOpcode opcode, const QString &type, QByteArray payload, qint8 counter)
{
    UdpRequest r;
    r.senderId = 0x0B0B0B;
    r.senderCounter = counter;
    r.deviceTypeId = type;
    r.serialNumber = kSerial;
    r.opcode = opcode;
    r.payload = std::move(payload);
    return encodeRequest(r);
}

// A restarting device is silent for a while; the next round waits for it to
// answer in its normal firmware again.
bool waitUntilBack(qint8 &counter)
{
    BareSocket socket;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        const QByteArray request = encoded(UdpOpcode::identify, u"*"_s, {}, ++counter);
        if (const auto reply = socket.exchange(request, 200)) {
            if (!parseResponse(*reply).deviceTypeId.endsWith(u"Bl"_s))
                return true;
        }
        QThread::msleep(100);
    }
    return false;
}

struct BoundTimes
{
    double seconds = 0;
    double cpuSeconds = 0; // this process's, for the block round trips
};

// The block round trips, or nothing when the device failed one.
std::optional<BoundTimes> boundTimes(const QList<QByteArray> &blocks, qint8 &counter)
{
    BareSocket socket;
    if (!socket.roundTrip(encoded(UdpOpcode::enterBootloader, kDeviceType, {}, ++counter)))
        return std::nullopt;
    QThread::msleep(kBootloaderEntryMs);
    const QString bootloader = kDeviceType + u"Bl"_s;
    if (!socket.roundTrip(encoded(UdpOpcode::initUpdate, bootloader, {}, ++counter)))
        return std::nullopt;
    std::vector<QByteArray> datagrams;
    datagrams.reserve(size_t(blocks.size()));
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        datagrams.push_back(encoded(UdpOpcode::writeUpdate, bootloader,
                                    writeUpdatePayload(i, blocks[i]), ++counter));
    }

    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    for (const QByteArray &datagram : datagrams) {
        if (!socket.roundTrip(datagram))
            return std::nullopt;
    }
    return BoundTimes{double(clock.nsecsElapsed()) / 1e9, cpuSeconds() - cpuBefore};
}

// ---- the upload as the application runs it ---------------------------------

struct UploadTimes
{
    bool succeeded = false;
    double totalSeconds = 0;  // first value to the last
    double blocksSeconds = 0; // from the value before block 0 to the last
    double blocksCpuSeconds = 0;
    // Time of each value before the blocks, from the first value.
    std::vector<std::pair<int, double>> steps;
};

QCoro::Task<> runUpload(std::shared_ptr<UdpClient> client, DevicePtr device, QString file,
                        UploadTimes *times, QEventLoop *loop)
{
    QElapsedTimer clock;
    clock.start();
    qint64 firstBlockNs = -1;
    double firstBlockCpu = 0;
    int last = 0;
    // Read and checked as the application does before the device hears
    // anything: that time belongs to the upload, not to the bound.
    FirmwareImage firmware = readFirmwareForUpload(file);
    QCORO_FOREACH(const FirmwareStep &step, uploadFirmware(client, device, std::move(firmware)))
    {
        const int value = step.progress;
        if (value == 10 && firstBlockNs < 0) {
            firstBlockNs = clock.nsecsElapsed();
            firstBlockCpu = cpuSeconds();
        }
        if (value < 10 || times->steps.empty() || times->steps.back().first < 10)
            times->steps.emplace_back(value, double(clock.nsecsElapsed()) / 1e9);
        last = value;
    }
    const qint64 endNs = clock.nsecsElapsed();
    times->blocksCpuSeconds = cpuSeconds() - firstBlockCpu;
    times->succeeded = last == FirmwareProgress::done;
    times->totalSeconds = double(endNs) / 1e9;
    times->blocksSeconds = firstBlockNs < 0 ? 0 : double(endNs - firstBlockNs) / 1e9;
    loop->quit();
}

UploadTimes upload(const std::shared_ptr<UdpClient> &client, const QString &file)
{
    auto device = std::make_shared<UdpDevice>();
    device->deviceType = kDeviceType;
    device->serialNumber = kSerial;
    device->networkInterface =
        NetworkInterfaceInfo{u"lab0"_s, QNetworkInterface::interfaceIndexFromName(u"lab0"_s),
                             Ipv4Address::fromString(QString::fromLatin1(kLocalAddress))};
    device->identifyFrom = *Ipv4Address::fromString(QString::fromLatin1(kDeviceAddress));
    device->reachableByBroadcast = true;
    device->sameSubnet = true;
    NetworkAddress address;
    address.ipAddress = device->identifyFrom;
    address.subnetMask = *Ipv4Address::fromString(u"255.255.0.0"_s);
    device->networkAddress = address;

    UploadTimes times;
    QEventLoop loop;
    // Every step has its own limit; this one only keeps a broken run from
    // hanging the benchmark.
    QTimer::singleShot(std::chrono::minutes(5), &loop, &QEventLoop::quit);
    runUpload(client, device, file, &times, &loop);
    loop.exec();
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KELVARION_LAB_DIR")) {
        std::fprintf(stderr, "run inside the lab; see bench/firmware_upload.sh\n");
        return 2;
    }
    qputenv("QT_LOGGING_RULES", "kelvarion.info=false");
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;

    const QList<QByteArray> blocks = imageBlocks();
    const QString file =
        QDir(qEnvironmentVariable("KELVARION_LAB_DIR")).filePath(u"bench-1mib.orvu"_s);
    writeImage(file, blocks);
    const auto client = std::make_shared<UdpClient>();

    std::printf("image: %lld blocks of %lld bytes (%lld KiB)\n", qlonglong(kBlocks),
                qlonglong(kBlockSize), qlonglong(kBlocks * kBlockSize / 1024));
    // The upload reads the file before its first request; that time is in
    // the upload and not in the bound.
    double readMs = 1e9;
    qsizetype readBlocks = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer reading;
        reading.start();
        readBlocks = loadFirmwareFile(file).size();
        readMs = std::min(readMs, reading.nsecsElapsed() / 1e6);
    }
    std::printf("reading the file: %.1f ms, best of 3 (%lld blocks)\n", readMs,
                qlonglong(readBlocks));
    std::printf("%-6s %15s %10s %12s %14s %12s %18s\n", "round", "bound s b|a", "upload s",
                "blocks s", "upload-5s / b", "blocks / b", "CPU us/block b|u");
    // The machine's load moves within seconds, and the bound with it (by a
    // quarter between rounds). Each upload is therefore compared with the
    // mean of the bound run just before and the one just after it; the
    // ratio against the run before alone is printed beside it.
    std::vector<double> ratios;
    std::vector<double> ratiosBefore;
    std::vector<double> bounds;
    qint8 counter = 0;
    std::optional<BoundTimes> before = boundTimes(blocks, counter);
    if (!before || !waitUntilBack(counter)) {
        std::printf("the first bound run failed\n");
        return 1;
    }
    const long rssBeforeUploads = peakRssKb();
    for (int round = 1; round <= rounds; ++round) {
        const UploadTimes times = upload(client, file);
        if (!times.succeeded || !waitUntilBack(counter)) {
            std::printf("%-6d the upload failed\n", round);
            return 1;
        }
        const auto after = boundTimes(blocks, counter);
        if (!after || !waitUntilBack(counter)) {
            std::printf("%-6d the bound run failed\n", round);
            return 1;
        }
        const double bound = (before->seconds + after->seconds) / 2;
        const double wait = double(kBootloaderWait.count()) / 1000.0;
        const double ratio = (times.totalSeconds - wait) / bound;
        ratios.push_back(ratio);
        ratiosBefore.push_back((times.totalSeconds - wait) / before->seconds);
        bounds.push_back(bound);
        std::printf("%-6d %7.3f|%.3f %10.3f %12.3f %14.2f %12.2f %9.1f|%.1f\n", round,
                    before->seconds, after->seconds, times.totalSeconds, times.blocksSeconds,
                    ratio, times.blocksSeconds / bound,
                    (before->cpuSeconds + after->cpuSeconds) / 2 * 1e6 / double(kBlocks),
                    times.blocksCpuSeconds * 1e6 / double(kBlocks));
        // Where the time before the first block went, value by value.
        std::printf("       steps:");
        for (const auto &[value, at] : times.steps)
            std::printf(" %d@%.4f", value, at);
        std::printf("\n");
        std::fflush(stdout);
        before = after;
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median (upload - 5 s) / bound: %.2f (goal: at most 1.30)\n",
                ratios[ratios.size() / 2]);
    std::printf("peak RSS: %ld KiB before the first upload, %ld KiB at the end\n", rssBeforeUploads,
                peakRssKb());
    std::printf("figure upload.ratio %.2f\n", ratios[ratios.size() / 2]);
    std::printf("figure upload.file_read_ms %.1f\n", readMs);
    std::printf("figure upload.ratio_best %.2f\n", ratios.front());
    std::sort(ratiosBefore.begin(), ratiosBefore.end());
    std::printf("figure upload.ratio_before %.2f\n", ratiosBefore[ratiosBefore.size() / 2]);
    std::sort(bounds.begin(), bounds.end());
    std::printf("figure upload.bound_s %.3f\n", bounds[bounds.size() / 2]);
    return 0;
}
