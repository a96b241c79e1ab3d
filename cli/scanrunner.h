#pragma once

#include "devicelistcontroller.h"

#include <QObject>

#include <functional>

// The listed device a serial number names: the one spelt exactly so, else
// one spelt so in other letter case (as --filter matches); null when none.
DevicePtr findListed(const DeviceList &devices, const QString &serialNumber);

// Runs one scan through the device list controller, as the window does, and
// reports the list once the scan is over or `enough` says it need not go on.
class ScanRunner : public QObject
{
    Q_OBJECT

public:
    using Enough = std::function<bool(const DeviceList &)>;

    ScanRunner(DeviceListController &controller, DeviceRepository &repository, Enough enough = {});
    void start();

Q_SIGNALS:
    void done(const DeviceList &devices);

private:
    void onState(const DeviceListState &state);

    DeviceListController &m_controller;
    DeviceRepository &m_repository;
    Enough m_enough;
    bool m_finished = false;
};
