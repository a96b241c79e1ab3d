/*
 * Converts parameter types to and from their names and gives the numeric ones their upper bound.
 */
#include "datatype.h"

#include <array>

namespace {
// Indexed by the enum's number in both directions, so the order must match DataType: entry 3 is
// "bool" because Bool is 3.
constexpr std::array<const char16_t *, 6> kNames = {u"uInt8", u"uInt16", u"uInt32",
                                                     u"bool",  u"string", u"stringenc"};
}

QString dataTypeName(DataType type)
{
    return QString::fromUtf16(kNames.at(static_cast<size_t>(type)));
}

QString textForm(DataType type)
{
    return QStringLiteral("DataType.") + dataTypeName(type);
}

// Ignores case, so "UINT8" gives uInt8; an unknown or empty name gives nullopt.
std::optional<DataType> dataTypeFromName(QStringView name)
{
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name.compare(QStringView(kNames[i]), Qt::CaseInsensitive) == 0)
            return static_cast<DataType>(i);
    }
    return std::nullopt;
}

std::optional<quint64> dataTypeMaximum(DataType type)
{
    switch (type) {
    case DataType::uInt8:
        return 0xFFu;
    case DataType::uInt16:
        return 0xFFFFu;
    case DataType::uInt32:
        return 0xFFFFFFFFu;
    case DataType::Bool:
    case DataType::string:
    case DataType::stringenc:
        break;
    }
    return std::nullopt;
}
