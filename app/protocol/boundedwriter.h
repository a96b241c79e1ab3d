#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Output built into a fixed-capacity buffer, as the devices expect: whatever
// would not fit raises OutOfRangeError, so nothing partial is ever sent.
class BoundedWriter
{
public:
    explicit BoundedWriter(qsizetype capacity) : m_capacity(capacity) { m_out.reserve(capacity); }

    void u8(quint8 value);
    void u16be(quint16 value);
    void u24be(quint32 value);
    void u32be(quint32 value);
    void bytes(QByteArrayView data);

    qsizetype size() const { return m_out.size(); }
    const QByteArray &data() const { return m_out; }
    QByteArray take() { return std::move(m_out); }

private:
    void require(qsizetype count) const;

    qsizetype m_capacity;
    QByteArray m_out;
};
