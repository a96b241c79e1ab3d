/*
 * Masks or reveals a line edit's text from a checkable button. The checked state drives it all:
 * toggling runs showKey(), which sets the echo mode and the icon and then lets retranslate() pick
 * the matching text.
 */
#include "keyvisibilitybutton.h"

#include "icons.h"
#include "messagecatalogue.h"

#include <QLineEdit>

namespace {

constexpr int kIconSize = 20;

} // namespace

KeyVisibilityButton::KeyVisibilityButton(QLineEdit *field, const MessageCatalogue &catalogue,
                                         const QColor &iconColor, QWidget *parent)
    : QToolButton(parent), m_field(field), m_catalogue(catalogue),
      m_show(themedIcon(u"visibility", iconColor)), m_hide(themedIcon(u"visibility_off", iconColor))
{
    setObjectName(QStringLiteral("keyVisibilityButton"));
    setCheckable(true);
    setIconSize(QSize(kIconSize, kIconSize));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::toggled, this, &KeyVisibilityButton::showKey);
    // The initial unchecked state sends no toggled signal, so the mask, icon and texts are set
    // here.
    showKey(false);
}

void KeyVisibilityButton::showKey(bool shown)
{
    m_field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    // The icon, like the tooltip, stands for what the next press does, not for the present state.
    setIcon(shown ? m_hide : m_show);
    retranslate();
}

void KeyVisibilityButton::retranslate()
{
    const QString action = isChecked() ? m_catalogue.hideKey() : m_catalogue.showKey();
    setToolTip(action);
    setAccessibleName(action);
}
