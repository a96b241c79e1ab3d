#pragma once

// Helpers shared by the widget tests. Nothing here scans: screens get
// controller states made by hand, and their requests are caught as signals.

#include "devicefixture.h"
#include "devicelistcontroller.h"
#include "devicetile.h"
#include "overlaydialog.h"
#include "udpdevice.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>

inline DeviceListState listState(const DeviceList &devices, const DeviceList &filtered,
                                 const QString &filterText, DeviceListStatus status)
{
    DeviceListState state;
    state.kind = DeviceListStateKind::DeviceListState;
    state.devices = devices;
    state.filteredDevices = filtered;
    state.filterText = filterText;
    state.status = status;
    return state;
}

// Stands in for the device list controller: keeps the list, filters it the
// controller's way and publishes every state it produces, like the real one,
// synchronously. Scans are only recorded.
class FakeDeviceList : public QObject
{
    Q_OBJECT

public:
    DeviceListState state;
    int scanRequests = 0;
    QStringList filters; // every FilterChanged, in order

    void scanRequested()
    {
        ++scanRequests;
        state.kind = DeviceListStateKind::DeviceListState;
        state.devices.clear();
        state.filteredDevices.clear();
        state.status = DeviceListStatus::loading;
        Q_EMIT stateChanged(state);
    }

    void filterChanged(const QString &text)
    {
        filters << text;
        state.kind = DeviceListStateKind::DeviceListState;
        state.filterText = text;
        state.filteredDevices = filterDevices(state.devices, text);
        Q_EMIT stateChanged(state);
    }

    // A scan step: a fresh list, the filtered list left as it was.
    void deliver(const DeviceList &devices, DeviceListStatus status = DeviceListStatus::loading)
    {
        state.kind = DeviceListStateKind::DeviceListState;
        state.devices = devices;
        state.status = status;
        Q_EMIT stateChanged(state);
    }

Q_SIGNALS:
    void stateChanged(const DeviceListState &state);
};

// Serial numbers of the rows a list view shows, in order.
inline QStringList shownSerials(const QListView *view)
{
    QStringList serials;
    const auto *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        serials << model->index(row, 0).data().toString();
    return serials;
}

// Clicks one of a row's two buttons.
inline void clickTileButton(QListView *view, int row, TileButton button)
{
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    const auto geometry = DeviceTilePainter::geometry(rect, false);
    const QPoint at =
        button == TileButton::info ? geometry.info.center() : geometry.settings.center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// The dialogs open over a window, bottom to top.
inline QList<OverlayDialog *> openDialogs(QWidget *window)
{
    QList<OverlayDialog *> open;
    const auto dialogs = window->findChildren<OverlayDialog *>(Qt::FindDirectChildrenOnly);
    for (auto *dialog : dialogs) {
        if (dialog->isOpen())
            open << dialog;
    }
    return open;
}

// A click on the dimmed barrier, well away from the dialog's card.
inline void clickOnBarrier(OverlayDialog *dialog)
{
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
}

// Opens the menu of the app bar's button that holds `entry` (or `holder`)
// with a click, as the user does, and clicks `entry` in it; with no entry
// the menu is closed with Escape. The menu runs a loop of its own while
// open, so the clicks inside it are sent from that loop; `whileOpen` is
// called first with the open menu, to look at it.
inline void chooseFromMenu(QWidget *window, QAction *entry,
                           std::function<void(QMenu *)> whileOpen = {},
                           QAction *holder = nullptr)
{
    QToolButton *button = nullptr;
    const auto buttons = window->findChildren<QToolButton *>();
    for (QToolButton *candidate : buttons) {
        QAction *action = candidate->defaultAction();
        if (action && action->menu()
            && (action->menu()->actions().contains(holder ? holder : entry)))
            button = candidate;
    }
    QVERIFY2(button, "no app bar button opens a menu with that entry");
    QMenu *menu = button->defaultAction()->menu();
    bool opened = false;
    QTimer::singleShot(0, menu, [menu, entry, whileOpen, &opened] {
        opened = menu->isVisible();
        if (whileOpen)
            whileOpen(menu);
        if (entry)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        else
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY2(opened, "the menu did not open");
    QTRY_VERIFY(!menu->isVisible());
}
