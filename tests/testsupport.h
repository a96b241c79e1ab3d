#pragma once

// Small helpers shared by the key store, key gate and key check tests.

#include "keyprotection.h"
#include "taskrun.h"

#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace testsupport {

// Collects the lines written to the "kelvarion" diagnostics category while it
// lives, and passes every message on to the test framework.
class DiagnosticCapture
{
public:
    DiagnosticCapture() : m_previous(qInstallMessageHandler(&DiagnosticCapture::handle))
    {
        s_current = this;
    }
    ~DiagnosticCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    DiagnosticCapture(const DiagnosticCapture &) = delete;
    DiagnosticCapture &operator=(const DiagnosticCapture &) = delete;

    const QStringList &lines() const { return m_lines; }

    bool anyContains(QStringView part) const
    {
        for (const QString &line : m_lines) {
            if (line.contains(part))
                return true;
        }
        return false;
    }

    // True when no line shows the key as hexadecimal digits, either case.
    bool neverShows(const QByteArray &key) const
    {
        const QString hex = QString::fromLatin1(key.toHex());
        for (const QString &line : m_lines) {
            if (line.contains(hex, Qt::CaseInsensitive))
                return false;
        }
        return true;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (!s_current)
            return;
        if (qstrcmp(context.category, "kelvarion") == 0)
            s_current->m_lines.append(message);
        if (s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    inline static DiagnosticCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

// Holds a fake vault's answers until released, and none after that.
class Gate : public QObject
{
    Q_OBJECT

public:
    bool isReleased() const { return m_released; }
    void release()
    {
        m_released = true;
        Q_EMIT released();
    }

Q_SIGNALS:
    void released();

private:
    bool m_released = false;
};

// A Secret Service stand-in. Vaults made on the same shelf see the same
// secrets, as two runs of the application see the same keyring.
class FakeVault final : public SecretVault
{
public:
    enum class Mode
    {
        working,
        unavailable,
        forgetsWrites, // says it wrote, but keeps nothing
        writesTooLate, // keeps what it is given, but answers after the caller gave up
    };
    using Shelf = QHash<QString, QByteArray>;

    explicit FakeVault(Mode mode, std::shared_ptr<Shelf> shelf = std::make_shared<Shelf>(),
                       Gate *gate = nullptr)
        : m_mode(mode), m_shelf(std::move(shelf)), m_gate(gate)
    {
    }

    const std::shared_ptr<Shelf> &shelf() const { return m_shelf; }

    QCoro::Task<Secret> readSecret(QString name) override
    {
        const auto mode = m_mode;
        const auto shelf = m_shelf;
        if (m_gate && !m_gate->isReleased())
            co_await qCoro(m_gate, &Gate::released, std::chrono::seconds(30));
        if (mode == Mode::unavailable)
            co_return Secret{Status::unavailable, {}, {}};
        const auto it = shelf->constFind(name);
        if (it == shelf->cend())
            co_return Secret{Status::missing, {}, {}};
        co_return Secret{Status::found, *it, {}};
    }

    QCoro::Task<bool> writeSecret(QString name, QByteArray data) override
    {
        if (m_mode == Mode::unavailable)
            co_return false;
        if (m_mode == Mode::working || m_mode == Mode::writesTooLate)
            m_shelf->insert(name, data);
        co_return m_mode != Mode::writesTooLate;
    }

private:
    Mode m_mode;
    std::shared_ptr<Shelf> m_shelf;
    Gate *m_gate;
};

} // namespace testsupport
