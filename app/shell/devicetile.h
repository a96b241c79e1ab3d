#pragma once

#include "udpdevice.h"

#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

// The serial number's first line: from 24 characters on, all but the last
// four keep the title weight and the last four are bold; a shorter serial
// number is bold throughout.
struct SerialEmphasis
{
    QString plain;
    QString bold;

    friend bool operator==(const SerialEmphasis &, const SerialEmphasis &) = default;
};
SerialEmphasis serialEmphasis(const QString &serialNumber);

// "<deviceType> • <version> • <identifyFrom>"
QString deviceTileSubtitle(const UdpDevice &device, QStringView separator = u"\u2022");

enum class TileButton
{
    none,
    info,
    settings
};

// Draws one device row: the information button, two lines of text cut with
// an ellipsis, the settings button (unless hidden) and the divider under
// the row. The list delegate and the header tile of the device pages share it.
class DeviceTilePainter
{
public:
    static constexpr int kRowHeight = 72;

    DeviceTilePainter();

    struct Geometry
    {
        QRect info;
        QRect text;
        QRect settings; // empty when the button is hidden
        // Where an address conflict's warning sign is drawn, at the end of
        // the serial number's line.
        QRect conflictSign;
    };
    static Geometry geometry(const QRect &row, bool hideSettingsButton);
    static TileButton buttonAt(const QRect &row, bool hideSettingsButton, const QPoint &pos);
    // Whether `pos` points at the conflict sign (a little beyond its edge
    // too, as it is small).
    static bool onConflictSign(const QRect &row, bool hideSettingsButton, const QPoint &pos);

    void setBaseFont(const QFont &font);
    // A device in an address conflict gets a warning sign after its serial
    // number. A device that stopped answering is greyed, with `lastSeen`
    // ahead of its subtitle.
    void paint(QPainter *painter, const QRect &row, const UdpDevice &device,
               const QPalette &palette, bool hideSettingsButton, TileButton hovered,
               bool addressConflict = false, const QString &lastSeen = {}) const;

private:
    QFont m_titleFont;
    QFont m_boldFont;
    QFont m_subtitleFont;
    // Icons follow the palette's text colour; made again when it changes.
    mutable QColor m_iconColor;
    mutable QIcon m_info;
    mutable QIcon m_settings;
    QIcon m_warning;
};

// A device row as a widget of its own: the header of the device pages,
// where the settings button is hidden.
class DeviceTile : public QWidget
{
    Q_OBJECT

public:
    DeviceTile(DevicePtr device, bool hideSettingsButton, QWidget *parent = nullptr);

    const DevicePtr &device() const { return m_device; }
    QSize sizeHint() const override;
    // The tooltips of the two buttons, in the current language.
    void setButtonTexts(const QString &info, const QString &settings);

Q_SIGNALS:
    void infoClicked(const DevicePtr &device);
    void settingsClicked(const DevicePtr &device);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    DevicePtr m_device;
    bool m_hideSettingsButton;
    TileButton m_hovered = TileButton::none;
    DeviceTilePainter m_painter;
    QString m_infoText;
    QString m_settingsText;
};
