#include "devicelistmodel.h"

#include "devicetile.h"

#include <algorithm>

namespace {
// Beyond this many places where new rows go in, one reset costs less than
// announcing each: every announcement moves the rows behind it.
constexpr qsizetype kMaxInsertRuns = 64;
} // namespace

void DeviceListModel::setDevices(const DeviceList &devices)
{
    // The same storage holds the same rows: a running scan hands the list
    // that is shown again with each of its states.
    if (devices.constData() == m_devices.constData() && devices.size() == m_devices.size())
        return;
    if (sameRows(devices) || insertRuns(devices) || reorder(devices))
        return;
    beginResetModel();
    m_devices = devices;
    endResetModel();
}

void DeviceListModel::deviceChanged(const DevicePtr &device)
{
    for (qsizetype row = 0; row < m_devices.size(); ++row) {
        if (m_devices[row] == device || m_devices[row]->serialNumber == device->serialNumber)
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }
}

// A background scan's result lists the same devices in the same rows, as
// records of its own: the rows stay, and so do selection and scroll.
bool DeviceListModel::sameRows(const DeviceList &devices)
{
    if (devices.size() != m_devices.size()
        || !std::equal(m_devices.cbegin(), m_devices.cend(), devices.cbegin(),
                       [](const DevicePtr &a, const DevicePtr &b) {
                           return a->serialNumber == b->serialNumber;
                       }))
        return false;
    m_devices = devices;
    if (!m_devices.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_devices.size() - 1)));
    return true;
}

// Where `devices` is the shown list with rows added in between, announces
// each run of added rows in turn, front to back, so that the rows before it
// are already where the new list has them.
bool DeviceListModel::insertRuns(const DeviceList &devices)
{
    if (devices.size() < m_devices.size())
        return false;
    struct Run
    {
        qsizetype at;
        qsizetype count;
    };
    QList<Run> runs;
    qsizetype shown = 0;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (shown < m_devices.size() && devices[i] == m_devices[shown]) {
            ++shown;
            continue;
        }
        if (!runs.isEmpty() && runs.last().at + runs.last().count == i)
            ++runs.last().count;
        else if (runs.size() == kMaxInsertRuns)
            return false;
        else
            runs.append({i, 1});
    }
    if (shown != m_devices.size())
        return false;
    if (runs.size() == 1 && runs.first().at == m_devices.size()) {
        // At the end, as the scan found them: no row moves.
        beginInsertRows({}, int(m_devices.size()), int(devices.size() - 1));
        m_devices = devices;
        endInsertRows();
        return true;
    }
    for (const Run &run : std::as_const(runs)) {
        beginInsertRows({}, int(run.at), int(run.at + run.count - 1));
        m_devices.insert(run.at, run.count, nullptr);
        std::copy(devices.cbegin() + run.at, devices.cbegin() + run.at + run.count,
                  m_devices.begin() + run.at);
        endInsertRows();
    }
    // Now equal; share the storage, so the next list is recognised at once.
    m_devices = devices;
    return true;
}

// The same rows in another order: the selection and the rows' places in
// the view follow the devices.
bool DeviceListModel::reorder(const DeviceList &devices)
{
    if (devices.size() != m_devices.size())
        return false;
    QHash<const UdpDevice *, int> newRow;
    newRow.reserve(devices.size());
    for (qsizetype i = 0; i < devices.size(); ++i)
        newRow.insert(devices[i].get(), int(i));
    for (const auto &device : std::as_const(m_devices)) {
        if (!newRow.contains(device.get()))
            return false;
    }
    // A list holding one device twice is no reordering of this one.
    if (newRow.size() != devices.size())
        return false;
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(index.isValid() ? this->index(newRow.value(m_devices[index.row()].get()))
                                     : QModelIndex());
    m_devices = devices;
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
    return true;
}

void DeviceListModel::setConflicts(QHash<QString, QStringList> conflicts)
{
    if (conflicts == m_conflicts)
        return;
    m_conflicts = std::move(conflicts);
    if (!m_devices.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_devices.size() - 1)));
}

void DeviceListModel::setAbsent(QHash<QString, QDateTime> lastSeen)
{
    if (lastSeen == m_absent)
        return;
    m_absent = std::move(lastSeen);
    if (!m_devices.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_devices.size() - 1)));
}

QString DeviceListModel::lastSeenText(const UdpDevice &device) const
{
    const auto seen = m_absent.constFind(device.serialNumber);
    if (seen == m_absent.constEnd())
        return {};
    return m_lastSeenText ? m_lastSeenText(*seen) : seen->toString(QStringLiteral("HH:mm"));
}

DevicePtr DeviceListModel::device(int row) const
{
    return row >= 0 && row < m_devices.size() ? m_devices.at(row) : nullptr;
}

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_devices.size());
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    const DevicePtr device = this->device(index.row());
    if (!device || index.parent().isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return device->serialNumber;
    case Qt::AccessibleDescriptionRole: {
        // What the row shows in words: the conflict sign and the greyed
        // time first, as they are what sets the row apart.
        QStringList parts{conflictText(*device), lastSeenText(*device),
                          deviceTileSubtitle(*device)};
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    case Qt::ToolTipRole: {
        const QString conflict = conflictText(*device);
        return conflict.isEmpty() ? QVariant() : QVariant(conflict);
    }
    default:
        return {};
    }
}

QString DeviceListModel::conflictText(const UdpDevice &device) const
{
    const auto others = m_conflicts.constFind(device.serialNumber);
    if (others == m_conflicts.constEnd() || !m_conflictTooltip)
        return {};
    return m_conflictTooltip(*others);
}
