#include "fieldfilter.h"

#include <QLineEdit>

#include <algorithm>

FieldFilterValidator::FieldFilterValidator(Filter filter, QObject *parent)
    : QValidator(parent), m_filter(std::move(filter))
{
}

QValidator::State FieldFilterValidator::validate(QString &input, int &pos) const
{
    if (input == m_current || !m_filter)
        return Acceptable;
    const FieldValue previous{m_current, int(m_current.size())};
    FieldValue kept = m_filter(previous, {input, pos});
    if (kept.text == m_current) {
        // Refused: the field gets its text back here rather than through
        // Invalid, because a line edit in password mode cannot undo an edit.
        // The cursor goes back to where the edit started.
        const qsizetype grown = input.size() - m_current.size();
        kept.cursor = int(std::clamp<qsizetype>(pos - grown, 0, m_current.size()));
        Q_EMIT refused(input);
    }
    input = kept.text;
    pos = kept.cursor;
    return Acceptable;
}

FieldFilterValidator *installFieldFilter(QLineEdit *field, FieldFilterValidator::Filter filter)
{
    auto *validator = new FieldFilterValidator(std::move(filter), field);
    validator->setCurrentText(field->text());
    field->setValidator(validator);
    QObject::connect(field, &QLineEdit::textChanged, validator,
                     &FieldFilterValidator::setCurrentText);
    return validator;
}
