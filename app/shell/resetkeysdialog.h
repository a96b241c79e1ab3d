#pragma once

#include "overlaydialog.h"

class MessageCatalogue;

// "Reset stored keys?" with CANCEL and OK. It only asks: OK closes it as
// accepted and the caller does the reset. A click outside is CANCEL.
class ResetKeysDialog : public OverlayDialog
{
    Q_OBJECT

public:
    ResetKeysDialog(const MessageCatalogue &catalogue, QWidget *context);
};
