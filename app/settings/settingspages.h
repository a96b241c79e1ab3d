#pragma once

#include "devicestream.h"

class AppRoot;
class QWidget;

// Makes the device settings page the page a device's settings button opens,
// and connects it, and the pages it opens, to the root's controllers.
void installSettingsPages(AppRoot &root);

// The settings page for one device, connected to the root's controllers.
QWidget *makeDeviceSettingsScreen(AppRoot &root, const DevicePtr &device);
