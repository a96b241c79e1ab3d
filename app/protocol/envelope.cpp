/*
 * Builds and opens encrypted envelopes, which carry an inner opcode and payload as AES-CBC
 * ciphertext. When sending, the plaintext layout is assembled first, then encrypted and set as the
 * payload of a crypt request. Opening decrypts with the same key and vector and checks that layout
 * before reading the opcode. Both directions run through one cipher routine with padding off, so
 * the filler in the plaintext is what brings it to whole blocks.
 */
#include "envelope.h"

#include "boundedwriter.h"
#include "protocolconstants.h"
#include "protocolerror.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {
constexpr qsizetype kBlock = 16;
constexpr qsizetype kRandomPrefix = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The returned pointers refer to OpenSSL's own constant objects, so the caller must not free them.
const EVP_CIPHER *cipherForKey(qsizetype keyLength)
{
    switch (keyLength) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        throw FormatError("an AES key has 16, 24 or 32 bytes, not " + std::to_string(keyLength));
    }
}

QByteArray aesCbc(bool encrypt, QByteArrayView key, QByteArrayView iv, QByteArrayView input)
{
    const EVP_CIPHER *type = cipherForKey(key.size());
    if (iv.size() != kBlock)
        throw FormatError("an AES-CBC vector has 16 bytes, not " + std::to_string(iv.size()));
    if (input.size() % kBlock != 0)
        throw FormatError("AES-CBC input of " + std::to_string(input.size())
                          + " bytes is not a whole number of blocks");

    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw std::bad_alloc();
    const auto *k = reinterpret_cast<const unsigned char *>(key.data());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.data());
    // OpenSSL pads by default. Left on, padding would add a 16-byte block beyond the end of `out`
    // when encrypting, and decryption would fail on random filler.
    if (EVP_CipherInit_ex(ctx.get(), type, nullptr, k, v, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
        throw FormatError("the AES cipher could not be set up");
    }
    QByteArray out(input.size(), Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written,
                         reinterpret_cast<const unsigned char *>(input.data()),
                         static_cast<int>(input.size())) != 1
        || EVP_CipherFinal_ex(ctx.get(), o + written, &finalWritten) != 1) {
        throw FormatError("AES-CBC failed");
    }
    out.truncate(written + finalWritten);
    return out;
}
} // namespace

quint8 secureRandomByte()
{
    // Folding 0xFF onto another value, say with % 255, would make 0 twice as likely as the rest. A
    // redraw is needed about once in 256 draws.
    for (;;) {
        unsigned char b = 0;
        if (RAND_bytes(&b, 1) != 1)
            throw std::runtime_error("the system's random source failed");
        if (b != 0xFF)
            return b;
    }
}

QByteArray envelopePlaintext(UdpOpcode innerOpcode, QByteArrayView innerPayload,
                             const RandomByteSource &random)
{
    BoundedWriter out(kMaxDatagramSize);
    // The prefix fills the first CBC block, and each later ciphertext block depends on the one
    // before it, so equal commands under the same key and vector still encrypt differently.
    for (qsizetype i = 0; i < kRandomPrefix; ++i)
        out.u8(random());
    out.bytes(kEnvelopeMarker);
    out.u8(0);
    out.u8(wireByte(innerOpcode));
    out.bytes(innerPayload);
    // Adds 0 to 15 bytes: 37 bytes get 11 more to reach 48, while 48 get none.
    while (out.size() % kBlock != 0)
        out.u8(random());
    return out.take();
}

QByteArray aesCbcEncrypt(QByteArrayView key, QByteArrayView iv, QByteArrayView plaintext)
{
    return aesCbc(true, key, iv, plaintext);
}

QByteArray aesCbcDecrypt(QByteArrayView key, QByteArrayView iv, QByteArrayView ciphertext)
{
    return aesCbc(false, key, iv, ciphertext);
}

UdpRequest buildEnvelope(quint32 senderId, qint8 senderCounter, const QString &deviceTypeId,
                         const QString &serialNumber, UdpOpcode innerOpcode,
                         const ChallengeCipher &cipher, QByteArrayView innerPayload,
                         const RandomByteSource &random)
{
    UdpRequest request;
    request.senderId = senderId;
    request.senderCounter = senderCounter;
    request.deviceTypeId = deviceTypeId;
    request.serialNumber = serialNumber;
    request.opcode = UdpOpcode::crypt;
    request.payload = aesCbcEncrypt(cipher.key, cipher.iv,
                                    envelopePlaintext(innerOpcode, innerPayload, random));
    return request;
}

std::optional<OpenedEnvelope> openEnvelope(const ChallengeCipher &cipher, QByteArrayView ciphertext)
{
    const QByteArray plain = aesCbcDecrypt(cipher.key, cipher.iv, ciphertext);
    const qsizetype markerEnd = kRandomPrefix + kEnvelopeMarker.size();
    // The size test must come first, as the slice and the index need those bytes. The 2 stands for
    // the zero byte and the opcode, so an empty payload is accepted.
    if (plain.size() < markerEnd + 2
        || QByteArrayView(plain).sliced(kRandomPrefix, kEnvelopeMarker.size()) != kEnvelopeMarker
        || plain[markerEnd] != '\0') {
        return std::nullopt;
    }
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    const auto opcode = opcodeFromWireByte(static_cast<quint8>(plain[markerEnd + 1]));
    if (!opcode)
        throw UnknownCodeError("envelope carries an unknown opcode");
    return OpenedEnvelope{*opcode, plain.sliced(markerEnd + 2)};
}
