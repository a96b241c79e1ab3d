#pragma once

#include <QIcon>
#include <QToolButton>

class MessageCatalogue;
class QLineEdit;

// The eye beside a key field. A key is masked until the user asks to see
// it, so it does not sit on screen by default, yet a mistyped entry or a
// character left from text mode can still be found.
class KeyVisibilityButton : public QToolButton
{
    Q_OBJECT

public:
    KeyVisibilityButton(QLineEdit *field, const MessageCatalogue &catalogue,
                        const QColor &iconColor, QWidget *parent);

    // The name and tooltip in the current language.
    void retranslate();

private:
    void showKey(bool shown);

    QLineEdit *m_field;
    const MessageCatalogue &m_catalogue;
    QIcon m_show;
    QIcon m_hide;
};
