#pragma once

#include "deviceconfigurationparameter.h"
#include "udpdevice.h"
#include "udpclient.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <memory>

// The two setDeviceSpecificConfig payloads, each a run of value records
// closed by 0xFD, in the order of the parameter map.
struct SpecificValuesPayloads
{
    QByteArray plain; // every selected parameter but the encrypted ones
    QByteArray full;  // every selected parameter; sent only inside an envelope

    friend bool operator==(const SpecificValuesPayloads &,
                           const SpecificValuesPayloads &) = default;
};

// Whether a write sends the parameter: one without a value is left out, and
// so is an empty encrypted value unless sendEmpty asks for it.
bool isSentValue(const DeviceConfigurationParameter &parameter);

// Leaves out the parameters isSentValue leaves out. Throws FormatError for a value that cannot be
// encoded (a number that is not a decimal within its type's range, a bool
// without a truth value) and OutOfRangeError for an id beyond 16 bits, so
// that nothing half-built is ever sent.
SpecificValuesPayloads specificValuesPayloads(const ParameterMap &parameters);

// Sends the plain payload and offers the full one for the encrypted
// repetition, so encrypted values travel only inside an envelope; true when
// the device answered `success`. Values that cannot be encoded fail the
// write before anything is sent.
QCoro::Task<bool> saveSpecificValues(std::shared_ptr<UdpClient> client, DevicePtr device);

// The same for the values given rather than the device's: a restore writes
// only the parameters whose values differ.
QCoro::Task<bool> saveParameterValues(std::shared_ptr<UdpClient> client, DevicePtr device,
                                      ParameterMap values);
