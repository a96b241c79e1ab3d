/*
 * Orders the device list and keeps an ordered, filtered copy that can grow cheaply. deviceBefore
 * is the one comparison: it picks the key for the order, compares texts through naturalCompare and
 * settles ties by serial number; sortDevices and merged both use it, so sorting everything and
 * merging a few arrivals agree. OrderedFilter::apply chooses between those two from what it kept
 * of its previous call. The remaining functions turn an order into its settings text and back.
 */
#include "deviceorder.h"

#include "devicelistcontroller.h"
#include "settingsfile.h"


#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {
const QString kOrderKey = u"list/order"_s;

// These names are what the settings file stores, so a renamed one is no longer recognised there
// and reads as `found`. The first pair is also the fallback of deviceOrderName.
constexpr std::array kOrderNames{
    std::pair{DeviceOrder::found, u"found"},       std::pair{DeviceOrder::serialNumber, u"serial"},
    std::pair{DeviceOrder::deviceType, u"type"},   std::pair{DeviceOrder::version, u"version"},
    std::pair{DeviceOrder::ipAddress, u"address"},
};

// QChar::isDigit would accept the digits of other scripts too; the comparison by run length and
// character value needs plain 0 to 9.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The end of the run of digits that starts at `from`.
qsizetype digitsEnd(QStringView text, qsizetype from)
{
    while (from < text.size() && isAsciiDigit(text[from]))
        ++from;
    return from;
}

// Stops at `end`, so a run of zeros only comes out with no digits left: "0" and "000" are the same
// number, below every other.
qsizetype skipZeros(QStringView text, qsizetype from, qsizetype end)
{
    while (from < end && text[from] == u'0')
        ++from;
    return from;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Both lists already in `order`; the result too. On equal keys the first
// list's device goes first. Written out rather than std::merge: a device's
// type can change under the list (a firmware upload renames it), and a
// list out of order must give a wrong order, not undefined behaviour.
DeviceList merged(const DeviceList &first, const DeviceList &second, DeviceOrder order)
{
    // The common list is returned as it is, sharing its data instead of being copied element by
    // element.
    if (second.isEmpty())
        return first;
    if (order == DeviceOrder::found)
        return first + second;
    DeviceList out;
    out.reserve(first.size() + second.size());
    auto a = first.cbegin();
    auto b = second.cbegin();
    while (a != first.cend() && b != second.cend()) {
        // Only a device strictly before the other list's is taken from `second`; on a tie `first`
        // advances.
        if (deviceBefore(**b, **a, order))
            out.append(*b++);
        else
            out.append(*a++);
    }
    // One of the two lists is used up here, so at most one of these copies appends anything.
    std::copy(a, first.cend(), std::back_inserter(out));
    std::copy(b, second.cend(), std::back_inserter(out));
    return out;
}

bool extends(const DeviceList &longer, const DeviceList &prefix)
{
    if (longer.size() < prefix.size())
        return false;
    // Lists that still share one buffer are equal without looking at the elements. Otherwise the
    // device pointers are compared one by one, so another object in the same place makes the list
    // count as a different one.
    return longer.constData() == prefix.constData() ||
           std::equal(prefix.cbegin(), prefix.cend(), longer.cbegin());
}
} // namespace

// Walks both texts together, taking two digit runs as one step and other characters singly. For
// "1.2.9" and "1.2.10" everything is equal up to the last runs, where one digit against two gives
// -1.
int naturalCompare(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            const qsizetype endA = digitsEnd(a, i);
            const qsizetype endB = digitsEnd(b, j);
            // Without leading zeros, the longer run is the larger number;
            // of two as long, the first differing digit decides.
            const qsizetype startA = skipZeros(a, i, endA);
            const qsizetype startB = skipZeros(b, j, endB);
            if (endA - startA != endB - startB)
                return endA - startA < endB - startB ? -1 : 1;
            for (qsizetype k = 0; k < endA - startA; ++k) {
                if (a[startA + k] != b[startB + k])
                    return a[startA + k] < b[startB + k] ? -1 : 1;
            }
            // Equal numbers may differ in length through leading zeros ("7" and "007"), so each
            // side jumps to its own end.
            i = endA;
            j = endB;
            continue;
        }
        // A digit against anything else compares as the characters do:
        // the digits lie together, so every digit falls on the same side.
        const char16_t ca = a[i].toCaseFolded().unicode();
        const char16_t cb = b[j].toCaseFolded().unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is the beginning of the other by this measure: the shorter goes first, "1.2" before
    // "1.2.1".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Reached by texts that differ only in case or leading zeros. compare may return any integer,
    // so it is reduced to -1, 0 or 1 like the other results.
    return sign(a.compare(b));
}

