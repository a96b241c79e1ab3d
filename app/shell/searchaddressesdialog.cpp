#include "searchaddressesdialog.h"

#include "messagecatalogue.h"
#include "searchaddresses.h"
#include "searchentrytext.h"
#include "theme.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// Enough lines for a site's subnets without the card outgrowing the window.
constexpr int kEditorLines = 8;
// The editor may shrink this far on a small screen; the card scrolls then.
constexpr int kEditorMinimumLines = 3;
// Refused lines listed beside the buttons; the last says how many more.
constexpr qsizetype kProblemLines = 3;

// Asks for room for kEditorLines lines and takes less when there is less.
class EntryEditor : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth() + int(document()->documentMargin() * 2);
        return {QPlainTextEdit::sizeHint().width(),
                fontMetrics().lineSpacing() * kEditorLines + frame};
    }
};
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

    m_editor = new EntryEditor(body());
    m_editor->setObjectName(QStringLiteral("searchAddressesEditor"));
    m_editor->setPlainText(entries.join(u'\n'));
    m_editor->setTabChangesFocus(true);
    m_editor->setMinimumHeight(m_editor->fontMetrics().lineSpacing() * kEditorMinimumLines);
    column->addWidget(m_editor);

    // Beside the buttons, where the user looks when OK does not answer;
    // the lines themselves are marked in the editor.
    m_problems = new QLabel;
    m_problems->setObjectName(QStringLiteral("searchAddressesProblems"));
    m_problems->setWordWrap(true);
    m_problems->setTextFormat(Qt::PlainText);
    // The theme's colour for a field in error.
    m_problems->setStyleSheet(QStringLiteral("color: #CF6679;"));
    setFooter(m_problems);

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
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat refused;
    refused.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    refused.setUnderlineColor(QColor::fromRgba(Theme::kErrorColor));
    const QStringList lines = m_editor->toPlainText().split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString entry = lines[i].trimmed();
        if (entry.isEmpty())
            continue;
        const QString error = searchEntryError(entry, m_catalogue);
        if (error.isEmpty())
            continue;
        problems.append(QStringLiteral("%1: %2").arg(entry, error));
        QTextCursor line(m_editor->document()->findBlockByNumber(int(i)));
        line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        marks.append({line, refused});
    }
    m_editor->setExtraSelections(marks);
    // A few lines at most, so the buttons stay in view on a small screen;
    // the rest are marked in the editor all the same.
    if (problems.size() > kProblemLines) {
        const qsizetype more = problems.size() - (kProblemLines - 1);
        problems.resize(kProblemLines - 1);
        problems.append(m_catalogue.moreProblems(int(more)));
    }
    // The entries that are fine may still name too many addresses together.
    if (const QString error = searchListError(searchAddressCount(lines), m_catalogue);
        !error.isEmpty())
        problems.append(error);
    m_problems->setText(problems.join(u'\n'));
    m_problems->setVisible(!problems.isEmpty());
    m_ok->setEnabled(problems.isEmpty());
}
