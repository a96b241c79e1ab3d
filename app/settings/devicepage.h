#pragma once

#include "pagecontext.h"

#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include <optional>

class DeviceTile;
class FloatingButton;
class OverlayDialog;
class QShortcut;
class QScrollArea;
class QVBoxLayout;

// The frame of the pages opened for one device: the title in the app bar,
// a scrolling column that starts with the device's tile (settings button
// hidden, divider under it), and on the editing pages the floating Save
// button, which turns into a progress indicator while a write runs.
class DevicePage : public QWidget
{
    Q_OBJECT

public:
    enum class SaveButton
    {
        none,
        shown
    };

    const DevicePtr &device() const { return m_device; }
    FloatingButton *saveButton() const { return m_save; }
    DeviceTile *tile() const { return m_tile; }

    // Whether a field or box holds something else than when the page was
    // shown, or than what the last Save sent.
    bool hasUnsavedEdits() const;
    // The open "Discard your changes?" question; null when none is open.
    OverlayDialog *discardQuestion() const;

protected:
    DevicePage(DevicePtr device, PageContext context, SaveButton saveButton,
               QWidget *parent = nullptr);

    // Where the page puts its rows, under the tile.
    QVBoxLayout *rows() const { return m_rows; }
    const PageContext &context() const { return m_context; }
    const MessageCatalogue &catalogue() const { return m_context.catalogue; }

    // True when the key gate lets the page's operation start and the page
    // still exists; only then may the caller touch the page again.
    QCoro::Task<bool> keyGatePassed();
    // Busy while the page's write is pending; pressing is then impossible.
    void setSaving(bool saving);
    // A page whose values were never read from the device must not write
    // them: Save stays disabled whatever the write's state says.
    void forbidSaving();
    // Sets the texts of the current language; also called once by the page
    // itself when its rows are built.
    virtual void retranslate();
    // Save was pressed.
    virtual void saveClicked() {}

    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // What every field and box of the page holds, in the page's order.
    QVariantList fieldValues() const;
    void askToDiscard();

    DevicePtr m_device;
    PageContext m_context;
    QScrollArea *m_scroll = nullptr;
    DeviceTile *m_tile = nullptr;
    QVBoxLayout *m_rows = nullptr;
    FloatingButton *m_save = nullptr;
    bool m_saveForbidden = false;
    QShortcut *m_saveShortcut = nullptr;
    std::optional<QVariantList> m_savedValues; // taken when first shown
    QPointer<OverlayDialog> m_discardQuestion;
    bool m_discardConfirmed = false;
};

class QLabel;
// A label over a field, in the small text of form labels.
QLabel *makeFieldLabel(QWidget *parent);
// Underlines a text field in the error colour, or no longer.
void markFieldInvalid(QWidget *field, bool invalid);
