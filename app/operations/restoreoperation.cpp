#include "restoreoperation.h"

#include "networksettingsoperation.h"
#include "specificsettingsoperation.h"

namespace {
ParameterMap changedValues(const UdpDevice &device, const QList<ParameterChange> &changes)
{
    ParameterMap values;
    for (const ParameterChange &change : changes) {
        const DeviceConfigurationParameter *present = device.parameters.find(change.id);
        if (!present)
            continue;
        DeviceConfigurationParameter value = *present;
        value.data = change.planned;
        // An empty secret given on purpose is sent as such.
        value.sendEmpty = change.secret && change.planned.toString().isEmpty();
        values.insert(value);
    }
    return values;
}
} // namespace

QCoro::Task<RestoreOutcome> restoreConfiguration(std::shared_ptr<UdpClient> client,
                                                 DevicePtr device, RestorePlan plan)
{
    // Each write lets go of a key that is not stored once it is over; the
    // second write of the same restore needs it as much as the first.
    const std::optional<QByteArray> lentKey = device->aesKey;
    const bool lentVerified = device->keyVerified;
    bool parametersWritten = false;
    if (!plan.parameterChanges.isEmpty()) {
        const auto write = saveParameterValues(client, device,
                                               changedValues(*device, plan.parameterChanges));
        if (!co_await write)
            co_return RestoreOutcome::failed;
        parametersWritten = true;
        for (const ParameterChange &change : std::as_const(plan.parameterChanges)) {
            // A secret reads back masked whatever it is; the record keeps
            // what a read would show.
            if (DeviceConfigurationParameter *p = device->parameters.find(change.id); p && !change.secret)
                p->data = change.planned;
        }
    }
    if (plan.network) {
        if (parametersWritten && !device->aesKey && lentKey) {
            device->aesKey = lentKey;
            device->keyVerified = lentVerified;
        }
        device->configuration = *plan.network;
        const auto write = saveConfiguration(client, device);
        if (!co_await write)
            co_return parametersWritten ? RestoreOutcome::partlyRestored : RestoreOutcome::failed;
    }
    co_return RestoreOutcome::restored;
}
