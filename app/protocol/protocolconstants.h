#pragma once

#include <QByteArrayView>

#include <cstdint>

// Every device listens on this UDP port.
inline constexpr quint16 kDevicePort = 43439;

// Devices receive into 2048-byte buffers; anything longer would be cut off
// there, so the encoders refuse it instead.
inline constexpr qsizetype kMaxDatagramSize = 2048;

// Replies shorter than this are read as if zero-padded to it, as the devices'
// own firmware does; payload readers rely on the trailing zeros as terminators.
inline constexpr qsizetype kReplyPaddedSize = 256;

inline constexpr quint8 kProtocolVersion = 2;

// Device type and serial number of a request meant for any device.
inline constexpr char16_t kAnyDevice[] = u"*";

// Fixed text inside every envelope, right after the 16 random bytes. Devices
// check it after decrypting, which tells a right key from a wrong one.
inline constexpr QByteArrayView kEnvelopeMarker{"KELVARION:CRYPT"};
static_assert(QByteArrayView("KELVARION:CRYPT").size() == 15);

inline constexpr char kMulticastGroup[] = "224.0.0.1";
