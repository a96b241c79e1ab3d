#pragma once

#include <QObject>
#include <QString>

#include <memory>

class KeyStore;
struct UdpDevice;

enum class AesKeyCheckStatus
{
    idle,       // no submitted key in work
    validating, // a submitted key is being converted
};

QString textForm(AesKeyCheckStatus status); // "AesKeyCheckStatus.idle"

// What the key prompt shows. The initial state is the default-constructed one.
struct AesKeyCheckState
{
    QString keyText;
    bool hexMode = false;
    AesKeyCheckStatus status = AesKeyCheckStatus::idle;
    bool invalid = false; // "The security key is invalid."
    bool savePermanently = true;

    friend bool operator==(const AesKeyCheckState &, const AesKeyCheckState &) = default;
};

// Says whether a key text is there, never what it is.
QString textForm(const AesKeyCheckState &state);

// Behind the key prompt: turns the typed text into a key, installs it on the
// device and, if asked to, stores it. Every change replaces the state as a
// whole and publishes it, unless it equals the current one.
class AesKeyCheckController : public QObject
{
    Q_OBJECT

public:
    explicit AesKeyCheckController(KeyStore &store, QObject *parent = nullptr);

    const AesKeyCheckState &state() const { return m_state; }

    // The key check. True: the key was installed on the device (and storing
    // started when save permanently is set). False: nothing was installed; a
    // hex text that is not 16, 24 or 32 bytes of digits sets invalid and keeps
    // the text, so the prompt can stay open and say so.
    bool checkKey(const std::shared_ptr<UdpDevice> &device, const QString &keyText);

public Q_SLOTS:
    void keyTextChanged(const QString &text);
    void hexModeChanged(bool hexMode);
    void savePermanentlyChanged(bool savePermanently);
    void reset();

Q_SIGNALS:
    void stateChanged(const AesKeyCheckState &state);

private:
    void keyAccepted(UdpDevice &device, const QByteArray &key);
    void publish(const AesKeyCheckState &state);

    KeyStore &m_store;
    AesKeyCheckState m_state;
};
