/*
 * Finds a device in a list by serial number, and turns the many states of one scan into a single
 * `done` signal. ScanRunner connects to the controller on construction, so states published during
 * start() are already heard.
 */
#include "scanrunner.h"

DevicePtr findListed(const DeviceList &devices, const QString &serialNumber)
{
    DevicePtr other;
    for (const auto &d : devices) {
        if (d->serialNumber == serialNumber)
            return d;
        if (!other && d->serialNumber.compare(serialNumber, Qt::CaseInsensitive) == 0)
            other = d;
    }
    return other;
}

ScanRunner::ScanRunner(DeviceListController &controller, DeviceRepository &repository,
                       Enough enough)
    : m_controller(controller), m_repository(repository), m_enough(std::move(enough))
{
    connect(&m_controller, &DeviceListController::stateChanged, this, &ScanRunner::onState);
}

void ScanRunner::start()
{
    m_controller.scanRequested();
}

void ScanRunner::onState(const DeviceListState &state)
{
    if (m_finished || state.kind != DeviceListStateKind::DeviceListState)
        return;
    const bool over = state.status == DeviceListStatus::upToDate;
    if (!over && !(m_enough && m_enough(state.devices)))
        return;
    // Set before the stream is closed: a state published by the closing is then ignored, and
    // `done` goes out once.
    m_finished = true;
    if (!over)
        m_repository.closeDeviceStream();
    Q_EMIT done(state.devices);
}
