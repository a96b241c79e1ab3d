#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <algorithm>

// Output built into a fixed-capacity buffer, as the devices expect: whatever
// would not fit raises OutOfRangeError, so nothing partial is ever sent.
class BoundedWriter
{
public:
    // Room is made for `expected` bytes (the capacity when not given); the
    // capacity alone bounds what may be written.
    explicit BoundedWriter(qsizetype capacity, qsizetype expected = -1) : m_capacity(capacity)
    {
        m_out.reserve(expected < 0 ? capacity : std::min(expected, capacity));
    }

    void u8(quint8 value);
    void u16be(quint16 value);
    void u24be(quint32 value);
    void u32be(quint32 value);
    void bytes(QByteArrayView data);
    // The text as UTF-8.
    void utf8(QStringView text);

    qsizetype size() const { return m_out.size(); }
    const QByteArray &data() const { return m_out; }
    QByteArray take() { return std::move(m_out); }

private:
    void require(qsizetype count) const;

    qsizetype m_capacity;
    QByteArray m_out;
};
