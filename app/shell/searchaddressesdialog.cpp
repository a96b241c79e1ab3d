#include "searchaddressesdialog.h"

#include "messagecatalogue.h"
#include "searchaddresses.h"
#include "searchentrytext.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Enough lines for a site's subnets without the card outgrowing the window.
constexpr int kEditorLines = 8;
} // namespace

SearchAddressesDialog::SearchAddressesDialog(const QStringList &entries,
                                             const MessageCatalogue &catalogue, QWidget *context)
    : OverlayDialog(context, OutsideClick::ignored), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("searchAddressesDialog"));
    QString title = catalogue.searchAddresses();
    // The menu's ellipsis says a dialog follows; the dialog's title does not.
    if (title.endsWith(u'…'))
        title.chop(1);
    setTitle(title);

    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    auto *hint = new QLabel(catalogue.searchAddressesHint(), body());
    hint->setWordWrap(true);
    column->addWidget(hint);

    m_editor = new QPlainTextEdit(body());
    m_editor->setObjectName(QStringLiteral("searchAddressesEditor"));
    m_editor->setPlainText(entries.join(u'\n'));
    m_editor->setTabChangesFocus(true);
    m_editor->setMinimumHeight(m_editor->fontMetrics().lineSpacing() * kEditorLines);
    column->addWidget(m_editor);

    m_problems = new QLabel(body());
    m_problems->setObjectName(QStringLiteral("searchAddressesProblems"));
    m_problems->setWordWrap(true);
    m_problems->setTextFormat(Qt::PlainText);
    // The theme's colour for a field in error.
    m_problems->setStyleSheet(QStringLiteral("color: #CF6679;"));
    column->addWidget(m_problems);

    addCancelButton(catalogue.cancelButton());
    m_ok = addButton(catalogue.okButton());
    m_ok->setObjectName(QStringLiteral("okButton"));
    connect(m_ok, &QPushButton::clicked, this, &OverlayDialog::accept);

    connect(m_editor, &QPlainTextEdit::textChanged, this, &SearchAddressesDialog::judge);
    judge();
    m_editor->setFocus();
}

QStringList SearchAddressesDialog::entries() const
{
    QStringList lines;
    for (const QString &line : m_editor->toPlainText().split(u'\n')) {
        const QString entry = line.trimmed();
        if (!entry.isEmpty())
            lines.append(entry);
    }
    return lines;
}

void SearchAddressesDialog::judge()
{
    QStringList problems;
    const QStringList lines = m_editor->toPlainText().split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString entry = lines[i].trimmed();
        if (entry.isEmpty())
            continue;
        const QString error = searchEntryError(entry, m_catalogue);
        if (!error.isEmpty())
            problems.append(QStringLiteral("%1: %2").arg(entry, error));
    }
    // The entries that are fine may still name too many addresses together.
    if (const QString error = searchListError(searchAddressCount(lines), m_catalogue);
        !error.isEmpty())
        problems.append(error);
    m_problems->setText(problems.join(u'\n'));
    m_problems->setVisible(!problems.isEmpty());
    m_ok->setEnabled(problems.isEmpty());
}
