#pragma once

#include "udpdevice.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppRoot;
class DevicePage;
class OverlayDialog;
class QWidget;

// Asks for the file a backup is written to (save) or read from; nothing
// when the user cancelled. The application's answer is a file dialog; tests
// put their own in.
using BackupFilePicker = std::function<QCoro::Task<std::optional<QString>>(
    QWidget *parent, bool save, QString suggestedName)>;

void setBackupFilePicker(BackupFilePicker picker);

// "Save configuration…": the file, the key gate, the configuration and the
// values read afresh, then the document written whole; a banner says where
// it went or why it did not.
QCoro::Task<> saveConfigurationFile(QPointer<AppRoot> root, QPointer<DevicePage> page,
                                    DevicePtr device);

// "Restore configuration…": the file read and checked whole, the device
// read, then the list of what would change and the question; only what
// differs is written, and the outcome is the restore controller's banner.
QCoro::Task<> restoreConfigurationFile(QPointer<AppRoot> root, QPointer<DevicePage> page,
                                       DevicePtr device);

// The question over the page while it is open, for tests; null otherwise.
OverlayDialog *openRestoreQuestion();
