#pragma once

#include "devicelistcontroller.h"
#include "devicetile.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class DeviceListModel;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;

// The filter field: a search icon, the text, and a clear button.
class FilterField : public QWidget
{
    Q_OBJECT

public:
    explicit FilterField(QWidget *parent = nullptr);

    QString text() const;
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    // A change made by typing, or the clear button (with the empty text).
    void textEdited(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_edit = nullptr;
    QToolButton *m_clear = nullptr;
};

// Paints the rows with the tile painter and turns clicks on the two buttons
// into signals; a click anywhere else on a row does nothing.
class DeviceTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    DeviceTileDelegate(DeviceListModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    void setHovered(const QModelIndex &index, TileButton button);
    QPersistentModelIndex hoveredIndex() const { return m_hoveredIndex; }
    // The tooltips of the two buttons, in the current language.
    void setButtonTexts(const QString &info, const QString &settings);

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void infoClicked(const DevicePtr &device);
    void settingsClicked(const DevicePtr &device);

private:
    DeviceListModel *m_model;
    DeviceTilePainter m_painter;
    QPersistentModelIndex m_hoveredIndex;
    TileButton m_hoveredButton = TileButton::none;
    QString m_infoText;
    QString m_settingsText;
};

// What an empty list says, in the current language.
struct EmptyListTexts
{
    QString noDevices;
    QString noDevicesHint;
    std::function<QString(const QString &filterText)> noMatch;
    QString noMatchHint;
};

// The filter field above the scrolling device list. It answers the device
// list controller's states: the initial state with a scan request, and each
// list state it has not answered yet with the field's text as the filter,
// so that every list a scan delivers is filtered with what the field shows.
// The lists of a running scan are answered once per turn of the event loop,
// the newest of them. From the keyboard, the arrow keys move a visible
// selection, Enter opens the selected device's settings and Space or I its
// info; Down in the filter goes to the list. Several rows can be selected
// for work on all of them: Ctrl or Shift with the mouse, Shift with the
// arrows, Ctrl+A.
class DeviceListView : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceListView(QWidget *parent = nullptr);

    // Every state the device list controller publishes.
    void showState(const DeviceListState &state);

    FilterField *filterField() const { return m_filter; }
    QListView *listView() const { return m_list; }
    DeviceListModel *model() const { return m_model; }
    void setButtonTexts(const QString &info, const QString &settings);
    void setEmptyTexts(EmptyListTexts texts);
    // Shown over the list while it has no rows to show: a finished scan that
    // found nothing, or a filter that matches none of the devices found.
    QWidget *emptyState() const { return m_emptyState; }
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QLabel *emptyHint() const { return m_emptyHint; }
    // The devices of the selected rows, in the list's order.
    DeviceList selectedDevices() const;

Q_SIGNALS:
    void scanRequested();
    void filterChanged(const QString &text);
    void infoRequested(const DevicePtr &device);
    void settingsRequested(const DevicePtr &device);
    // The rows selected changed: count of them now.
    void selectionCountChanged(qsizetype count);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DevicePtr selectedDevice() const;
    bool listKeyPressed(QKeyEvent *event);
    void selectFirstRow();
    void answer(const DeviceListState &state);
    void answerLater();
    void answerPending();
    void updateEmptyState();

    FilterField *m_filter = nullptr;
    QListView *m_list = nullptr;
    DeviceListModel *m_model = nullptr;
    DeviceTileDelegate *m_delegate = nullptr;
    QWidget *m_emptyState = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyHint = nullptr;
    EmptyListTexts m_emptyTexts;
    DeviceListState m_state;
    bool m_built = false;
    quint64 m_stateSerial = 0;
    bool m_answerPending = false;
    // The device list of the last state answered with a filter; holding it
    // also keeps its storage from being reused by a newer list.
    DeviceList m_answeredDevices;
};
