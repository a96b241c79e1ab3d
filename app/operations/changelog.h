#pragma once

#include "changelogfile.h"
#include "firmwarefile.h"
#include "restoreoperation.h"
#include "restoreplan.h"
#include "udpdevice.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The writes a device can be given.
enum class ChangeOperation
{
    network,
    parameters,
    keyChange,
    restart,
    factoryReset,
    firmware,
    restore,
};

// "network", "parameters", "change-key", "restart", "factory-reset",
// "firmware", "restore": the log's words, as the command line names them.
QString changeOperationName(ChangeOperation operation);

enum class ChangeOutcome
{
    succeeded,
    failed,
    partial, // a restore whose parameters were written, its network settings not
};

QString changeOutcomeName(ChangeOutcome outcome);

// One value a write asked for. A network setting or the firmware version
// by its record name, or a parameter by id and name. Old is the value last
// read from the device, undefined when none was; new is what was sent.
// Neither exists for a secret, whose value never enters the log.
struct ChangeItem
{
    QString setting;              // empty for a parameter
    std::optional<int> parameter; // a parameter's id
    QString name;                 // the parameter's name
    QJsonValue oldValue = QJsonValue::Undefined;
    QJsonValue newValue = QJsonValue::Undefined;
    bool secret = false;

    friend bool operator==(const ChangeItem &, const ChangeItem &) = default;
};

// One line of the log: who changed what on which device, and how it went.
struct ChangeEntry
{
    QDateTime time;
    QString user;
    QString program;
    QString deviceType;
    QString serialNumber;
    ChangeOperation operation = ChangeOperation::network;
    QList<ChangeItem> changes;
    QString file; // firmware and restore: the file given
    ChangeOutcome outcome = ChangeOutcome::succeeded;

    friend bool operator==(const ChangeEntry &, const ChangeEntry &) = default;
};

QJsonObject changeEntryJson(const ChangeEntry &entry);
// The changes in one line: `dnsName: "a" -> "b", 2 (Channel): 4 -> 9`, a
// secret as ***, then the file.
QString changesSummary(const ChangeEntry &entry);
// None for an object that is not an entry (a line damaged or written by a
// later version with another operation).
std::optional<ChangeEntry> changeEntryFromJson(const QJsonObject &object);

// The log of every write either tool makes to a device, in the
// configuration folder (changes.log, see ChangeLogFile), written as each
// write ends. It also remembers, for this run, the settings and values last
// read from each device: those are the old values of the next write, which
// the pages and commands make by changing the device's record in place.
// Keys and secret values never reach it.
class ChangeLog
{
public:
    explicit ChangeLog(QString folder);

    // "kelvarion-cli", "kelvarion": the executable's name unless set.
    void setProgram(QString program) { m_program = std::move(program); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    const ChangeLogFile &file() const { return m_file; }

    // What a read found: the device's configuration, its parameter values.
    void configurationRead(const UdpDevice &device);
    void valuesRead(const UdpDevice &device);

    // The writes, each with what was sent and whether the device took it;
    // called once the write has ended. `type` is the device's type when the
    // write began (an upload shows the bootloader's meanwhile).
    void networkWritten(const UdpDevice &device, const NetworkConfiguration &sent, bool succeeded);
    void parametersWritten(const UdpDevice &device, const ParameterMap &sent, bool succeeded);
    void keyChanged(const UdpDevice &device, bool succeeded);
    void restarted(const UdpDevice &device, bool factoryReset, bool succeeded);
    void firmwareUploaded(const QString &type, const UdpDevice &device, const QString &oldVersion,
                          const FirmwareImage &firmware, bool succeeded);
    void restored(const UdpDevice &device, const RestorePlan &plan, RestoreOutcome outcome);

    // Every entry of both files, oldest first; lines that are not entries
    // are passed over.
    QList<ChangeEntry> entries() const;

private:
    ChangeEntry entryFor(const QString &type, const QString &serialNumber,
                         ChangeOperation operation, bool succeeded) const;
    void append(const ChangeEntry &entry);

    ChangeLogFile m_file;
    QString m_program;
    QString m_user;
    std::function<QDateTime()> m_clock;
    QHash<QString, NetworkConfiguration> m_readConfigurations; // by serial number
    QHash<QString, QHash<int, QVariant>> m_readValues;         // by serial number, then id
};
