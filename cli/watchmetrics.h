#pragma once

#include "udpdevice.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>

class DeviceSightings;

// What `scan --watch --metrics` tells a monitoring system, in the text
// format that Prometheus scrapes and node_exporter's textfile collector
// reads. Pure: the command writes the bytes into its file.

// One device the watch still keeps.
struct DeviceMetric
{
    DevicePtr device; // as last listed
    bool up = false;  // listed by the latest complete scan
    QDateTime lastSeen;
    bool ipConflict = false;
};

// What the watch knows after one scan.
struct WatchMetrics
{
    // As of the latest complete scan: a scan cut short at its time limit
    // has not heard every device and changes none of them.
    QList<DeviceMetric> devices;
    QDateTime scanEnded;
    std::chrono::milliseconds scanDuration{0};
    bool cutShort = false;
};

// The devices after a complete scan that ended at `when`, with `sightings`
// already told of it: those it listed, each serial number once (as first
// listed) with the address conflicts among them, then the absent ones the
// watch has not forgotten yet.
QList<DeviceMetric> deviceMetrics(const DeviceList &listed, const QDateTime &when,
                                  const DeviceSightings &sightings);

// A label value as the format quotes it: backslash, double quote and line
// feed escaped, everything else as it is.
QString prometheusLabelValue(const QString &text);

// The whole exposition, UTF-8, every family with its HELP and TYPE lines.
// No sample carries a time stamp: the textfile collector refuses those.
QByteArray prometheusText(const WatchMetrics &metrics);
