#pragma once

#include "validators.h"

#include <QValidator>

#include <functional>

class QLineEdit;

// An edit filter as a field's validator: the field takes whatever the filter
// keeps, and an edit the filter answers with the previous text is refused,
// so the keystroke or paste leaves the text exactly as it was, in every echo
// mode.
class FieldFilterValidator : public QValidator
{
    Q_OBJECT

public:
    using Filter = std::function<FieldValue(const FieldValue &previous, const FieldValue &proposed)>;

    explicit FieldFilterValidator(Filter filter, QObject *parent = nullptr);

    void setFilter(Filter filter) { m_filter = std::move(filter); }
    // The text before the next edit; the field reports each accepted one.
    void setCurrentText(const QString &text) { m_current = text; }

    State validate(QString &input, int &pos) const override;

Q_SIGNALS:
    // An edit was refused; `proposed` is the text it would have made, so
    // the field can say why.
    void refused(const QString &proposed) const;

private:
    Filter m_filter;
    QString m_current;
};

// Installs the filter on the field, starting from the field's current text.
FieldFilterValidator *installFieldFilter(QLineEdit *field, FieldFilterValidator::Filter filter);
