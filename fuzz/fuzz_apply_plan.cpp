// An `apply` plan as kelvarion-cli reads it from its file: any bytes at all.
// The reader gets them through a file, as the tool does, so that its own
// reading (byte order mark, line ends, the encoding) is fuzzed too.
//
// Besides not crashing: a plan read without errors holds rows that can be
// sent, each with a serial number of its own and no address given twice;
// a refused plan says why.

#include "fuzzcheck.h"

#include "messagecatalogue.h"
#include "networkplan.h"
#include "validators.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {
const MessageCatalogue &catalogue()
{
    // No tables: the English texts the accessors carry.
    static const MessageCatalogue texts{QString()};
    return texts;
}

QString planFile()
{
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("plan.csv"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = planFile();
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArrayView input = fuzzInput(data, size);
        FUZZ_CHECK(file.write(input.data(), input.size()) == input.size());
    }
    QStringList errors;
    const QList<PlanRow> plan = readNetworkPlan(path, catalogue(), errors);
    for (const QString &error : std::as_const(errors))
        FUZZ_CHECK(!error.isEmpty());
    if (!errors.isEmpty())
        return 0;

    QSet<QString> serials;
    QSet<quint32> addresses;
    int line = 0;
    for (const PlanRow &row : plan) {
        FUZZ_CHECK(!row.serial.isEmpty());
        FUZZ_CHECK(!serials.contains(row.serial));
        serials.insert(row.serial);
        FUZZ_CHECK(row.line > line);
        line = row.line;
        if (row.changes.ipAddress) {
            FUZZ_CHECK(!addresses.contains(row.changes.ipAddress->value));
            addresses.insert(row.changes.ipAddress->value);
        }
        if (row.changes.dnsName)
            FUZZ_CHECK(row.changes.dnsName->size() <= kDnsNameMaxLength);
    }
    return 0;
}
