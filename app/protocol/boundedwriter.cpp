#include "boundedwriter.h"

#include "protocolerror.h"

#include <string>

void BoundedWriter::require(qsizetype count) const
{
    if (count > m_capacity - m_out.size()) {
        throw OutOfRangeError("cannot write " + std::to_string(count) + " byte(s) at offset "
                              + std::to_string(m_out.size()) + " of a "
                              + std::to_string(m_capacity) + "-byte buffer");
    }
}

void BoundedWriter::u8(quint8 value)
{
    require(1);
    m_out.append(static_cast<char>(value));
}

void BoundedWriter::u16be(quint16 value)
{
    require(2);
    m_out.append(static_cast<char>(value >> 8));
    m_out.append(static_cast<char>(value & 0xFF));
}

void BoundedWriter::u24be(quint32 value)
{
    require(3);
    m_out.append(static_cast<char>((value >> 16) & 0xFF));
    m_out.append(static_cast<char>((value >> 8) & 0xFF));
    m_out.append(static_cast<char>(value & 0xFF));
}

void BoundedWriter::u32be(quint32 value)
{
    require(4);
    m_out.append(static_cast<char>(value >> 24));
    m_out.append(static_cast<char>((value >> 16) & 0xFF));
    m_out.append(static_cast<char>((value >> 8) & 0xFF));
    m_out.append(static_cast<char>(value & 0xFF));
}

void BoundedWriter::bytes(QByteArrayView data)
{
    require(data.size());
    m_out.append(data);
}
