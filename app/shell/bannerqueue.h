#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;

enum class BannerIcon
{
    none,
    success,
    warning
};

// What a firmware banner shows. It always follows the upload's current
// state, so every firmware banner in the queue shows the same.
struct FirmwareBannerContent
{
    enum class Kind
    {
        empty,
        progress,
        text
    };

    Kind kind = Kind::empty;
    int percent = 0;
    QString text;
    // progress: the device and what the upload is doing, above the bar.
    QString stage;
    // The banner's button while this is shown: HIDE while the upload runs
    // (it goes on), the banner's own DISMISS once it has ended when empty.
    QString action;

    friend bool operator==(const FirmwareBannerContent &, const FirmwareBannerContent &) = default;
};

// One banner of the queue. Texts are composed when the banner is queued, in
// the language current at that moment.
struct BannerMessage
{
    BannerIcon icon = BannerIcon::none;
    QString text;
    QString dismissText;
    bool firmware = false; // shows the live firmware content instead of `text`
    // The serial number of the device the banner is about; empty for one
    // about the list or the application.
    QString device{};

    friend bool operator==(const BannerMessage &, const BannerMessage &) = default;
};

// A success has been read once seen; a failure waits for the user.
bool closesByItself(const BannerMessage &message);

// The serial number of the device a page is about, as a property of the
// page: the banner line shows such a page only the banners about its device
// and those about no device.
inline constexpr char kPageDeviceProperty[] = "bannerDevice";

class FirmwareProgressView;

// The banner line at the top of whatever page is visible. The newest
// outcome is the one shown, at once; a success closes by itself after a few
// seconds, a failure stays until dismissed, and an older failure comes back
// once the newer banners have gone. On a device's page only the banners
// about that device (and those about no device) are shown; the others wait
// for the device list or their own device's page. Showing and hiding slide
// over 250 ms.
class BannerQueue : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAnimationMs = 250;
    // Long enough to read a line, short enough not to stand in the way.
    static constexpr std::chrono::milliseconds kSuccessLifetime{6000};

    explicit BannerQueue(QWidget *parent = nullptr);
    ~BannerQueue() override;

    void enqueue(const BannerMessage &message);
    // Hides the visible banner for good; ignored while one is already leaving.
    void dismiss();
    // The page now shown is about this device; empty for the device list.
    void setShownDevice(const QString &serialNumber);
    // How long a success stays from the moment it was queued.
    void setSuccessLifetime(std::chrono::milliseconds lifetime) { m_successLifetime = lifetime; }

    void setFirmwareContent(const FirmwareBannerContent &content);
    FirmwareBannerContent firmwareContent() const { return m_firmware; }

    // Every banner neither dismissed nor closed by itself, newest first.
    QList<BannerMessage> queued() const;
    // The banner in view (also while it slides), for tests and screenshots.
    QWidget *visibleBanner() const;
    // The message the visible banner shows.
    std::optional<BannerMessage> shownMessage() const;
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry
    {
        BannerMessage message;
        quint64 id = 0;
        QDeadlineTimer closes; // forever for a banner the user dismisses
    };

    const Entry *entry(quint64 id) const;
    const Entry *firstShowable() const;
    // Brings the banner line up to date with the queue and the page shown.
    void refresh();
    void dropClosed();
    void fill(const BannerMessage &message);
    void slideIn();
    void slideOut();
    void setReveal(qreal reveal);
    void placeBanner();
    int bannerHeight() const;

    QList<Entry> m_entries; // newest first
    quint64 m_nextId = 1;
    quint64 m_shownId = 0;     // the entry in the banner widget, 0 for none
    quint64 m_dismissedId = 0; // the entry sliding out for good
    QString m_shownDevice;
    std::chrono::milliseconds m_successLifetime = kSuccessLifetime;
    QTimer *m_closeTimer = nullptr;
    FirmwareBannerContent m_firmware;
    QWidget *m_banner = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    FirmwareProgressView *m_progress = nullptr;
    QPushButton *m_dismiss = nullptr;
    QVariantAnimation *m_animation = nullptr;
    qreal m_reveal = 0;
    bool m_leaving = false;
};

// The live upload view of a firmware banner: a bar filled to the percentage
// with the number under it, moving along with the fill.
class FirmwareProgressView : public QWidget
{
    Q_OBJECT

public:
    explicit FirmwareProgressView(QWidget *parent = nullptr);

    void setPercent(int percent);
    int percent() const { return m_percent; }
    // A line above the bar: the device and the upload's stage.
    void setStage(const QString &stage);
    QString stage() const { return m_stage; }

    // Where the number's centre lies, in the view's coordinates: the fill
    // position mapped from -1.04 (p = 0) to +1.04 (p = 100) across the width,
    // kept inside the view so the number is never cut.
    static qreal labelCentre(int percent, qreal width, qreal labelWidth);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int stageHeight() const;

    int m_percent = 0;
    QString m_stage;
};
