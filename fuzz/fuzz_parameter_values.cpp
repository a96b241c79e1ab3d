// The getDeviceSpecificConfig reply: escaped, 0xFD-ended value records,
// applied to a fixed map with one parameter of every type. The ids include
// ones whose bytes need escaping (0x00FC, 0xFDFC) and negative ones.
//
// Each text read must be exactly the UTF-8 of its record, or its Latin-1
// where the record is no UTF-8 (but for the hidden value), and each value
// read, written as a record again and read into a fresh map, must come back
// the same. Only ASCII texts are held to that round trip: a Latin-1 text
// written again as UTF-8 may outgrow the parameter's maxLength in bytes.

#include "fuzzcheck.h"

#include "deviceconfigurationparameter.h"

#include <QStringDecoder>

namespace {
const ParameterMap &structure()
{
    struct Row { int id; DataType type; };
    static const Row rows[] = {
        {1, DataType::uInt8},          {2, DataType::uInt16}, {3, DataType::uInt32},
        {4, DataType::Bool},           {5, DataType::string}, {6, DataType::stringenc},
        {0xFC, DataType::uInt16},      {-516, DataType::uInt32}, // FD FC on the wire
        {-1, DataType::stringenc},     {0x7FFF, DataType::uInt8},
    };
    static const ParameterMap map = [] {
        ParameterMap m;
        for (const Row &row : rows) {
            DeviceConfigurationParameter p;
            p.name = QStringLiteral("P%1").arg(row.id);
            p.id = row.id;
            p.dataType = row.type;
            m.insert(p);
        }
        return m;
    }();
    return map;
}

bool isText(const DeviceConfigurationParameter &p)
{
    return p.dataType == DataType::string || p.dataType == DataType::stringenc;
}

// After a payload was read without error: the last record for a text
// parameter, less its id and its final byte, is the text's UTF-8, or, where
// those bytes are no UTF-8 (an older tool's low 8 bits), its Latin-1.
void checkTexts(const ParameterMap &map, QByteArrayView input)
{
    const QList<QByteArray> records = splitValueRecords(input);
    for (const DeviceConfigurationParameter &p : map) {
        if (!isText(p) || !p.data.isValid())
            continue;
        const char id[2] = {char(quint16(p.id) >> 8), char(quint16(p.id) & 0xFF)};
        QByteArrayView last;
        for (const QByteArray &record : records) {
            if (record.startsWith(QByteArrayView(id, 2)))
                last = QByteArrayView(record).sliced(2, record.size() - 3);
        }
        const bool hidden = last == QByteArray(kHiddenTextLength, '?');
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        const QString decoded = utf8.decode(last);
        const QString expected = utf8.hasError() ? QString::fromLatin1(last) : decoded;
        FUZZ_CHECK(p.data.toString() == (hidden ? QString() : expected));
    }
}

bool mustRoundTrip(const DeviceConfigurationParameter &p)
{
    if (!p.data.isValid())
        return false;
    if (!isText(p))
        return true;
    for (QChar c : p.data.toString()) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzzInput(data, size);

    // A failing record leaves the values before it applied, so the round
    // trip runs on whatever was read, failure or not.
    ParameterMap map = structure();
    const bool readAll = readOrNothing([&] {
        applyParameterValues(map, input);
        return true;
    }).has_value();
    if (readAll)
        checkTexts(map, input);

    QByteArray records;
    for (const DeviceConfigurationParameter &p : map) {
        if (mustRoundTrip(p))
            records += encodeParameterValue(p) + char(0xFD);
    }
    ParameterMap again = structure();
    applyParameterValues(again, records);
    for (const DeviceConfigurationParameter &p : map) {
        if (!mustRoundTrip(p))
            continue;
        const QVariant &back = again.find(p.id)->data;
        if (isText(p))
            FUZZ_CHECK(back.toString() == p.data.toString());
        else
            FUZZ_CHECK(back == p.data);
    }
    return 0;
}
