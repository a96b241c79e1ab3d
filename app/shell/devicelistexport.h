#pragma once

#include "bannerqueue.h"
#include "writefailure.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class MessageCatalogue;
class QWidget;

// Where the user wants the device list: the file named in the dialog and
// the filter chosen there, which decides the format.
struct ExportChoice
{
    QString path;
    QString filter;
};

// Asks for the file over `parent`; nothing when the user cancels. Tests
// hand the root their own, so no file dialog opens.
using ExportFilePicker = std::function<QCoro::Task<std::optional<ExportChoice>>(
    QWidget *parent, const MessageCatalogue &catalogue)>;

// The file dialog: save as CSV or JSON, offered in the documents folder.
QCoro::Task<std::optional<ExportChoice>> pickExportFile(QWidget *parent,
                                                        const MessageCatalogue &catalogue);

// The outcome of writing `path`: where it went, or where it was to go and
// why it could not.
BannerMessage exportBanner(const QString &path, const std::optional<WriteFailure> &failure,
                           const MessageCatalogue &catalogue);
