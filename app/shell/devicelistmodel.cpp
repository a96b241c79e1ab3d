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
    case Qt::AccessibleDescriptionRole:
        return deviceTileSubtitle(*device);
    default:
        return {};
    }
}
