/*
 * Works out, without sending anything, what restoring a backup would change on a device. Network
 * settings are merged and compared as one block; parameters are matched by id and end up as a
 * change, as skipped with a reason, or in neither list when there is nothing to write. The plan's
 * file name is not set here.
 */
#include "restoreplan.h"

#include "deviceconfigurationparameter.h"

namespace {
// The first entry with the id wins. An empty string counts as given, so it is planned as an empty
// secret, while no entry at all gives nullopt.
std::optional<QString> secretFor(int id, const RestoreOptions &options)
{
    for (const auto &[secretId, value] : options.secrets) {
        if (secretId == id)
            return value;
    }
    return std::nullopt;
}

// Starts from the device's own configuration, so any field not assigned here keeps the device's
// value.
NetworkConfiguration withBackupSettings(NetworkConfiguration planned, const NetworkConfiguration &kept)
{
    planned.ipAddress = kept.ipAddress;
    planned.subnetMask = kept.subnetMask;
    planned.defaultGateway = kept.defaultGateway;
    planned.preferredDNS = kept.preferredDNS;
    planned.alternativeDNS = kept.alternativeDNS;
    planned.dhcp = kept.dhcp;
    planned.autoIp = kept.autoIp;
    planned.networkEncryption = kept.networkEncryption;
    planned.dnsName = kept.dnsName;
    return planned;
}
} // namespace

bool RestorePlan::writesSecrets() const
{
    for (const ParameterChange &change : parameterChanges) {
        if (change.secret)
            return true;
    }
    return false;
}

RestorePlan planRestore(const UdpDevice &device, const ConfigurationBackup &backup,
                        const RestoreOptions &options)
{
    RestorePlan plan;
    plan.backupDeviceType = backup.deviceType;
    // Only a flag: a backup of another type is still compared, id by id.
    plan.otherDeviceType = backup.deviceType != device.deviceType;
    if (device.configuration && !options.skipNetwork) {
        const NetworkConfiguration planned =
            withBackupSettings(*device.configuration, backup.network);
        plan.networkChanges = networkSettingChanges(*device.configuration, planned);
        if (!plan.networkChanges.isEmpty())
            plan.network = planned;
    }

    for (const BackupParameter &kept : backup.parameters) {
        // Filled up front for all skip paths; the reason starts as notOnDevice, which is why the
        // first path sets none.
        SkippedParameter skipped;
        skipped.id = kept.id;
        skipped.name = kept.name;
        skipped.kept = kept.dataType;
        const DeviceConfigurationParameter *present = device.parameters.find(kept.id);
        if (!present) {
            plan.skipped.append(skipped);
            continue;
        }
        if (present->dataType != kept.dataType) {
            skipped.reason = SkipReason::otherDataType;
            skipped.onDevice = present->dataType;
            plan.skipped.append(skipped);
            continue;
        }
        ParameterChange change;
        change.id = kept.id;
        change.name = present->name;
        change.dataType = kept.dataType;
        if (kept.secret) {
            const auto given = secretFor(kept.id, options);
            if (!given) {
                skipped.reason = SkipReason::secretNotGiven;
                plan.skipped.append(skipped);
                continue;
            }
            // A secret has no current value to compare with, so a given one is planned even if the
            // device already holds it.
            change.planned = *given;
            change.secret = true;
        } else {
            change.current = normalParameterValue(present->dataType, present->data);
            change.planned = kept.value;
            // Comes before the length check, so an unchanged value is never reported as skipped.
            if (!change.planned.isValid() || change.planned == change.current)
                continue;
        }
        // With maxLength 8, a text of 12 characters is skipped, not cut.
        if (change.planned.metaType() == QMetaType::fromType<QString>()
            && !fitsMaxLength(*present, change.planned.toString())) {
            skipped.reason = SkipReason::tooLongForDevice;
            skipped.deviceMaxLength = present->maxLength;
            plan.skipped.append(skipped);
            continue;
        }
        plan.parameterChanges.append(change);
    }
    return plan;
}
