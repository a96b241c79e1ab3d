/*
 * Asks where the device list is to be saved, and words the banner that reports how writing it
 * went. The picker is a coroutine that opens the dialog without blocking and resumes with its
 * result. Neither function writes the file; that happens between the two.
 */
#include "devicelistexport.h"

#include "dialogresult.h"
#include "messagecatalogue.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include <memory>

QCoro::Task<std::optional<ExportChoice>> pickExportFile(QWidget *parent,
                                                        const MessageCatalogue &catalogue)
{
    QString title = catalogue.exportDeviceList();
    // The menu's ellipsis says a dialog follows; the dialog's title does not.
    if (title.endsWith(u'…'))
        title.chop(1);
    auto *dialog = new QFileDialog(
        parent, title, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("exportFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({catalogue.csvFiles(), catalogue.jsonFiles()});
    dialog->selectFile(QStringLiteral("devices"));
    // Shared with the handler and kept by the coroutine, because the dialog deletes itself on
    // closing and must not be asked for its file or filter after the wait.
    auto picked = std::make_shared<std::optional<ExportChoice>>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [picked, dialog](const QString &file) {
                         *picked = ExportChoice{file, dialog->selectedNameFilter()};
                     });
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (result != QDialog::Accepted || !picked->has_value() || (*picked)->path.isEmpty())
        co_return std::nullopt;
    co_return *picked;
}

BannerMessage exportBanner(const QString &path, const std::optional<WriteFailure> &failure,
                           const MessageCatalogue &catalogue)
{
    BannerMessage message;
    message.dismissText = catalogue.dismissButton();
    if (failure) {
        message.icon = BannerIcon::warning;
        // Both texts go into one arg call, which fills the places in a single pass, so a path
        // containing %2 is kept as it is. Chained calls would put the reason inside the path.
        message.text = QStringLiteral("%1: %2").arg(
            catalogue.exportFailed(QDir::toNativeSeparators(path)),
            writeFailureText(*failure, catalogue));
    } else {
        message.icon = BannerIcon::success;
        message.text = catalogue.exportDone(QDir::toNativeSeparators(path));
    }
    return message;
}
