/*
 * Runs the repository's reads and writes as coroutines that await the global function talking to
 * the device and then tell the change log how it ended. The member functions are not coroutines
 * themselves: they copy the shared client and log into one and return its task or stream, so
 * nothing in it refers back to the repository. The network configuration, the parameters and the
 * old firmware version are copied before the wait, because the shared device record can change
 * during it. Without a log the operation runs just the same and only the entry is left out.
 */
#include "devicerepository.h"

#include "changelog.h"
#include "devicereads.h"
#include "firmwareupdate.h"
#include "firmwareupload.h"
#include "keychangeoperation.h"
#include "networksettingsoperation.h"
#include "restartoperations.h"
#include "restoreoperation.h"
#include "specificsettingsoperation.h"

// Each operation with its log: free coroutines holding what they use, so
// that the repository may go before they end.
namespace {
using Log = std::shared_ptr<ChangeLog>;

QCoro::Task<DeviceRead> readValues(std::shared_ptr<UdpClient> client, Log log, DevicePtr device)
{
    const DeviceRead read = co_await ::loadSpecificValues(client, device);
    // Only a completed read reaches the log; after any other outcome the record need not hold what
    // the device has.
    if (log && read == DeviceRead::read)
        log->valuesRead(*device);
    co_return read;
}

// The log keeps what was read, as the old values of a later write. It
// takes the configuration as it arrived: by the structure's answer the
// network form may already be editing the record.
QCoro::Task<DeviceRead> readConfiguration(std::shared_ptr<UdpClient> client, Log log,
                                          DevicePtr device, KeyPrompt prompt)
{
    // Client and device are passed on without being moved, since a second read and the structure
    // request below may still need both.
    DeviceRead read = co_await ::loadNetworkConfiguration(client, device);
    if (read == DeviceRead::keyNeeded && prompt) {
        const bool given = co_await prompt(device);
        // A prompt that was answered but left no key in the record counts as declined: the read
        // stays keyNeeded and the device is not asked again. A second refusal is final too, as
        // there is no loop.
        if (given && device->aesKey)
            read = co_await ::loadNetworkConfiguration(client, device);
    }
    if (log && read == DeviceRead::read)
        log->configurationRead(*device);
    // Without a usable key the structure is not asked for. Any other outcome, even an unsuccessful
    // one, goes on to the structure request, and that request's result is then what the caller
    // gets.
    if (read == DeviceRead::keyNeeded || read == DeviceRead::keyRefused)
        co_return read;
    co_return co_await ::loadParameterStructure(std::move(client), std::move(device));
}

QCoro::Task<bool> writeConfiguration(std::shared_ptr<UdpClient> client, Log log, DevicePtr device)
{
    // What goes out, before the wait: the record may be edited meanwhile.
    const std::optional<NetworkConfiguration> sent = device->configuration;
    const bool written = co_await ::saveConfiguration(client, device);
    // A record without a configuration is still handed to the save, but there is nothing to log
    // for it.
    if (log && sent)
        log->networkWritten(*device, *sent, written);
    co_return written;
}

QCoro::Task<bool> writeValues(std::shared_ptr<UdpClient> client, Log log, DevicePtr device)
{
    // One copy serves both the request and the log entry, so edits made during the wait show up in
    // neither.
    const ParameterMap sent = device->parameters;
    const bool written = co_await ::saveParameterValues(client, device, sent);
    if (log)
        log->parametersWritten(*device, sent, written);
    co_return written;
}

QCoro::Task<KeyChangeResult> writeKey(std::shared_ptr<UdpClient> client, Log log, DevicePtr device,
                                      QString newKeyText)
{
    const KeyChangeResult result = co_await ::changeKey(client, device, std::move(newKeyText));
    // Every result except failed is logged as a changed key; the caller still receives the exact
    // result.
    if (log)
        log->keyChanged(*device, result != KeyChangeResult::failed);
    co_return result;
}

QCoro::Task<bool> restart(std::shared_ptr<UdpClient> client, Log log, DevicePtr device,
                          bool factoryReset)
{
    // Only the chosen call is made, so a plain restart never creates a factory reset request.
    auto request = factoryReset ? ::resetToFactory(client, device) : ::restartDevice(client, device);
    const bool done = co_await std::move(request);
    if (log)
        log->restarted(*device, factoryReset, done);
    co_return done;
}

// Passes the upload's steps through unchanged and logs at the closing one: 100 is logged as a
// success, -1 as a failure. A consumer that drops the stream before either leaves no entry.
QCoro::AsyncGenerator<FirmwareStep> upload(std::shared_ptr<UdpClient> client, Log log,
                                           DevicePtr device, FirmwareImage firmware)
{
    // The record takes the bootloader's type and answers during the upload.
    const QString type = typeOutsideBootloader(*device);
    const QString version = device->version;
    // The log needs only the description of the image, so the copy gives up its blocks. It has to
    // be taken before firmware is moved into the upload two lines on.
    FirmwareImage described = firmware;
    described.blocks.clear();
    auto steps = ::uploadFirmware(client, device, std::move(firmware));
    QCORO_FOREACH(FirmwareStep step, steps)
    {
        // Logged before the last value: a consumer may stop asking once it
        // has it.
        if (log && (step.progress == FirmwareProgress::done
                    || step.progress == FirmwareProgress::failed))
            log->firmwareUploaded(type, *device, version, described,
                                  step.progress == FirmwareProgress::done);
        co_yield step;
    }
}

QCoro::Task<RestoreOutcome> restore(std::shared_ptr<UdpClient> client, Log log, DevicePtr device,
                                    RestorePlan plan)
{
    // The plan is not moved here because the log entry compares nothing without it: it is passed
    // along with the outcome afterwards.
    const RestoreOutcome outcome = co_await ::restoreConfiguration(client, device, plan);
    if (log)
        log->restored(*device, plan, outcome);
    co_return outcome;
}
} // namespace

