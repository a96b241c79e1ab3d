// One key store entry as read back from keys.ini: its entry key (the escaped
// serial number) and its protected value. Input: the serial number's UTF-8,
// a line feed, then the entry text. A fixed test master key stands in for
// the user's.
//
// Besides not crashing: no key material in an entry or in a problem text,
// an entry opens only for its own serial number, and escaping a serial
// number into an entry key loses nothing.

#include "fuzzcheck.h"

#include "keyprotection_linux.h"
#include "keystore.h"

#include <algorithm>

namespace {
const AesGcmKeyProtection &protection()
{
    static const AesGcmKeyProtection p(QByteArray(AesGcmKeyProtection::masterKeySize, '\x6b'),
                                       QStringLiteral("fuzz"));
    return p;
}

bool leaksKey(const QString &text, const QByteArray &key)
{
    return text.contains(QString::fromLatin1(key.toHex()), Qt::CaseInsensitive)
           || text.contains(QString::fromLatin1(key));
}

void checkEntryKey(const QString &serialNumber)
{
    const QString entryKey = KeyStore::entryKeyFor(serialNumber);
    // QSettings drops empty keys and reads the separators as groups.
    FUZZ_CHECK(!entryKey.isEmpty() && !entryKey.contains(u'/') && !entryKey.contains(u'\\'));
    FUZZ_CHECK(KeyStore::serialNumberFor(entryKey) == serialNumber);
}

void checkStoredEntry(const QString &entry, const QString &serialNumber)
{
    QString problem;
    const auto key = protection().unprotect(entry, serialNumber, &problem);
    if (key)
        FUZZ_CHECK(key->size() == 16 || key->size() == 24 || key->size() == 32);
    else
        FUZZ_CHECK(!problem.isEmpty());
}

void checkRoundTrip(QByteArrayView material, const QString &serialNumber)
{
    static const qsizetype lengths[] = {16, 24, 32};
    const qsizetype length = lengths[material.size() % 3];
    QByteArray key = material.first(std::min(material.size(), length)).toByteArray();
    key.append(length - key.size(), '\x01');

    const auto entry = protection().protect(key, serialNumber);
    FUZZ_CHECK(entry.has_value());
    FUZZ_CHECK(!leaksKey(*entry, key));
    FUZZ_CHECK(protection().unprotect(*entry, serialNumber, nullptr) == key);

    QString problem;
    FUZZ_CHECK(!protection().unprotect(*entry, serialNumber + u'x', &problem));
    FUZZ_CHECK(!leaksKey(problem, key));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzzInput(data, size);
    const qsizetype split = input.indexOf('\n');
    const QByteArrayView serialBytes = split < 0 ? input : input.first(split);
    const QByteArrayView entryBytes = split < 0 ? QByteArrayView() : input.sliced(split + 1);
    const QString serialNumber = QString::fromUtf8(serialBytes);

    checkEntryKey(serialNumber);
    checkStoredEntry(QString::fromUtf8(entryBytes), serialNumber);
    checkRoundTrip(entryBytes, serialNumber);
    return 0;
}
