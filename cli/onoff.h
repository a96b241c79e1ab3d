#pragma once

#include <QString>

#include <optional>

// "on"/"off" and the spellings spreadsheets and scripts use for them.
inline std::optional<bool> onOffValue(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"on" || t == u"true" || t == u"yes" || t == u"1")
        return true;
    if (t == u"off" || t == u"false" || t == u"no" || t == u"0")
        return false;
    return std::nullopt;
}
