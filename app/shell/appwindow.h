#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class BannerQueue;
class QHBoxLayout;
class QLabel;
class QShortcut;
class QStackedWidget;
class QToolButton;

// The one main window. Top to bottom: the app bar, the banner queue and the
// page stack, with the home page at its base and device pages pushed over
// it. Dialogs are laid over all of this as direct children of the window;
// the window lets only the topmost of its children take input, so whatever
// lies beneath a dialog is modal-blocked without any dialog knowing the
// others.
class AppWindow : public QWidget
{
    Q_OBJECT

public:
    explicit AppWindow(QWidget *parent = nullptr);
    ~AppWindow() override;

    // Pages name themselves with their window title; their actions become
    // the app bar's buttons. The window owns every page it is given.
    void setHomePage(QWidget *page);
    void pushPage(QWidget *page);
    // Back to the page below; the home page stays.
    void popPage();
    // What the back button and Escape do: the page is asked first with a
    // close event, and stays when it ignores it (to ask the user, say).
    void goBack();
    QWidget *currentPage() const;
    int pageCount() const;

    BannerQueue *banners() const { return m_banners; }
    // Ordered from the app bar's left: the back button, then the actions.
    QWidget *appBar() const { return m_appBar; }
    // Asked when the window is to close: false keeps it open (the guard
    // asks the user, and closes the window itself once they agree).
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }

Q_SIGNALS:
    void currentPageChanged(QWidget *page);

protected:
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showPage(QWidget *page);
    void rebuildAppBar();
    void updateModality();
    void updateBackShortcut();
    void retranslate();

    QWidget *m_frame = nullptr;
    QWidget *m_appBar = nullptr;
    QToolButton *m_back = nullptr;
    QShortcut *m_backShortcut = nullptr;
    QLabel *m_title = nullptr;
    QHBoxLayout *m_actions = nullptr;
    QList<QToolButton *> m_actionButtons;
    BannerQueue *m_banners = nullptr;
    QStackedWidget *m_pages = nullptr;
    QPointer<QWidget> m_topChild;
    QPointer<QWidget> m_frameFocus; // restored when the last dialog closes
    std::function<bool()> m_closeGuard;
};
