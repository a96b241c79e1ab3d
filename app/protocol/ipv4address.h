#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// An IPv4 address as the protocol carries it: four octets, first octet first.
// Kept free of QtNetwork so the protocol layer stays socket-free.
struct Ipv4Address
{
    quint32 value = 0; // first octet in the top byte

    static constexpr Ipv4Address fromOctets(quint8 a, quint8 b, quint8 c, quint8 d)
    {
        return Ipv4Address{(quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | d};
    }
    // Plain dotted quad of four decimal parts 0..255; nullopt otherwise.
    static std::optional<Ipv4Address> fromString(QStringView text);

    quint8 octet(int i) const { return static_cast<quint8>(value >> (24 - 8 * i)); }
    QString toString() const;

    friend bool operator==(const Ipv4Address &, const Ipv4Address &) = default;
};
