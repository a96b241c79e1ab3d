#include "devicelistmodel.h"

#include "devicetile.h"

#include <algorithm>

void DeviceListModel::setDevices(const DeviceList &devices)
{
    const qsizetype shown = m_devices.size();
    // The same storage holds the same rows: a running scan hands the list
    // that is shown again with each of its states.
    const bool keepsShown =
        devices.size() >= shown
        && (devices.constData() == m_devices.constData()
            || std::equal(m_devices.cbegin(), m_devices.cend(), devices.cbegin()));
    // A background scan's result lists the same devices in the same rows,
    // as records of its own: the rows stay, so do selection and scroll.
    const bool sameRows =
        !keepsShown && devices.size() == shown
        && std::equal(m_devices.cbegin(), m_devices.cend(), devices.cbegin(),
                      [](const DevicePtr &a, const DevicePtr &b) {
                          return a->serialNumber == b->serialNumber;
                      });
    if (sameRows) {
        m_devices = devices;
        if (shown > 0)
            Q_EMIT dataChanged(index(0), index(int(shown - 1)));
        return;
    }
    if (!keepsShown) {
        beginResetModel();
        m_devices = devices;
        endResetModel();
        return;
    }
    if (devices.size() == shown) {
        m_devices = devices;
        return;
    }
    beginInsertRows({}, int(shown), int(devices.size() - 1));
    m_devices = devices;
    endInsertRows();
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
        const QString lastSeen = lastSeenText(*device);
        return lastSeen.isEmpty() ? deviceTileSubtitle(*device)
                                  : lastSeen + QStringLiteral(", ") + deviceTileSubtitle(*device);
    }
    case Qt::ToolTipRole: {
        const auto others = m_conflicts.constFind(device->serialNumber);
        if (others == m_conflicts.constEnd() || !m_conflictTooltip)
            return {};
        return m_conflictTooltip(*others);
    }
    default:
        return {};
    }
}