bool deviceBefore(const UdpDevice &a, const UdpDevice &b, DeviceOrder order)
{
    int c = 0;
    switch (order) {
    case DeviceOrder::found:
    case DeviceOrder::serialNumber:
        break;
    case DeviceOrder::deviceType:
        c = naturalCompare(a.deviceType, b.deviceType);
        break;
    case DeviceOrder::version:
        c = naturalCompare(a.version, b.version);
        break;
    case DeviceOrder::ipAddress:
        if (a.identifyFrom.value != b.identifyFrom.value)
            c = a.identifyFrom.value < b.identifyFrom.value ? -1 : 1;
        break;
    }
    // Also the whole comparison for `serialNumber`, which leaves c at zero above.
    if (c == 0)
        c = naturalCompare(a.serialNumber, b.serialNumber);
    return c < 0;
}

DeviceList sortDevices(DeviceList devices, DeviceOrder order)
{
    if (order == DeviceOrder::found)
        return devices;
    // Stable, so devices with equal keys and serial numbers stay in arrival order, just as merged
    // puts the earlier list first.
    std::stable_sort(
        devices.begin(), devices.end(),
        [order](const DevicePtr &a, const DevicePtr &b) { return deviceBefore(*a, *b, order); });
    return devices;
}

QString deviceOrderName(DeviceOrder order)
{
    for (const auto &[value, name] : kOrderNames) {
        if (value == order)
            return QString::fromUtf16(name);
    }
    return QString::fromUtf16(kOrderNames.front().second);
}

// Accepts surrounding spaces and any case, as a hand-edited file may have them: " Serial " gives
// serialNumber.
std::optional<DeviceOrder> deviceOrderFromName(QStringView name)
{
    for (const auto &[value, text] : kOrderNames) {
        if (name.trimmed().compare(QStringView(text), Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

DeviceOrder readDeviceOrder(const QString &folder)
{
    return deviceOrderFromName(readSetting(folder, kOrderKey).toString())
        .value_or(DeviceOrder::found);
}

bool writeDeviceOrder(const QString &folder, DeviceOrder order)
{
    return writeSetting(folder, kOrderKey, deviceOrderName(order));
}

const DeviceList &OrderedFilter::apply(const DeviceList &devices, const QString &filterText,
                                       DeviceOrder order)
{
    // Made anew on the first call, for another order, or when the list is not the previous one
    // with devices added at its end.
    if (!m_made || order != m_order || !extends(devices, m_devices)) {
        m_order = order;
        m_ordered = sortDevices(devices, order);
        m_shown = filterDevices(m_ordered, filterText);
    } else if (devices.size() > m_devices.size()) {
        // Only the tail is new: with 1000 devices known and 1005 given, five are sorted and merged
        // in.
        const DeviceList added = sortDevices(devices.mid(m_devices.size()), order);
        m_ordered = merged(m_ordered, added, order);
        // With the same text only the new devices need filtering. Merging them into m_shown relies
        // on filterDevices keeping the order of its input.
        m_shown = filterText == m_filterText
                      ? merged(m_shown, filterDevices(added, filterText), order)
                      : filterDevices(m_ordered, filterText);
    } else if (filterText != m_filterText) {
        m_shown = filterDevices(m_ordered, filterText);
    }
    m_made = true;
    // Remembered last, since the branches above compare against the previous call. The returned
    // reference shows the new content after the next call.
    m_devices = devices;
    m_filterText = filterText;
    return m_shown;
}
