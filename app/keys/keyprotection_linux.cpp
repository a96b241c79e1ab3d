#include "keyprotection_linux.h"

#include "diagnostics.h"
#include "keyprotection_keychain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kEntryPrefix = "v1:"_L1;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
const QString kMasterKeySecret = u"key-store-master-key"_s;
const QString kMasterKeyFile = u"master.key"_s;
const QString kServiceMarkerFile = u"master-key-in-secret-service"_s;

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    // Closing can report a failed write-back, so callers that wrote check it.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::optional<QByteArray> randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        return std::nullopt;
    return bytes;
}

const unsigned char *bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Master key file ----------------------------------------------------------

enum class FileKeyStatus
{
    absent,
    usable,
    refused
};

struct FileKey
{
    FileKeyStatus status = FileKeyStatus::absent;
    QByteArray key;
    QString problem;
};

// read(2) and write(2) may move fewer bytes than asked, or be interrupted.
template <typename Buffer, typename Call>
bool transferFully(Call call, int fd, Buffer *buffer, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = call(fd, buffer + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The file is the protection secret itself, like an SSH private key, so it is
// only trusted when nobody but its owner, this user, can read or change it.
FileKey readMasterKeyFile(const QString &path)
{
    // O_NONBLOCK keeps a FIFO planted under this name from blocking the open;
    // fstat then refuses it.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return {};
        if (error == ELOOP)
            return {FileKeyStatus::refused, {}, u"%1 is a symbolic link"_s.arg(path)};
        return {FileKeyStatus::refused, {}, u"%1 cannot be read: %2"_s.arg(path, errnoText(error))};
    }
    FileDescriptor file(fd);

    struct stat status = {};
    if (::fstat(file.get(), &status) != 0)
        return {FileKeyStatus::refused, {}, u"%1 cannot be read: %2"_s.arg(path, errnoText(errno))};
    if (!S_ISREG(status.st_mode))
        return {FileKeyStatus::refused, {}, u"%1 is not a regular file"_s.arg(path)};
    if (status.st_uid != ::geteuid())
        return {FileKeyStatus::refused, {}, u"%1 is not owned by this user"_s.arg(path)};
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return {FileKeyStatus::refused,
                {},
                u"%1 has permissions %2, looser than 0600"_s.arg(
                    path, QString::number(status.st_mode & 07777, 8).rightJustified(4, u'0'))};
    }
    if (status.st_size != AesGcmKeyProtection::masterKeySize)
        return {FileKeyStatus::refused, {}, u"%1 does not hold a 32-byte key"_s.arg(path)};

    QByteArray key(AesGcmKeyProtection::masterKeySize, Qt::Uninitialized);
    if (!transferFully(::read, file.get(), key.data(), key.size())) {
        wipeSecret(key);
        return {FileKeyStatus::refused, {}, u"%1 could not be read completely"_s.arg(path)};
    }
    return {FileKeyStatus::usable, key, {}};
}

