#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

// The one cursor through which every received byte is read. Every read and
// every skip checks the remaining length first and throws OutOfRangeError
// instead of touching memory past the end.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView data) : m_data(data) {}

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }

    quint8 u8();
    qint8 s8() { return static_cast<qint8>(u8()); }
    quint16 u16be();
    quint32 u24be();
    quint32 u32be();
    QByteArray bytes(qsizetype count);
    void skip(qsizetype count);

    // Text of one character per byte up to the next 0x00 or the end of the
    // data; the terminator, when present, is consumed too.
    QString latin1Text();

private:
    void require(qsizetype count, const char *what) const;

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};
