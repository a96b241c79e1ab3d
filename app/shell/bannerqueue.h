#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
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

    friend bool operator==(const BannerMessage &, const BannerMessage &) = default;
};

class FirmwareProgressView;

// The banner line at the top of whatever page is visible. Banners wait in
// order of arrival; only the first is shown, and the next comes in once it
// has been dismissed. Showing and hiding slide over 250 ms. A banner never
// goes away by itself.
class BannerQueue : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAnimationMs = 250;

    explicit BannerQueue(QWidget *parent = nullptr);
    ~BannerQueue() override;

    void enqueue(const BannerMessage &message);
    // Hides the visible banner; ignored while one is already leaving.
    void dismiss();

    void setFirmwareContent(const FirmwareBannerContent &content);
    FirmwareBannerContent firmwareContent() const { return m_firmware; }

    // Every banner not yet dismissed, the visible one first.
    QList<BannerMessage> queued() const { return m_queue; }
    // The banner in view (also while it slides), for tests and screenshots.
    QWidget *visibleBanner() const;
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFirst();
    void setReveal(qreal reveal);
    void placeBanner();
    int bannerHeight() const;

    QList<BannerMessage> m_queue;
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

    // Where the number's centre lies, in the view's coordinates: the fill
    // position mapped from -1.04 (p = 0) to +1.04 (p = 100) across the width,
    // kept inside the view so the number is never cut.
    static qreal labelCentre(int percent, qreal width, qreal labelWidth);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_percent = 0;
};
