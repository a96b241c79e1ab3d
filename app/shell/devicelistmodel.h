#pragma once

#include "udpdevice.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <functional>

// The shown devices, one row each, in the controller's order. A list that
// holds every shown row in the same order plus new ones (as a running scan
// delivers them, at the end or, in a sorted list, in between) is announced
// as inserted rows, the same rows in another order as a changed layout, and
// the same serial numbers in new records (a background scan's result) as
// changed rows, so the view keeps its place and its selection; anything
// else resets.
class DeviceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setDevices(const DeviceList &devices);
    // The device's record changed in place (its type and version after a
    // firmware upload): its row is drawn again.
    void deviceChanged(const DevicePtr &device);
    // Serial number -> the other listed devices on the same address; their
    // rows carry a warning and a tooltip made by `tooltip`.
    void setConflicts(QHash<QString, QStringList> conflicts);
    void setConflictTooltip(std::function<QString(const QStringList &others)> tooltip)
    {
        m_conflictTooltip = std::move(tooltip);
    }
    bool inConflict(const UdpDevice &device) const { return m_conflicts.contains(device.serialNumber); }
    // The conflict's tooltip; empty for a device alone on its address.
    QString conflictText(const UdpDevice &device) const;
    // Serial number -> when the device last answered, for the listed
    // devices that no longer do; their rows are greyed with a text made by
    // `text` where the subtitle begins.
    void setAbsent(QHash<QString, QDateTime> lastSeen);
    void setLastSeenText(std::function<QString(const QDateTime &lastSeen)> text)
    {
        m_lastSeenText = std::move(text);
    }
    bool isAbsent(const UdpDevice &device) const { return m_absent.contains(device.serialNumber); }
    // Empty for a device that answers.
    QString lastSeenText(const UdpDevice &device) const;
    const DeviceList &devices() const { return m_devices; }
    DevicePtr device(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    bool sameRows(const DeviceList &devices);
    bool insertRuns(const DeviceList &devices);
    bool reorder(const DeviceList &devices);

    DeviceList m_devices;
    QHash<QString, QStringList> m_conflicts;
    std::function<QString(const QStringList &)> m_conflictTooltip;
    QHash<QString, QDateTime> m_absent;
    std::function<QString(const QDateTime &)> m_lastSeenText;
};
