#pragma once

#include "datatype.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// One device-specific setting. `data` holds a number (or its decimal text,
// as an editor leaves it), a bool, or a text; invalid while unknown.
struct DeviceConfigurationParameter
{
    QString name;
    int id = 0;
    DataType dataType = DataType::uInt8;
    QVariant data;
    int maxLength = -1; // -1: the device gives no limit
    bool sendEmpty = false;

    friend bool operator==(const DeviceConfigurationParameter &a,
                           const DeviceConfigurationParameter &b)
    {
        return a.name == b.name && a.id == b.id && a.dataType == b.dataType && a.data == b.data
               && a.maxLength == b.maxLength && a.sendEmpty == b.sendEmpty;
    }
};

// A device's parameters keyed by id, kept in the order the device listed
// them, since the settings form shows them in that order.
class ParameterMap
{
public:
    // The first parameter with a given id wins; later ones are dropped.
    bool insert(const DeviceConfigurationParameter &parameter);
    DeviceConfigurationParameter *find(int id);
    const DeviceConfigurationParameter *find(int id) const;
    bool contains(int id) const { return find(id) != nullptr; }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }

    QList<DeviceConfigurationParameter>::iterator begin() { return m_items.begin(); }
    QList<DeviceConfigurationParameter>::iterator end() { return m_items.end(); }
    QList<DeviceConfigurationParameter>::const_iterator begin() const { return m_items.begin(); }
    QList<DeviceConfigurationParameter>::const_iterator end() const { return m_items.end(); }

    friend bool operator==(const ParameterMap &, const ParameterMap &) = default;

private:
    QList<DeviceConfigurationParameter> m_items;
};

QString textForm(const DeviceConfigurationParameter &parameter);

// Reads the getDeviceSpecificConfigStructure payload: "name,id,type[,maxLength];"
// pieces. Throws FormatError for a malformed piece or unknown type name, so
// the caller can keep the parameters it had.
ParameterMap parseParameterStructure(QByteArrayView payload);
QByteArray parameterStructurePayload(const ParameterMap &parameters); // device side

// Applies the value records of a getDeviceSpecificConfig payload. Records
// for unknown ids are skipped; a short record throws OutOfRangeError,
// leaving the values applied before it in place. Texts are UTF-8; a stored
// text that is not (written by an older tool, one byte per character) is
// read as Latin-1, so it stays readable and can be edited.
void applyParameterValues(ParameterMap &parameters, QByteArrayView payload);

// The escaped record of one parameter's value, without the closing 0xFD that
// the caller appends; texts go as UTF-8. Throws FormatError when a number's
// `data` is not a decimal integer, OutOfRangeError when the id does not fit
// 16 bits or a text does not fit the parameter's maxLength.
QByteArray encodeParameterValue(const DeviceConfigurationParameter &parameter);

// The escaped record of a text value given as the bytes a device stores,
// terminator included; the device side answers with what it was sent.
QByteArray encodeTextRecord(int id, QByteArrayView bytes);

// A value in one form whatever form it came in (the number read, the text
// an editor left, a truth value from a check box): quint32 for numbers,
// bool, QString for texts; invalid for none and for what is not a value of
// the type.
QVariant normalParameterValue(DataType type, const QVariant &data);

// A device counts maxLength in bytes of the UTF-8 text, not in characters:
// "Zähler €" is 8 characters and 11 bytes. Every place that limits a text
// value (forms, command line, encoder) uses these two.
qsizetype utf8Length(QStringView text);
bool fitsMaxLength(const DeviceConfigurationParameter &parameter, QStringView text);

// Splits an escaped 0xFD-separated stream into its unescaped records; the
// bytes after the last 0xFD are dropped.
QList<QByteArray> splitValueRecords(QByteArrayView payload);

// A value as a device stores a text parameter that is not to be disclosed.
inline constexpr qsizetype kHiddenTextLength = 32;
