#pragma once

#include "udpopcode.h"
#include "udprequest.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Key and initialisation vector of one encryption challenge. The key is
// secret: this type has no text form on purpose.
struct ChallengeCipher
{
    QByteArray key; // 16, 24 or 32 bytes: AES-128, -192 or -256
    QByteArray iv;  // 16 bytes from the device's challenge

    friend bool operator==(const ChallengeCipher &, const ChallengeCipher &) = default;
};

// One byte drawn uniformly from 0..254 (0xFF never occurs in an envelope).
using RandomByteSource = std::function<quint8()>;

// Draws from OpenSSL's CSPRNG, rejecting 0xFF so the rest stay uniform.
quint8 secureRandomByte();

// Plaintext of an envelope: 16 random bytes, the marker, 0x00, the inner
// opcode, the inner payload and random filler up to a multiple of 16.
// Throws OutOfRangeError when it exceeds kMaxDatagramSize.
QByteArray envelopePlaintext(UdpOpcode innerOpcode, QByteArrayView innerPayload,
                             const RandomByteSource &random);

// AES-CBC without padding; the input must be whole blocks. The key length
// selects AES-128/192/256. Throws FormatError on a bad key, IV or length.
QByteArray aesCbcEncrypt(QByteArrayView key, QByteArrayView iv, QByteArrayView plaintext);
QByteArray aesCbcDecrypt(QByteArrayView key, QByteArrayView iv, QByteArrayView ciphertext);

UdpRequest buildEnvelope(quint32 senderId, qint8 senderCounter, const QString &deviceTypeId,
                         const QString &serialNumber, UdpOpcode innerOpcode,
                         const ChallengeCipher &cipher, QByteArrayView innerPayload,
                         const RandomByteSource &random = secureRandomByte);

// The device side: what a decrypted envelope carries. The payload runs to the
// end of the plaintext, filler included, because the layout has no length.
struct OpenedEnvelope
{
    UdpOpcode innerOpcode;
    QByteArray innerPayload;
};

// Decrypts and checks the marker; nullopt when it does not match (wrong key).
// Throws a ProtocolError for a ciphertext that is not whole blocks or an
// unknown inner opcode.
std::optional<OpenedEnvelope> openEnvelope(const ChallengeCipher &cipher, QByteArrayView ciphertext);
