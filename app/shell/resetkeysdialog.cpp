/*
 * Builds a confirmation from catalogue texts on top of OverlayDialog, which handles closing, keys
 * and the result.
 */
#include "resetkeysdialog.h"

#include "messagecatalogue.h"

#include <QPushButton>

ResetKeysDialog::ResetKeysDialog(const MessageCatalogue &catalogue, QWidget *context)
    : OverlayDialog(context, OutsideClick::closes)
{
    setObjectName(QStringLiteral("resetKeysDialog"));
    setTitle(catalogue.resetKeys() + u'?');
    // Added first, so it stands left of OK and gets the focus on opening: Return cancels until the
    // focus is moved.
    addCancelButton(catalogue.cancelButton());
    QPushButton *ok = addButton(catalogue.okButton());
    ok->setObjectName(QStringLiteral("okButton"));
    connect(ok, &QPushButton::clicked, this, &OverlayDialog::accept);
}
