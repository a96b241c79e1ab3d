#include "keychangeoperation.h"

#include "diagnostics.h"
#include "envelope.h"
#include "protocolerror.h"
#include "requestexchange.h"
#include "securitykey.h"
#include "socketerror.h"

namespace {
bool succeeded(const ExchangeOutcome &exchange)
{
    return exchange.reply && exchange.reply->returnCode == ReturnCode::success;
}

// The new key travels under the challenge that the first step was answered
// under, when it had one: the device expects it there, and never in plain.
UdpRequest keyExchangeRequest(UdpClient &client, const UdpDevice &device,
                              const ExchangeOutcome &init, const QByteArray &newKey)
{
    if (init.challengeCipher) {
        return buildEnvelope(client.senderId(), client.nextCounter(), device.deviceType,
                             device.serialNumber, UdpOpcode::keyExchange, *init.challengeCipher,
                             newKey);
    }
    return requestFor(client, device, UdpOpcode::keyExchange, newKey);
}
} // namespace

QCoro::Task<KeyChangeResult> changeKey(std::shared_ptr<UdpClient> client, DevicePtr device,
                                       QString newKeyText)
{
    const QByteArray newKey = keyFromText(newKeyText);
    bool changed = false;
    try {
        const ExchangeOutcome init = co_await sendRequest(
            client, device, requestFor(*client, *device, UdpOpcode::initKeyExchange));
        if (succeeded(init)) {
            const ExchangeOutcome exchange = co_await sendRequest(
                client, device, keyExchangeRequest(*client, *device, init, newKey));
            changed = succeeded(exchange);
        }
    } catch (const ProtocolError &e) {
        diagnostic(QString::fromUtf8(e.what()));
    } catch (const SocketError &e) {
        diagnostic(QString::fromUtf8(e.what()));
    }
    KeyChangeResult result = changed ? KeyChangeResult::changed : KeyChangeResult::failed;
    if (changed) {
        device->aesKey = newKey;
        const std::shared_ptr<StoredKeys> keys = client->keyStore();
        if (keys && keys->loadStoredKey(device->serialNumber)) {
            const auto storing = keys->storeKey(device->serialNumber, newKey);
            if (!co_await storing) {
                // The entry would keep the old key, which the device no
                // longer takes and a later run would load as a proven one.
                keys->removeStoredKey(device->serialNumber);
                device->keyStored = false;
                result = KeyChangeResult::changedNotStored;
            }
        }
    }
    forgetUnsavedKey(*device);
    co_return result;
}