// Writes the key under a private temporary name with mode 0600 from the
// start, then links it into place: the key file never exists with looser
// permissions or partly written, and a key another instance created at the
// same moment is not overwritten.
FileKey createMasterKeyFile(const QString &folder, const QString &path, const QByteArray &key)
{
    if (!QDir().mkpath(folder))
        return {FileKeyStatus::refused, {}, u"folder %1 cannot be created"_s.arg(folder)};
    const auto suffix = randomBytes(6);
    if (!suffix)
        return {FileKeyStatus::refused, {}, u"no random bytes for a temporary name"_s};

    const QByteArray temporary =
        QFile::encodeName(path + u".new-"_s + QString::fromLatin1(suffix->toHex()));
    const int fd = ::open(temporary.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return {
            FileKeyStatus::refused, {}, u"%1 cannot be created: %2"_s.arg(path, errnoText(errno))};
    FileDescriptor file(fd);
    const bool written = transferFully(::write, file.get(), key.constData(), key.size()) &&
                         ::fsync(file.get()) == 0 && file.close();
    if (!written) {
        const int error = errno;
        ::unlink(temporary.constData());
        return {
            FileKeyStatus::refused, {}, u"%1 cannot be written: %2"_s.arg(path, errnoText(error))};
    }

    const QByteArray target = QFile::encodeName(path);
    if (::link(temporary.constData(), target.constData()) == 0) {
        ::unlink(temporary.constData());
        return {FileKeyStatus::usable, privateCopy(key), {}};
    }
    const int error = errno;
    if (error == EEXIST) {
        ::unlink(temporary.constData());
        return readMasterKeyFile(path);
    }
    // Some file systems have no hard links; a rename is still atomic.
    if (::rename(temporary.constData(), target.constData()) == 0)
        return {FileKeyStatus::usable, privateCopy(key), {}};
    ::unlink(temporary.constData());
    return {FileKeyStatus::refused, {}, u"%1 cannot be created: %2"_s.arg(path, errnoText(error))};
}

// Secret Service ------------------------------------------------------------

struct VaultAnswer
{
    // The master key to use; none when the service cannot hold it.
    std::optional<QByteArray> key;
    // The service did not answer or refused to work at all, as opposed to
    // answering without the key.
    bool unreachable = false;
    QString problem;
};

// A real write followed by a read proves the service keeps what it is given;
// a service that only claims to be there must not hold the one copy of the
// master key. An existing key read back intact is proof enough. candidate is
// what goes in when the service has no key yet.
QCoro::Task<VaultAnswer> masterKeyFromVault(std::shared_ptr<SecretVault> vault,
                                            const QByteArray &candidate, bool keyInService)
{
    SecretVault::Secret existing = co_await vault->readSecret(kMasterKeySecret);
    if (existing.status == SecretVault::Status::unavailable)
        co_return VaultAnswer{std::nullopt, true, existing.problem};
    if (existing.status == SecretVault::Status::found) {
        if (existing.data.size() == AesGcmKeyProtection::masterKeySize)
            co_return VaultAnswer{std::move(existing.data), false, {}};
        wipeSecret(existing.data);
        diagnostic(u"key store: the secret service holds a malformed master key; replacing it"_s);
    } else if (keyInService) {
        // Entries made under the lost key stay in the file, unreadable, until
        // a new key for their serial number replaces them.
        diagnostic(u"key store: the secret service no longer holds the master key; "
                   "a new one is made"_s);
    }

    const bool written = co_await vault->writeSecret(kMasterKeySecret, privateCopy(candidate));
    if (!written)
        co_return VaultAnswer{};
    SecretVault::Secret readBack = co_await vault->readSecret(kMasterKeySecret);
    const bool kept = readBack.status == SecretVault::Status::found && readBack.data == candidate;
    wipeSecret(readBack.data);
    if (!kept) {
        diagnostic(u"key store: the secret service did not keep the master key"_s);
        co_return VaultAnswer{};
    }
    co_return VaultAnswer{privateCopy(candidate), false, {}};
}

// Left beside keys.ini once the service holds the master key: a later run
// that cannot reach the service then knows that a key of its own would not
// open the entries, and that writing under one would leave them in two keys.
void markKeyInService(const QString &markerPath)
{
    if (QFileInfo::exists(markerPath))
        return;
    const QByteArray text = "The master key of keys.ini in this folder is kept by the desktop's "
                            "secret service (entry \"key-store-master-key\"). While this file is "
                            "here, a run that cannot reach the service leaves the key store locked "
                            "rather than make another master key.\n";
    QSaveFile marker(markerPath);
    if (!QDir().mkpath(QFileInfo(markerPath).path()) || !marker.open(QIODevice::WriteOnly) ||
        marker.write(text) != text.size() || !marker.commit()) {
        diagnostic(u"key store: %1 cannot be written: %2"_s.arg(markerPath, marker.errorString()));
    }
}

// A master key file whose key the service now holds is a copy too many.
void removeLeftoverKeyFile(const QString &path, const FileKey &fileKey, const QByteArray &key)
{
    if (fileKey.status != FileKeyStatus::usable)
        return;
    if (fileKey.key != key) {
        diagnostic(
            u"key store: %1 holds another key than the secret service; left in place"_s.arg(path));
        return;
    }
    if (QFile::remove(path))
        diagnostic(u"key store: %1 removed, the secret service holds its key"_s.arg(path));
    else
        diagnostic(u"key store: %1 cannot be removed"_s.arg(path));
}

} // namespace

// AesGcmKeyProtection ---------------------------------------------------------

AesGcmKeyProtection::AesGcmKeyProtection(QByteArray masterKey, QString name)
    : m_masterKey(privateCopy(masterKey)), m_name(std::move(name))
{
    Q_ASSERT(m_masterKey.size() == masterKeySize);
    wipeSecret(masterKey);
}

AesGcmKeyProtection::~AesGcmKeyProtection()
{
    wipeSecret(m_masterKey);
}

QString AesGcmKeyProtection::name() const
{
    return m_name;
}

std::optional<QString> AesGcmKeyProtection::protect(QByteArrayView key,
                                                    const QString &serialNumber) const
{
    if (key.isEmpty() || key.size() > INT_MAX / 2)
        return std::nullopt;
    const auto nonce = randomBytes(kNonceSize);
    if (!nonce)
        return std::nullopt;
    const QByteArray associated = serialNumber.toUtf8();

    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        return std::nullopt;
    QByteArray blob = *nonce;
    blob.resize(kNonceSize + key.size() + kTagSize);
    auto *cipherText = reinterpret_cast<unsigned char *>(blob.data()) + kNonceSize;
    int length = 0;
    int finalLength = 0;
    const bool ok =
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytesOf(m_masterKey),
                           bytesOf(*nonce)) == 1 &&
        (associated.isEmpty() ||
         EVP_EncryptUpdate(context.get(), nullptr, &length, bytesOf(associated),
                           int(associated.size())) == 1) &&
        EVP_EncryptUpdate(context.get(), cipherText, &length, bytesOf(key), int(key.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), cipherText + length, &finalLength) == 1 &&
        length + finalLength == key.size() &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                            cipherText + key.size()) == 1;
    if (!ok) {
        OPENSSL_cleanse(blob.data(), size_t(blob.size()));
        return std::nullopt;
    }
    return QString(kEntryPrefix + QString::fromLatin1(blob.toBase64()));
}

