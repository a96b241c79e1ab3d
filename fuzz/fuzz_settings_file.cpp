// settings.ini as a user may have edited it: any bytes at all, read by every
// reader of the file. The search-address list is the one that holds a list;
// the others read one value each, in whatever form the ini reader made of
// it (a list, a number, a variant of any type).
//
// Besides not crashing: the remembered search addresses are entries that
// parse, counted without being listed, and a list over the bound is kept but
// never handed to a scan; every other reader answers with a value it allows.

#include "fuzzcheck.h"

#include "defaultkeys.h"
#include "deviceorder.h"
#include "scanwatchsetting.h"
#include "searchaddresses.h"
#include "searchaddresslist.h"
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

namespace {
QDir &home()
{
    static QTemporaryDir folder;
    static QDir dir(folder.path());
    return dir;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The readers say what they ignore in diagnostic lines; not needed here.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("kelvarion.info=false"));
        return true;
    }();
    Q_UNUSED(quiet);

    // A folder of its own per input: the ini reader keeps what it read of a
    // path and might take a rewrite within the same instant for the old file.
    static quint64 inputs = 0;
    const QString name = QString::number(++inputs);
    FUZZ_CHECK(home().mkpath(name));
    const QString folder = home().filePath(name);
    {
        QFile file(settingsFilePath(folder));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        const QByteArrayView input = fuzzInput(data, size);
        FUZZ_CHECK(file.write(input.data(), input.size()) == input.size());
    }

    const QStringList entries = readSearchEntries(folder);
    quint64 count = 0;
    for (const QString &entry : entries) {
        FUZZ_CHECK(!entry.isEmpty() && entry == normalizedSearchEntry(entry));
        const SearchEntry parsed = parseSearchEntry(entry);
        FUZZ_CHECK(parsed.block.has_value());
        count += parsed.block->count();
    }
    const auto client = std::make_shared<UdpClient>([] { return 0u; });
    const SearchAddressList list(folder, client);
    FUZZ_CHECK(list.entries() == entries);
    FUZZ_CHECK(list.count() == count);
    FUZZ_CHECK(list.isOverCap() == (count > kMaxSearchAddresses));
    if (list.isOverCap())
        FUZZ_CHECK(client->searchAddresses().isEmpty());
    else
        FUZZ_CHECK(client->searchAddresses().size() <= count);

    const auto retention = readForgetAfter(folder);
    FUZZ_CHECK(retention > std::chrono::seconds::zero() && retention <= kMaxForgetAfter);
    const DeviceOrder order = readDeviceOrder(folder);
    FUZZ_CHECK(deviceOrderFromName(deviceOrderName(order)) == order);
    readScanWatch(folder);
    const DefaultKeys keys = loadDefaultKeys(folder);
    for (const auto &key : {keys.a, keys.b})
        FUZZ_CHECK(!key || key->size() == 16);

    QFile::remove(settingsFilePath(folder));
    home().rmdir(name);
    return 0;
}
