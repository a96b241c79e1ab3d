#pragma once

#include "overlaydialog.h"

#include <QStringList>

class MessageCatalogue;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Search addresses…": the remembered search list, one entry per line. Each
// line is judged as it is typed, and the list as a whole against the bound
// on all addresses together; OK stays disabled while anything is refused,
// and closes the dialog as accepted with entries() to be remembered.
class SearchAddressesDialog : public OverlayDialog
{
    Q_OBJECT

public:
    SearchAddressesDialog(const QStringList &entries, const MessageCatalogue &catalogue,
                          QWidget *context);

    // The non-empty lines as typed.
    QStringList entries() const;

    QPlainTextEdit *editor() const { return m_editor; }
    QLabel *problems() const { return m_problems; }
    QPushButton *okButton() const { return m_ok; }

private:
    void judge();

    const MessageCatalogue &m_catalogue;
    QPlainTextEdit *m_editor = nullptr;
    QLabel *m_problems = nullptr;
    QPushButton *m_ok = nullptr;
};
