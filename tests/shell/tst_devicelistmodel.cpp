// The list's model against the lists the controller publishes: rows added
// anywhere arrive as inserted rows and a new order as a changed layout, so
// the view keeps its place and the selected device; only another set of
// rows resets. QAbstractItemModelTester checks every announcement.
#include "shelltest.h"

#include "devicelistmodel.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

// Gives a DeviceListModel one list, attaches signal spies, gives it a second list and compares the
// kind of change it announced, while a QListView shows whether the current row survived. Each data
// row supplies both lists as serials, the serial to select and the expected announcement. Both
// lists are filled from one pool, so a serial found in both stands for the same device object, and
// only the list around it is new.
class TestDeviceListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changesKeepTheSelection_data();
    void changesKeepTheSelection();

private:
    DevicePtr pooled(const QString &serial)
    {
        // operator[] adds a null pointer for an unknown serial, and the reference lets the
        // assignment below fill that very slot. With a copy the pool would stay null and every
        // call would make another device.
        DevicePtr &device = m_pool[serial];
        if (!device)
            device = makeDevice(u"Orvu-Tile"_s, serial);
        return device;
    }
    DeviceList list(const QStringList &serials)
    {
        DeviceList devices;
        for (const QString &serial : serials)
            devices.append(pooled(serial));
        return devices;
    }

    QHash<QString, DevicePtr> m_pool;
};

namespace {
// The upper bound is left out: numbered(0, 400, 2) runs from S-0 to S-398, which is 200 serials.
QStringList numbered(int from, int to, int step)
{
    QStringList serials;
    for (int i = from; i < to; i += step)
        serials << u"S-%1"_s.arg(i);
    return serials;
}
} // namespace

void TestDeviceListModel::changesKeepTheSelection_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("announced"); // inserted, layout, reset or nothing

    QTest::newRow("added at the end")
        << QStringList{u"A"_s, u"B"_s} << QStringList{u"A"_s, u"B"_s, u"C"_s} << u"B"_s
        << u"inserted"_s;
    // New rows land in three separate places: A before B, C and C2 between B and D, and E after D.
    // D moves from row 1 to row 4 and must stay current.
    QTest::newRow("added in between and around")
        << QStringList{u"B"_s, u"D"_s}
        << QStringList{u"A"_s, u"B"_s, u"C"_s, u"C2"_s, u"D"_s, u"E"_s} << u"D"_s << u"inserted"_s;
    QTest::newRow("into an empty list")
        << QStringList{} << QStringList{u"A"_s, u"B"_s} << QString() << u"inserted"_s;
    QTest::newRow("another order") << QStringList{u"A"_s, u"B"_s, u"C"_s}
                                   << QStringList{u"C"_s, u"A"_s, u"B"_s} << u"B"_s << u"layout"_s;
    QTest::newRow("the same rows")
        << QStringList{u"A"_s, u"B"_s} << QStringList{u"A"_s, u"B"_s} << u"A"_s << u"nothing"_s;
    QTest::newRow("fewer rows") << QStringList{u"A"_s, u"B"_s, u"C"_s}
                                << QStringList{u"A"_s, u"C"_s} << u"A"_s << u"reset"_s;
    QTest::newRow("one swapped for another")
        << QStringList{u"A"_s, u"B"_s} << QStringList{u"A"_s, u"C"_s} << u"A"_s << u"reset"_s;
    // The 200 even serials each get an odd one behind them, so the new rows fall into 200 separate
    // places. Although nothing was removed or reordered, a reset is expected here.
    QTest::newRow("new rows in too many places")
        << numbered(0, 400, 2) << numbered(0, 400, 1) << u"S-100"_s << u"reset"_s;
}

void TestDeviceListModel::changesKeepTheSelection()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, selected);
    QFETCH(QString, announced);

    DeviceListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QListView view;
    view.setModel(&model);
    model.setDevices(list(before));
    if (!selected.isEmpty())
        view.setCurrentIndex(model.index(int(before.indexOf(selected))));

    // The spies are attached only now, so what the first setDevices() announced is not counted.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Not the list it was made from: another storage with the same rows.
    model.setDevices(list(after));

    QCOMPARE(shownSerials(&view), after);
    const QString seen = !reset.isEmpty()      ? u"reset"_s
                         : !layout.isEmpty()   ? u"layout"_s
                         : !inserted.isEmpty() ? u"inserted"_s
                                               : u"nothing"_s;
    QCOMPARE(seen, announced);
    if (announced == u"inserted" && !selected.isEmpty())
        QCOMPARE(layout.size() + reset.size(), 0);
    // A reset makes the view drop its current index, so the selection is compared only for the
    // other announcements. In "another order" B moves from row 1 to row 2, and the current index
    // has to follow it.
    if (announced != u"reset" && !selected.isEmpty())
        QCOMPARE(view.currentIndex().data().toString(), selected);
}

QTEST_MAIN(TestDeviceListModel)
#include "tst_devicelistmodel.moc"
