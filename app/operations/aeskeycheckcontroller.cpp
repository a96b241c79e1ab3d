/*
 * Turns the text typed at a key prompt into an AES key and puts it on a device, storing it too
 * when that is wanted. The setters and the check itself work on a copy of the state and hand it to
 * one publishing method, which drops copies that change nothing. A check passes through validating
 * and ends either in the rejected state, with the text kept, or in the default state once the key
 * is on the device.
 */
#include "aeskeycheckcontroller.h"

#include "keystore.h"
#include "securitykey.h"
#include "udpdevice.h"

using namespace Qt::StringLiterals;

QString textForm(AesKeyCheckStatus status)
{
    switch (status) {
    case AesKeyCheckStatus::idle:
        return u"AesKeyCheckStatus.idle"_s;
    case AesKeyCheckStatus::validating:
        return u"AesKeyCheckStatus.validating"_s;
    }
    // Reached for a value outside the enumerators, which a cast can produce.
    return u"AesKeyCheckStatus.idle"_s;
}

QString textForm(const AesKeyCheckState &state)
{
    const auto flag = [](bool value) { return value ? u"true"_s : u"false"_s; };
    return u"AesKeyCheckState(keyText: %1, hexMode: %2, status: %3, invalid: %4, savePermanently: %5)"_s
        .arg(state.keyText.isEmpty() ? u"empty"_s : u"hidden"_s, flag(state.hexMode),
             textForm(state.status), flag(state.invalid), flag(state.savePermanently));
}

AesKeyCheckController::AesKeyCheckController(KeyStore &store, QObject *parent)
    : QObject(parent), m_store(store)
{
}

void AesKeyCheckController::keyTextChanged(const QString &text)
{
    AesKeyCheckState next = m_state;
    next.keyText = text;
    // The verdict belonged to the old text, so an edit withdraws it.
    next.invalid = false;
    publish(next);
}

void AesKeyCheckController::hexModeChanged(bool hexMode)
{
    AesKeyCheckState next = m_state;
    next.hexMode = hexMode;
    publish(next);
}

void AesKeyCheckController::savePermanentlyChanged(bool savePermanently)
{
    AesKeyCheckState next = m_state;
    next.savePermanently = savePermanently;
    publish(next);
}

void AesKeyCheckController::reset()
{
    publish(AesKeyCheckState{});
}

bool AesKeyCheckController::checkKey(const std::shared_ptr<UdpDevice> &device,
                                     const QString &keyText)
{
    if (!device)
        return false;
    AesKeyCheckState validating = m_state;
    validating.status = AesKeyCheckStatus::validating;
    publish(validating);

    // Text mode always yields a key here, so the rejection below can only follow from hex mode.
    const std::optional<QByteArray> key =
        m_state.hexMode ? keyFromHex(keyText) : std::optional<QByteArray>(keyFromText(keyText));
    if (!key) {
        // A key that cannot work installs nothing; the prompt keeps the text
        // and shows why instead of closing on it.
        AesKeyCheckState rejected = m_state;
        rejected.status = AesKeyCheckStatus::idle;
        rejected.invalid = true;
        publish(rejected);
        return false;
    }

    if (m_state.savePermanently) {
        m_store.storeKey(device->serialNumber, *key); // runs on; nobody waits for the write
        device->keyStored = true;
    } else {
        device->keyStored = false;
    }
    keyAccepted(*device, *key);
    return true;
}

void AesKeyCheckController::keyAccepted(UdpDevice &device, const QByteArray &key)
{
    device.aesKey = key;
    // Drops the typed key text from the state along with the status; hex mode and save permanently
    // go back to their defaults as well.
    publish(AesKeyCheckState{});
}

void AesKeyCheckController::publish(const AesKeyCheckState &state)
{
    if (state == m_state)
        return;
    // Assigned before the signal, so a slot that calls state() already sees the new one.
    m_state = state;
    Q_EMIT stateChanged(m_state);
}
