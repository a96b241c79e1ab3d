/*
 * Encrypts single security keys with the Windows data protection API and turns them into text
 * entries, and back. Encrypting ties a copy of the key to a serial number through extra entropy
 * and emits a prefix plus base64; decrypting undoes this in reverse and checks the key length
 * last. No state is kept between calls, so an entry opens only when given the serial number it was
 * made with.
 */
#include "keyprotection_windows.h"

#include "diagnostics.h"

#include <QScopeGuard>

#include <windows.h>
// After windows.h, whose types it needs; it brings CryptProtectData.
#include <wincrypt.h>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kEntryPrefix = "d1:"_L1;

// Ties entries to this application as well as to the serial number.
QByteArray entropyFor(const QString &serialNumber)
{
    // The literal's explicit zero byte counts towards its size and parts the fixed text from the
    // serial number: 19 + 1 bytes, then 4 for "AB12", makes 24. Changing any of them makes stored
    // entries fail to open.
    return QByteArrayLiteral("Kelvarion key store\0") + serialNumber.toUtf8();
}

// Borrows the buffer without copying, so bytes must outlive the blob and stay unmodified. The cast
// only suits the API's non-const field; the callers here pass the result as input.
DATA_BLOB blobOf(const QByteArray &bytes)
{
    DATA_BLOB blob;
    blob.cbData = DWORD(bytes.size());
    blob.pbData = reinterpret_cast<BYTE *>(const_cast<char *>(bytes.constData()));
    return blob;
}

// Takes over a blob that DPAPI allocated, wiping it when it held key bytes.
QByteArray takeBlob(DATA_BLOB &blob, bool secret)
{
    // The order matters: copy, wipe, then free, as the memory may not be touched after LocalFree.
    QByteArray bytes(reinterpret_cast<const char *>(blob.pbData), qsizetype(blob.cbData));
    if (secret)
        SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    blob.pbData = nullptr;
    return bytes;
}

} // namespace

QString DpapiKeyProtection::name() const
{
    return u"Windows data protection"_s;
}

std::optional<QString> DpapiKeyProtection::protect(QByteArrayView key,
                                                   const QString &serialNumber) const
{
    // The upper bound keeps blobOf's narrowing to DWORD lossless.
    if (key.isEmpty() || key.size() > INT_MAX)
        return std::nullopt;
    QByteArray plain = privateCopy(key);
    const auto wipePlain = qScopeGuard([&plain] { wipeSecret(plain); });
    const QByteArray entropy = entropyFor(serialNumber);
    DATA_BLOB in = blobOf(plain);
    DATA_BLOB extra = blobOf(entropy);
    DATA_BLOB out = {};
    if (!CryptProtectData(&in, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    return QString(kEntryPrefix + QString::fromLatin1(takeBlob(out, false).toBase64()));
}

std::optional<QByteArray> DpapiKeyProtection::unprotect(const QString &entry,
                                                        const QString &serialNumber,
                                                        QString *problem) const
{
    const auto fail = [problem](const QString &why) -> std::optional<QByteArray> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (!entry.startsWith(kEntryPrefix))
        return fail(u"not in a known form"_s);
    const QStringView encoded = QStringView(entry).mid(kEntryPrefix.size());
    // Strict mode reports a stray character, which the default mode would skip. Empty text decodes
    // without error, hence the separate test below.
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || encoded.isEmpty() || decoded.decoded.size() > INT_MAX)
        return fail(u"damaged encoding"_s);

    const QByteArray entropy = entropyFor(serialNumber);
    DATA_BLOB in = blobOf(decoded.decoded);
    DATA_BLOB extra = blobOf(entropy);
    DATA_BLOB out = {};
    if (!CryptUnprotectData(&in, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return fail(u"does not open for this user and serial number"_s);
    QByteArray key = takeBlob(out, true);
    // protect does not check for a supported length, so a blob that opens can still be refused
    // here.
    if (!isSupportedKeyLength(key.size())) {
        wipeSecret(key);
        return fail(u"wrong length"_s);
    }
    return key;
}

std::shared_ptr<SecretVault> platformSecretVault()
{
    return nullptr;
}

QCoro::Task<OpenedKeyProtection> openKeyProtection(QString, std::shared_ptr<SecretVault>)
{
    diagnostic(u"key store protection: Windows data protection"_s);
    co_return OpenedKeyProtection{std::make_unique<DpapiKeyProtection>(), {}, {}};
}
