#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Type of a device-specific parameter. The wire never carries the number: the
// parameter structure names the type, compared without regard to case.
// `Bool` stands for the member "bool", which C++ reserves.
enum class DataType : int { uInt8 = 0, uInt16 = 1, uInt32 = 2, Bool = 3, string = 4, stringenc = 5 };

QString dataTypeName(DataType type);   // "uInt8", ..., "bool", "stringenc"
QString textForm(DataType type);       // "DataType.uInt8"
std::optional<DataType> dataTypeFromName(QStringView name);

// Largest value a numeric type can carry; nullopt for bool and the texts.
std::optional<quint64> dataTypeMaximum(DataType type);
