#pragma once

#include "udpdevice.h"

class AppRoot;
class QWidget;

// Makes the device settings page the page a device's settings button opens,
// and connects it, and the pages it opens, to the root's controllers.
void installSettingsPages(AppRoot &root);

// The pages for one device, each connected to the root's controllers. The
// settings page opens the other three itself.
QWidget *makeDeviceSettingsScreen(AppRoot &root, const DevicePtr &device);
QWidget *makeNetworkSettingsScreen(AppRoot &root, const DevicePtr &device);
QWidget *makeSpecificSettingsScreen(AppRoot &root, const DevicePtr &device);
QWidget *makeChangeKeyScreen(AppRoot &root, const DevicePtr &device);
