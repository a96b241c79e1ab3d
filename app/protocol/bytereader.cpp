/*
 * Reads big-endian integers, byte runs and text from a borrowed view while moving one position
 * forward. A length check runs before the position changes, so a read that throws leaves the
 * cursor where it was. The viewed data must outlive the reader.
 */
#include "bytereader.h"

#include "protocolerror.h"

// A negative count is refused too, since bytes() and skip() take a signed length that could
// otherwise move the cursor back.
void ByteReader::require(qsizetype count, const char *what) const
{
    if (count < 0 || count > remaining()) {
        throw OutOfRangeError(std::string("cannot read ") + what + " of " + std::to_string(count)
                              + " byte(s) at offset " + std::to_string(m_pos) + " of "
                              + std::to_string(m_data.size()));
    }
}

quint8 ByteReader::u8()
{
    require(1, "a byte");
    return static_cast<quint8>(m_data[m_pos++]);
}

quint16 ByteReader::u16be()
{
    require(2, "a 16-bit value");
    const auto hi = static_cast<quint8>(m_data[m_pos]);
    const auto lo = static_cast<quint8>(m_data[m_pos + 1]);
    m_pos += 2;
    return static_cast<quint16>((hi << 8) | lo);
}

quint32 ByteReader::u24be()
{
    require(3, "a 24-bit value");
    quint32 value = 0;
    for (int i = 0; i < 3; ++i)
        value = (value << 8) | static_cast<quint8>(m_data[m_pos + i]);
    m_pos += 3;
    return value;
}

quint32 ByteReader::u32be()
{
    require(4, "a 32-bit value");
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<quint8>(m_data[m_pos + i]);
    m_pos += 4;
    return value;
}

QByteArray ByteReader::bytes(qsizetype count)
{
    require(count, "bytes");
    // The copy stays valid after the viewed data is gone.
    QByteArray out = m_data.sliced(m_pos, count).toByteArray();
    m_pos += count;
    return out;
}

void ByteReader::skip(qsizetype count)
{
    require(count, "a skip");
    m_pos += count;
}

// For 41 42 00 43 it returns "AB" and moves three bytes; at the end of the data it returns an
// empty text and stays put.
QString ByteReader::latin1Text()
{
    const QByteArrayView rest = m_data.sliced(m_pos);
    const qsizetype nul = rest.indexOf('\0');
    const qsizetype length = nul < 0 ? rest.size() : nul;
    QString text = QString::fromLatin1(rest.first(length));
    m_pos += length + (nul < 0 ? 0 : 1);
    return text;
}
