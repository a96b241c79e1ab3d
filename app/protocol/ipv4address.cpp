/*
 * Converts between dotted-quad text and the 32-bit value, shifting each parsed part in from the
 * right so that the first ends up in the top byte.
 */
#include "ipv4address.h"

std::optional<Ipv4Address> Ipv4Address::fromString(QStringView text)
{
    quint32 value = 0;
    int parts = 0;
    qsizetype i = 0;
    while (parts < 4) {
        int digits = 0;
        quint32 part = 0;
        // Leading zeros stay decimal: "010" is 10. A fourth digit is left unread and then fails
        // the dot or end check.
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 3) {
            part = part * 10 + (text[i].unicode() - u'0');
            ++digits;
            ++i;
        }
        if (digits == 0 || part > 255)
            return std::nullopt;
        value = (value << 8) | part;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != u'.')
                return std::nullopt;
            ++i;
        }
    }
    if (i != text.size())
        return std::nullopt;
    return Ipv4Address{value};
}

QString Ipv4Address::toString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(octet(0)).arg(octet(1)).arg(octet(2)).arg(octet(3));
}
