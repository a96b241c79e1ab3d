/*
 * Lets a filter function judge, rewrite or refuse edits in a line edit. The installer attaches the
 * validator, whose remembered text follows the field and serves as the filter's "before" value.
 */
#include "fieldfilter.h"

#include <QLineEdit>

FieldFilterValidator::FieldFilterValidator(Filter filter, QObject *parent)
    : QValidator(parent), m_filter(std::move(filter))
{
}

QValidator::State FieldFilterValidator::validate(QString &input, int &pos) const
{
    // Unchanged text skips the filter, as does a validator without one.
    if (input == m_current || !m_filter)
        return Acceptable;
    const FieldValue previous{m_current, int(m_current.size())};
    const FieldValue kept = m_filter(previous, {input, pos});
    // The line edit undoes a refused edit itself, cursor and selection too.
    if (kept.text == m_current)
        return Invalid;
    input = kept.text;
    pos = kept.cursor;
    return Acceptable;
}

FieldFilterValidator *installFieldFilter(QLineEdit *field, FieldFilterValidator::Filter filter)
{
    auto *validator = new FieldFilterValidator(std::move(filter), field);
    // Seeded first, since textChanged reports only later changes.
    validator->setCurrentText(field->text());
    field->setValidator(validator);
    QObject::connect(field, &QLineEdit::textChanged, validator,
                     &FieldFilterValidator::setCurrentText);
    return validator;
}