std::unique_ptr<DeviceDiscovery> DeviceRepository::discoverDevices()
{
    return std::make_unique<DeviceDiscovery>(m_client);
}

void DeviceRepository::closeDeviceStream()
{
    m_client->deviceStream()->close();
}

QCoro::Task<DeviceRead> DeviceRepository::loadConfiguration(DevicePtr device)
{
    // With an empty prompt a device that demands a key is not asked twice; the caller gets
    // keyNeeded back.
    return readConfiguration(m_client, m_changeLog, std::move(device), {});
}

QCoro::Task<DeviceRead> DeviceRepository::loadConfiguration(DevicePtr device, KeyPrompt prompt)
{
    // The client, not the repository: the read may outlast whoever asked.
    return readConfiguration(m_client, m_changeLog, std::move(device), std::move(prompt));
}

QCoro::Task<DeviceRead> DeviceRepository::loadSpecificValues(DevicePtr device)
{
    return readValues(m_client, m_changeLog, std::move(device));
}

QCoro::Task<bool> DeviceRepository::saveConfiguration(DevicePtr device)
{
    return writeConfiguration(m_client, m_changeLog, std::move(device));
}

QCoro::Task<bool> DeviceRepository::saveSpecificValues(DevicePtr device)
{
    return writeValues(m_client, m_changeLog, std::move(device));
}

QCoro::Task<KeyChangeResult> DeviceRepository::changeKey(DevicePtr device, QString newKeyText)
{
    return writeKey(m_client, m_changeLog, std::move(device), std::move(newKeyText));
}

QCoro::Task<bool> DeviceRepository::restartDevice(DevicePtr device)
{
    return restart(m_client, m_changeLog, std::move(device), false);
}

QCoro::Task<bool> DeviceRepository::resetToFactory(DevicePtr device)
{
    return restart(m_client, m_changeLog, std::move(device), true);
}

QCoro::AsyncGenerator<FirmwareStep> DeviceRepository::uploadFirmware(DevicePtr device,
                                                                     FirmwareImage firmware)
{
    return upload(m_client, m_changeLog, std::move(device), std::move(firmware));
}

QCoro::Task<RestoreOutcome> DeviceRepository::restoreConfiguration(DevicePtr device,
                                                                   RestorePlan plan)
{
    return restore(m_client, m_changeLog, std::move(device), std::move(plan));
}
