/*
 * Turns parameter values into request payloads and sends them in one write. Each value is checked,
 * encoded and closed with an end byte, then collected in two payloads, one with the secrets and
 * one without. All encoding is done before the request is built, so a single bad value stops the
 * whole write with nothing sent.
 */
#include "specificsettingsoperation.h"

#include "protocolerror.h"
#include "requestexchange.h"
#include "resultexchange.h"

#include <string>

using namespace Qt::StringLiterals;

namespace {
constexpr char kRecordEnd = char(0xFD);

// Accepts a real bool, or true/false/1/0 as text in any case and with blanks around it: " True "
// gives true, "yes" gives nullopt.
std::optional<bool> truthValue(const QVariant &data)
{
    if (data.metaType() == QMetaType::fromType<bool>())
        return data.toBool();
    const QString text = data.toString().trimmed().toLower();
    if (text == u"true"_s || text == u"1"_s)
        return true;
    if (text == u"false"_s || text == u"0"_s)
        return false;
    return std::nullopt;
}

// The record encoder truncates numbers to their width and reads any
// non-empty text as true; both would write a value the user never chose.
DeviceConfigurationParameter encodable(const DeviceConfigurationParameter &parameter)
{
    DeviceConfigurationParameter checked = parameter;
    if (parameter.dataType == DataType::Bool) {
        const auto value = truthValue(parameter.data);
        if (!value) {
            throw FormatError("the value of parameter " + std::to_string(parameter.id) +
                              " is not a truth value");
        }
        // Stored as a real bool, since the text "false" would be encoded as true.
        checked.data = *value;
    } else if (const auto maximum = dataTypeMaximum(parameter.dataType)) {
        bool ok = false;
        // For a uInt8, "300" exceeds 255 and throws, and so does "0x10", because only base 10 is
        // read. Types without a maximum pass through unchecked.
        const qulonglong value = parameter.data.toString().toULongLong(&ok, 10);
        if (!ok || value > *maximum) {
            throw FormatError("the value of parameter " + std::to_string(parameter.id) +
                              " is not a decimal number within " +
                              dataTypeName(parameter.dataType).toStdString());
        }
    }
    return checked;
}

} // namespace

// A value that was never set is not sent. An empty secret is sent only with sendEmpty, so a secret
// the user left blank does not overwrite the one on the device.
bool isSentValue(const DeviceConfigurationParameter &parameter)
{
    if (!parameter.data.isValid())
        return false;
    return parameter.dataType != DataType::stringenc || !parameter.data.toString().isEmpty() ||
           parameter.sendEmpty;
}

SpecificValuesPayloads specificValuesPayloads(const ParameterMap &parameters)
{
    SpecificValuesPayloads payloads;
    for (const DeviceConfigurationParameter &parameter : parameters) {
        if (!isSentValue(parameter))
            continue;
        QByteArray chunk = encodeParameterValue(encodable(parameter));
        chunk.append(kRecordEnd);
        payloads.full.append(chunk);
        // With one number and one secret, full holds two records and plain just the number's.
        if (parameter.dataType != DataType::stringenc)
            payloads.plain.append(chunk);
    }
    return payloads;
}

QCoro::Task<bool> saveSpecificValues(std::shared_ptr<UdpClient> client, DevicePtr device)
{
    // Copied before device is moved; reading it inside the call's argument list could come after
    // the move.
    ParameterMap values = device->parameters;
    return saveParameterValues(std::move(client), std::move(device), std::move(values));
}

QCoro::Task<bool> saveParameterValues(std::shared_ptr<UdpClient> client, DevicePtr device,
                                      ParameterMap values)
{
    SpecificValuesPayloads payloads;
    try {
        payloads = specificValuesPayloads(values);
    } catch (const ProtocolError &e) {
        // Drops the lent key here, because sendExpecting, which otherwise does so, is never
        // reached.
        failBeforeSending(*device, e);
        co_return false;
    }
    // The request itself carries the payload without secrets; the full one travels separately as
    // the alternative payload. Swapping them would put secrets into the request's own payload.
    const UdpRequest request =
        requestFor(*client, *device, UdpOpcode::setDeviceSpecificConfig, payloads.plain);
    co_return co_await sendExpecting(client, device, request, ReturnCode::success, payloads.full);
}
