#pragma once

#include "udpdevice.h"

class AppRoot;

// The window's side of work on several devices at once: the action bar's
// buttons, the key prompt for each device that needs one, the progress
// page, and the question before the window closes during the work.
void installBatchActions(AppRoot &root);
