#pragma once

#include "devicestream.h"

#include <QAbstractListModel>

// The shown devices, one row each, in the controller's order. A list that
// extends the previous one (as a running scan delivers them) is announced as
// appended rows, so the view keeps its place; anything else resets.
class DeviceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setDevices(const DeviceList &devices);
    const DeviceList &devices() const { return m_devices; }
    DevicePtr device(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    DeviceList m_devices;
};