std::optional<QByteArray> AesGcmKeyProtection::unprotect(const QString &entry,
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
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || encoded.isEmpty())
        return fail(u"damaged encoding"_s);
    const QByteArray &blob = decoded.decoded;
    const qsizetype keySize = blob.size() - kNonceSize - kTagSize;
    if (!isSupportedKeyLength(keySize))
        return fail(u"wrong length"_s);

    const QByteArray associated = serialNumber.toUtf8();
    const auto *nonce = bytesOf(blob);
    const auto *cipherText = nonce + kNonceSize;
    QByteArray tag = blob.right(kTagSize);

    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        return fail(u"no cipher context"_s);
    QByteArray key(keySize, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    const bool opened =
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytesOf(m_masterKey), nonce) == 1 &&
        (associated.isEmpty() ||
         EVP_DecryptUpdate(context.get(), nullptr, &length, bytesOf(associated),
                           int(associated.size())) == 1) &&
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char *>(key.data()), &length,
                          cipherText, int(keySize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(key.data()) + length,
                            &finalLength) == 1;
    if (!opened) {
        OPENSSL_cleanse(key.data(), size_t(key.size()));
        return fail(u"does not open with this user's master key and serial number"_s);
    }
    return key;
}

// Platform choice -------------------------------------------------------------

std::shared_ptr<SecretVault> platformSecretVault()
{
    return std::make_shared<QtKeychainVault>();
}

QCoro::Task<OpenedKeyProtection> openKeyProtection(QString folder,
                                                   std::shared_ptr<SecretVault> vault)
{
    const QDir dir(folder);
    const QString filePath = dir.filePath(kMasterKeyFile);
    const QString markerPath = dir.filePath(kServiceMarkerFile);
    const bool keyInService = QFileInfo::exists(markerPath);
    FileKey fileKey = readMasterKeyFile(filePath);

    // The service and a file made after it failed get the same key, so
    // entries stay readable whichever holds it next time: a key already in
    // the file moves into the service, and a write that answered too late for
    // this run put the file's key there.
    QByteArray candidate = privateCopy(fileKey.key);
    const auto wipeKeys = qScopeGuard([&] {
        wipeSecret(candidate);
        wipeSecret(fileKey.key);
    });
    if (fileKey.status != FileKeyStatus::usable) {
        const auto random = randomBytes(AesGcmKeyProtection::masterKeySize);
        if (!random) {
            diagnostic(u"key store unusable: no random bytes for a master key"_s);
            co_return OpenedKeyProtection{nullptr, {}, u"no random bytes for a master key"_s};
        }
        candidate = *random;
    }

    VaultAnswer answer{std::nullopt, true, u"no secret service on this system"_s};
    if (vault) {
        auto asking = masterKeyFromVault(vault, candidate, keyInService);
        answer = co_await asking;
        if (answer.key) {
            diagnostic(u"key store protection: secret service"_s);
            markKeyInService(markerPath);
            removeLeftoverKeyFile(filePath, fileKey, *answer.key);
            co_return OpenedKeyProtection{
                std::make_unique<AesGcmKeyProtection>(std::move(*answer.key), u"secret service"_s),
                {},
                {}};
        }
        // Another instance may have made the file meanwhile.
        wipeSecret(fileKey.key);
        fileKey = readMasterKeyFile(filePath);
    }
    // A file beside the marker can only be the service's own key that could
    // not be removed, so it still opens the entries; without one, any new
    // key would be a second one.
    if (keyInService && answer.unreachable && fileKey.status == FileKeyStatus::absent) {
        const QString why = answer.problem.isEmpty() ? QString() : u" (%1)"_s.arg(answer.problem);
        const QString reason = u"The key store is locked: its master key is kept by the desktop's "
                               "secret service, which cannot be reached from here%1. Use it from "
                               "the desktop session, where the service runs."_s.arg(why);
        diagnostic(u"key store locked: the secret service holding the master key cannot be "
                   "reached%1"_s.arg(why));
        co_return OpenedKeyProtection{nullptr, reason, {}};
    }
    if (fileKey.status == FileKeyStatus::absent)
        fileKey = createMasterKeyFile(folder, filePath, candidate);
    if (fileKey.status != FileKeyStatus::usable) {
        diagnostic(u"key store unusable: %1"_s.arg(fileKey.problem));
        co_return OpenedKeyProtection{nullptr, {}, fileKey.problem};
    }
    diagnostic(u"key store protection: owner-only file"_s);
    co_return OpenedKeyProtection{
        std::make_unique<AesGcmKeyProtection>(std::move(fileKey.key), u"owner-only file"_s), {}, {}};
}
