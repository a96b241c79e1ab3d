/*
 * Appends big-endian integers, raw bytes and text to one buffer whose final size is capped. Each
 * write asks require() for its whole length before it appends, so a write that throws leaves the
 * earlier output as it was.
 */
#include "boundedwriter.h"

#include "protocolerror.h"

#include <algorithm>
#include <string>

// Compares with the room left rather than adding count to the size, so a huge count cannot
// overflow the sum. A write that fills the buffer exactly passes.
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

// The top eight bits of value are dropped without an error: 0x01020304 goes out as 02 03 04.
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

void BoundedWriter::utf8(QStringView text)
{
    // Device type identifiers and serial numbers are plain ASCII nearly
    // always; those are written as they are, without a converted copy.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        bytes(text.toUtf8());
        return;
    }
    // One byte per character holds only because every character is below 0x80 here.
    require(text.size());
    const qsizetype at = m_out.size();
    m_out.resize(at + text.size());
    std::transform(text.begin(), text.end(), m_out.data() + at,
                   [](QChar c) { return static_cast<char>(c.unicode()); });
}
