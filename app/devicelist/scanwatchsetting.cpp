/*
 * Reads and writes the settings of the repeated scan: whether it is on, and how long silent
 * devices are kept. parseForgetAfter is strict and returns nothing for a bad text; readForgetAfter
 * turns that into the default with a diagnostic.
 */
#include "scanwatchsetting.h"

#include "devicesightings.h"
#include "diagnostics.h"
#include "settingsfile.h"

#include <algorithm>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
const QString kWatchKey = u"scan/watch"_s;
const QString kForgetAfterKey = u"scan/forget-after"_s;
// More digits than any retention up to a year needs, in seconds.
constexpr qsizetype kMaxForgetAfterDigits = 8;
} // namespace

bool readScanWatch(const QString &folder)
{
    return readSetting(folder, kWatchKey).toBool();
}

bool writeScanWatch(const QString &folder, bool on)
{
    return writeSetting(folder, kWatchKey, on);
}

// The last character picks the unit, and without one the number is in seconds: "90" is 90 seconds,
// "7d" is 7 * 86400 = 604800. A space before the unit ("24 h") is refused, because it remains
// after the unit is cut off.
std::optional<std::chrono::seconds> parseForgetAfter(QStringView text)
{
    static constexpr std::pair<char16_t, qint64> kUnits[] = {
        {u's', 1}, {u'm', 60}, {u'h', 3600}, {u'd', 86400}};
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    text = text.trimmed();
    qint64 unit = 1;
    if (!text.isEmpty() && !isDigit(text.back())) {
        const auto named = std::find_if(std::begin(kUnits), std::end(kUnits),
                                        [&](const auto &u) { return text.back() == u.first; });
        if (named == std::end(kUnits))
            return std::nullopt;
        unit = named->second;
        text.chop(1);
    }
    // ASCII digits only: toLongLong would also take a sign or spaces.
    if (text.isEmpty() || text.size() > kMaxForgetAfterDigits
        || !std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    // Cannot overflow: eight digits times 86400 stay below 10^13.
    const std::chrono::seconds retention(text.toLongLong() * unit);
    if (retention <= std::chrono::seconds::zero() || retention > kMaxForgetAfter)
        return std::nullopt;
    return retention;
}

std::chrono::seconds readForgetAfter(const QString &folder)
{
    const QVariant value = readSetting(folder, kForgetAfterKey);
    // A missing entry is normal and gives the default without a diagnostic.
    if (!value.isValid())
        return kDefaultForgetAfter;
    // A value of another type, such as a list, is treated as no retention and ends in the
    // diagnostic.
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    if (const auto retention = parseForgetAfter(text))
        return *retention;
    diagnostic(u"[scan] forget-after in settings.ini is not a retention of up to a year (such as "
               u"24h); devices absent for 24 hours are forgotten"_s);
    return kDefaultForgetAfter;
}
