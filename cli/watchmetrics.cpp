/*
 * Builds the monitoring text for a device watch in two stages. deviceMetrics() merges the devices
 * of a scan with the absent ones from the sightings into one list without repeated serial numbers
 * from the scan. prometheusText() then walks that list once per metric family, because the format
 * wants the samples of a family together under their heading, and adds the figures of the scan
 * itself. The small helpers write single lines and values, and device texts pass through
 * prometheusLabelValue() on their way into a label.
 */
#include "watchmetrics.h"

#include "addressconflicts.h"
#include "devicesightings.h"

#include <QSet>

#include <cstdlib>

namespace {
// Seconds since 1970 to the millisecond, written from whole milliseconds so
// that no rounding of a double shows in the file.
QByteArray seconds(qint64 milliseconds)
{
    // The sign is written apart because a quotient of 0 would lose it: -500 becomes "-0.500". The
    // remainder is padded to three digits, so 1005 becomes "1.005" and not "1.5".
    const std::lldiv_t parts = std::lldiv(std::llabs(milliseconds), 1000);
    return (milliseconds < 0 ? QByteArray("-") : QByteArray()) + QByteArray::number(parts.quot)
           + '.' + QByteArray::number(parts.rem).rightJustified(3, '0');
}

QByteArray flag(bool on)
{
    return on ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

QByteArray label(const char *name, const QString &value)
{
    // Escaping comes before the surrounding quotes are added, so these two stay the only bare ones
    // in the label.
    return QByteArray(name) + "=\"" + prometheusLabelValue(value).toUtf8() + '"';
}

// HELP and TYPE: the texts are ours and hold nothing the HELP line would
// have to escape (a backslash or a line break).
void family(QByteArray &out, const char *name, const char *help)
{
    // Call this once per name and ahead of its samples: the format allows a single HELP and TYPE
    // line for a metric.
    out += QByteArray("# HELP ") + name + ' ' + help + '\n';
    out += QByteArray("# TYPE ") + name + " gauge\n";
}

void sample(QByteArray &out, const char *name, const QByteArray &labels, const QByteArray &value)
{
    out += name;
    // Without labels the braces are left out, as in "kelvarion_devices 3".
    if (!labels.isEmpty())
        out += '{' + labels + '}';
    out += ' ' + value + '\n';
}

// One family with one sample per device.
template<typename Value>
void perDevice(QByteArray &out, const QList<DeviceMetric> &devices, const char *name,
               const char *help, Value value)
{
    // The value callback returns the finished bytes of a sample. With no devices the heading
    // stands alone.
    family(out, name, help);
    for (const DeviceMetric &d : devices)
        sample(out, name, label("serial", d.device->serialNumber), value(d));
}
} // namespace

QList<DeviceMetric> deviceMetrics(const DeviceList &listed, const QDateTime &when,
                                  const DeviceSightings &sightings)
{
    // One series per serial number: a second device claiming one would
    // make the file one that Prometheus refuses whole.
    DeviceList once;
    QSet<QString> seen;
    for (const DevicePtr &device : listed) {
        // Null entries are dropped here, as the code below and prometheusText() dereference the
        // pointers.
        if (device && !seen.contains(device->serialNumber)) {
            seen.insert(device->serialNumber);
            once.append(device);
        }
    }
    // Searched in the reduced list, so a device listed twice is not compared with its own repeat.
    // The result is keyed by serial number.
    const QHash<QString, QStringList> conflicts = findAddressConflicts(once);
    QList<DeviceMetric> metrics;
    for (const DevicePtr &device : once)
        metrics.append(DeviceMetric{device, true, when, conflicts.contains(device->serialNumber)});
    // A silent device conflicts with nothing: whoever uses its address now
    // may well be its replacement.
    const QHash<QString, QDateTime> lastSeen = sightings.absentLastSeen();
    for (const DevicePtr &device : sightings.absentDevices()) {
        // A serial number the scan has just listed wins over its absent entry; both together would
        // give two samples with the same labels.
        if (!seen.contains(device->serialNumber))
            metrics.append(DeviceMetric{device, false, lastSeen.value(device->serialNumber), false});
    }
    return metrics;
}

QString prometheusLabelValue(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the input, so a backslash written by an escape is not escaped again, as could
    // happen with successive replacements. The text a"b becomes a\"b.
    for (const QChar c : text) {
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'"')
            out += u"\\\"";
        else if (c == u'\n')
            out += u"\\n";
        else
            out += c;
    }
    return out;
}

QByteArray prometheusText(const WatchMetrics &metrics)
{
    const QList<DeviceMetric> &devices = metrics.devices;
    QByteArray out;
    perDevice(out, devices, "kelvarion_device_up",
              "Whether the device answered the latest complete scan (1) or has gone silent (0).",
              [](const DeviceMetric &d) { return flag(d.up); });
    perDevice(out, devices, "kelvarion_device_last_seen_timestamp_seconds",
              "When the latest complete scan that found the device ended, in seconds since 1970.",
              [](const DeviceMetric &d) { return seconds(d.lastSeen.toMSecsSinceEpoch()); });
    family(out, "kelvarion_device_info",
           "What the device said of itself when last found, with the address it answered from; "
           "always 1.");
    // Written out instead of using perDevice(), which gives a sample the serial label alone. The
    // texts sit in labels because a sample value must be a number; the shared serial label links
    // them to the other families.
    for (const DeviceMetric &d : devices) {
        const UdpDevice &u = *d.device;
        sample(out, "kelvarion_device_info",
               label("serial", u.serialNumber) + ',' + label("type", u.deviceType) + ','
                   + label("version", u.version) + ',' + label("ip", u.identifyFrom.toString()),
               "1");
    }
    perDevice(out, devices, "kelvarion_device_ip_conflict",
              "Whether another device of the latest complete scan uses the same IP address (1) or "
              "not (0).",
              [](const DeviceMetric &d) { return flag(d.ipConflict); });

    qsizetype up = 0;
    // A bool adds 0 or 1, so two answering devices and a silent one give 2.
    for (const DeviceMetric &d : devices)
        up += d.up;
    family(out, "kelvarion_devices", "Devices that answered the latest complete scan.");
    sample(out, "kelvarion_devices", {}, QByteArray::number(up));
    family(out, "kelvarion_scan_duration_seconds", "How long the latest scan took.");
    // The duration counts milliseconds, which is the unit seconds() takes: 2500 is written as
    // 2.500.
    sample(out, "kelvarion_scan_duration_seconds", {}, seconds(metrics.scanDuration.count()));
    family(out, "kelvarion_scan_timestamp_seconds",
           "When the latest scan ended, in seconds since 1970.");
    sample(out, "kelvarion_scan_timestamp_seconds", {},
           seconds(metrics.scanEnded.toMSecsSinceEpoch()));
    family(out, "kelvarion_scan_cut_short",
           "Whether the latest scan ended at its time limit before the network fell quiet (1); "
           "the device values are then those of the latest complete scan.");
    // The scan figures above describe the latest scan even when it was cut short, while the device
    // families and their count may be older; this flag tells a reader which case applies.
    sample(out, "kelvarion_scan_cut_short", {}, flag(metrics.cutShort));
    return out;
}
