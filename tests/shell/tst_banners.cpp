// Result banners: the composed texts in both languages, the queue, the live
// firmware banner and which controller states make a banner.
#include "shelltest.h"

#include "appwindow.h"
#include "bannerqueue.h"
#include "devicelistexport.h"
#include "messagecatalogue.h"
#include "operationfeedback.h"
#include "progressdialog.h"
#include "resultmessages.h"
#include "firmwareupload.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

// Checks which sentence a result turns into and what the window's banner queue then does with it.
// init() builds a window, a progress dialog and an OperationFeedback on top of both; the tests
// then push hand-made states into the feedback, or finished messages straight into the queue. What
// came of it is read back through visibleText() for the banner in view, or through queued() for
// the open ones, newest first. The table tests call the composing functions directly and compare
// with literal sentences, so a new wording in the catalogue has to be repeated here.
class TestBanners : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Qt Test does not run a slot ending in _data as a test. It calls it first to fill the table
    // and then runs the slot of the same name once per row, so the two names must change together.
    void composedTexts_data();
    void composedTexts();
    void firmwareTexts_data();
    void firmwareTexts();
    void newestOutcomeShownAtOnce();
    void successesCloseByThemselvesFailuresStay();
    void bannersStayWithTheirDevice();
    void firmwareBannersFollowTheUpload();
    void percentFollowsTheFill_data();
    void percentFollowsTheFill();
    void outcomesThatMakeBanners();
    void failedNetworkUpdateReadsTheConfigurationAgain();
    void failedReadsSayWhy_data();
    void failedReadsSayWhy();
    void cutShortScanSaidOncePerScan();
    void restartAndResetCloseTheProgressDialog();
    void deviceTextIsShownAsPlainText();

private:
    QString visibleText() const;

    // The same catalogue feeds the feedback and the expected values, which lets a test compare a
    // banner with what resultBanner() or firmwareDoneContent() makes of it.
    MessageCatalogue m_catalogue;
    AppWindow *m_window = nullptr;
    ProgressDialog *m_progress = nullptr;
    OperationFeedback *m_feedback = nullptr;
    DevicePtr m_device;
};

// Qt Test calls this before every test function and again before every row of a table, so no
// banner or lifetime setting of one case reaches the next.
void TestBanners::init()
{
    // Loaded before the feedback is built and before any text is composed. The table tests load
    // their row's language over it, and the next init() brings English back.
    m_catalogue.load(u"en"_s);
    m_window = new AppWindow;
    m_window->resize(900, 600);
    m_window->show();
    // The tests look at visibility, heights and animations, which mean something only once the
    // window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_progress = new ProgressDialog;
    m_feedback = new OperationFeedback(m_catalogue, *m_window->banners(), *m_progress);
    m_device = makeDevice(u"Orvu-Tile"_s, u"0001"_s);
}

void TestBanners::cleanup()
{
    // The feedback was built on the dialog and the window's queue, so it goes first, while both
    // still exist.
    delete m_feedback;
    delete m_progress;
    delete m_window;
}

// Gives the text of the banner in view, or an empty string when there is none. The label is found
// by its object name and used unchecked, so a banner has to contain a QLabel called bannerText.
QString TestBanners::visibleText() const
{
    QWidget *banner = m_window->banners()->visibleBanner();
    return banner ? banner->findChild<QLabel *>(u"bannerText"_s)->text() : QString();
}

void TestBanners::composedTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<BannerIcon>("icon");
    QTest::addColumn<QString>("text");

    const auto ok = BannerIcon::success;
    const auto warn = BannerIcon::warning;
    QTest::newRow("en key changed") << u"en"_s << Outcome::keyChangeSucceeded << ok
                                    << u"Orvu-Tile 0001: Security key was successfully updated."_s;
    QTest::newRow("en key change failed")
        << u"en"_s << Outcome::keyChangeFailed << warn
        << u"Orvu-Tile 0001: Security key could not be updated."_s;
    // The one row here whose sentence begins with a success yet carries the warning icon: the
    // device took the new key, but the key store did not, and the user has to learn of the second
    // part.
    QTest::newRow("en key changed, not stored")
        << u"en"_s << Outcome::keyChangeNotStored << warn
        << u"Orvu-Tile 0001: Security key was successfully updated. The key store could not take "
           "the new key; the device's key is no longer stored."_s;
    QTest::newRow("en specific updated")
        << u"en"_s << Outcome::specificUpdateSucceeded << ok
        << u"Orvu-Tile 0001: Device specific settings were successfully updated."_s;
    QTest::newRow("en specific update failed")
        << u"en"_s << Outcome::specificUpdateFailed << warn
        << u"Orvu-Tile 0001: Device specific settings could not be updated."_s;
    QTest::newRow("en specific read failed")
        << u"en"_s << Outcome::specificReadFailed << warn
        << u"Orvu-Tile 0001: Device specific settings could not be read."_s;
    QTest::newRow("en network updated")
        << u"en"_s << Outcome::networkUpdateSucceeded << ok
        << u"Orvu-Tile 0001: Network settings were successfully updated."_s;
    QTest::newRow("en network update failed")
        << u"en"_s << Outcome::networkUpdateFailed << warn
        << u"Orvu-Tile 0001: Network settings could not be updated."_s;
    // Reset and restart are about the device itself, so its name is the subject of the sentence.
    // The settings texts put the name in front with a colon instead.
    QTest::newRow("en reset") << u"en"_s << Outcome::resetSucceeded << ok
                              << u"Orvu-Tile 0001 was reset successfully."_s;
    QTest::newRow("en reset failed")
        << u"en"_s << Outcome::resetFailed << warn << u"Orvu-Tile 0001 could not be reset."_s;
    QTest::newRow("en restarted") << u"en"_s << Outcome::rebootSucceeded << ok
                                  << u"Orvu-Tile 0001 was restarted successfully."_s;
    QTest::newRow("en restart failed")
        << u"en"_s << Outcome::rebootFailed << warn << u"Orvu-Tile 0001 could not be restarted."_s;

    // One plural failure text serves every setting, a singular one too.
    QTest::newRow("de key change failed")
        << u"de"_s << Outcome::keyChangeFailed << warn
        << u"Orvu-Tile 0001: Sicherheitsschlüssel konnten nicht aktualisiert werden."_s;
    // Unlike the shared failure text, the success texts agree in number with their setting:
    // "wurde" for the key here, "wurden" for the network settings below.
    QTest::newRow("de key changed")
        << u"de"_s << Outcome::keyChangeSucceeded << ok
        << u"Orvu-Tile 0001: Sicherheitsschlüssel wurde erfolgreich aktualisiert."_s;
    QTest::newRow("de key changed, not stored")
        << u"de"_s << Outcome::keyChangeNotStored << warn
        << u"Orvu-Tile 0001: Sicherheitsschlüssel wurde erfolgreich aktualisiert. Der "
           "Schlüsselspeicher konnte den neuen Schlüssel nicht aufnehmen; der Schlüssel des "
           "Geräts ist nicht mehr gespeichert."_s;
    QTest::newRow("de specific read failed")
        << u"de"_s << Outcome::specificReadFailed << warn
        << u"Orvu-Tile 0001: Gerätespezifische Einstellungen konnten nicht ausgelesen werden."_s;
    QTest::newRow("de network updated")
        << u"de"_s << Outcome::networkUpdateSucceeded << ok
        << u"Orvu-Tile 0001: Netzwerkeinstellungen wurden erfolgreich aktualisiert."_s;
    QTest::newRow("de reset failed") << u"de"_s << Outcome::resetFailed << warn
                                     << u"Orvu-Tile 0001 konnte nicht zurückgesetzt werden."_s;
    QTest::newRow("de restarted") << u"de"_s << Outcome::rebootSucceeded << ok
                                  << u"Orvu-Tile 0001 wurde erfolgreich neu gestartet."_s;
}

void TestBanners::composedTexts()
{
    QFETCH(QString, language);
    QFETCH(Outcome, outcome);
    QFETCH(BannerIcon, icon);
    QFETCH(QString, text);

    // Replaces the English that init() loaded. It has to come before resultBanner(), which takes
    // its words from the catalogue it is given.
    m_catalogue.load(language);
    const BannerMessage message = resultBanner(outcome, *m_device, m_catalogue);
    QCOMPARE(message.text, text);
    QCOMPARE(message.icon, icon);
    // The button text follows the language alone, not the outcome. Rows are either "en" or "de",
    // so everything that is not German is expected in English.
    QCOMPARE(message.dismissText, language == u"de" ? u"AUSBLENDEN"_s : u"DISMISS"_s);
}

void TestBanners::firmwareTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<FirmwareUploadState>("state");
    QTest::addColumn<QString>("text");

    // A device of its own, because Qt Test fills the table before it calls init(): m_device has
    // not been made for this test yet.
    const DevicePtr device = makeDevice(u"Orvu-Tile"_s, u"0001"_s);
    device->version = u"2.1.0"_s;
    FirmwareUploadState done;
    done.kind = FirmwareUploadStateKind::done;
    done.device = device;
    // deviceBack has three values: true for a device that answered after its restart, false for
    // one that did not, and nullopt while that is still open. The copies below differ from this
    // state in that field only, so each row shows what the field alone changes.
    done.deviceBack = true;
    FirmwareUploadState notBack = done;
    notBack.deviceBack = false;
    FirmwareUploadState restarting = done;
    restarting.deviceBack = std::nullopt;
    FirmwareUploadState failed;
    failed.kind = FirmwareUploadStateKind::failed;
    failed.device = device;
    failed.lastProgress = blockProgress(16, 340);
    // Blocks count from 0 here and from 1 in the text: block 16 of 340 is expected to read "17 of
    // 340".
    failed.block = 16;
    failed.blockCount = 340;
    // Same block and same progress as the failure, so the two rows differ only in the reason: no
    // fitting answer for block 17, or a stop before it was sent.
    FirmwareUploadState stopped = failed;
    stopped.kind = FirmwareUploadStateKind::stopped;

    // Never "reload the device list": the window reads the device itself.
    QTest::newRow("done, back with its version")
        << u"en"_s << done
        << u"Orvu-Tile 0001: Firmware successfully uploaded\nIt now runs version 2.1.0."_s;
    QTest::newRow("done, German") << u"de"_s << done
                                  << u"Orvu-Tile 0001: Firmware erfolgreich hochgeladen\n"
                                     "Es läuft jetzt mit Version 2.1.0."_s;
    QTest::newRow("done, restarting")
        << u"en"_s << restarting
        << u"Orvu-Tile 0001: Firmware successfully uploaded\nWaiting for the device to restart"_s;
    QTest::newRow("done, not back")
        << u"en"_s << notBack
        << u"Orvu-Tile 0001: Firmware successfully uploaded\n"
           "The device has not answered since its restart; F5 scans again."_s;
    QTest::newRow("failed at a block")
        << u"en"_s << failed
        << u"Orvu-Tile 0001: Error uploading firmware\n"
           "block 17 of 340 got no answer, or an answer for another block"_s;
    QTest::newRow("stopped, German")
        << u"de"_s << stopped
        << u"Orvu-Tile 0001: Fehler beim Hochladen der Firmware\nvor Block 17 von 340 angehalten"_s;
}

void TestBanners::firmwareTexts()
{
    QFETCH(QString, language);
    QFETCH(FirmwareUploadState, state);
    QFETCH(QString, text);
    m_catalogue.load(language);
    // Finished and unfinished uploads are composed by different functions. A finished one needs
    // only the device and whether it came back; a failed or stopped one needs the whole state for
    // its block numbers.
    const FirmwareBannerContent content =
        state.kind == FirmwareUploadStateKind::done
            ? firmwareDoneContent(*state.device, state.deviceBack, m_catalogue)
            : firmwareFailedContent(state, m_catalogue);
    QCOMPARE(content.text, text);
    // Checked on every row, in the row's own language: whatever the catalogue calls refreshing the
    // device list must not turn up in a firmware text.
    QVERIFY(!content.text.contains(m_catalogue.refreshDevices()));
}

void TestBanners::newestOutcomeShownAtOnce()
{
    BannerQueue *queue = m_window->banners();
    QVERIFY(!queue->visibleBanner());
    // An empty queue takes no room in the window. The height is compared again below, once a
    // banner is open.
    QCOMPARE(queue->height(), 0);

    // Three exports that worked, then one that did not: the failure is the
    // one in view, without dismissing anything.
    for (const QString &file : {u"/tmp/a.csv"_s, u"/tmp/b.csv"_s, u"/tmp/c.csv"_s})
        queue->enqueue(exportBanner(file, std::nullopt, m_catalogue));
    // The path as the user's system writes it.
    const QString newestSaved =
        u"Device list saved as "_s + QDir::toNativeSeparators(u"/tmp/c.csv"_s);
    // Compared without waiting: the newest message has to be in view as soon as enqueue() returns,
    // with no trip through the event loop.
    QCOMPARE(visibleText(), newestSaved);
    queue->enqueue(resultBanner(Outcome::resetFailed, *m_device, m_catalogue));
    QCOMPARE(visibleText(), u"Orvu-Tile 0001 could not be reset."_s);
    // The height is read only after the animation has ended, so that it is not measured halfway
    // through opening and the click below meets a banner at rest.
    QTRY_VERIFY(!queue->isAnimating());
    QVERIFY(queue->height() > 0);

    // Dismissed, the failure makes way for the newest banner still open.
    QTest::mouseClick(queue->visibleBanner()->findChild<QPushButton *>(u"dismissButton"_s),
                      Qt::LeftButton);
    QTRY_COMPARE(visibleText(), newestSaved);
    // Four were queued and one dismissed. Dismissing must remove only the banner in view and leave
    // the three exports open behind it.
    QCOMPARE(queue->queued().size(), 3);
}

void TestBanners::successesCloseByThemselvesFailuresStay()
{
    BannerQueue *queue = m_window->banners();
    // Short, so the test need not sit through the real few seconds.
    queue->setSuccessLifetime(std::chrono::milliseconds(300));
    // The failure goes in first so that the success covers it. In the other order, a failure in
    // view would not show whether the older one returns.
    queue->enqueue(resultBanner(Outcome::rebootFailed, *m_device, m_catalogue));
    queue->enqueue(resultBanner(Outcome::networkUpdateSucceeded, *m_device, m_catalogue));
    QCOMPARE(visibleText(), u"Orvu-Tile 0001: Network settings were successfully updated."_s);

    // The success goes by itself; the older failure comes back and stays.
    QTRY_COMPARE(queue->queued().size(), 1);
    QTRY_COMPARE(visibleText(), u"Orvu-Tile 0001 could not be restarted."_s);
    QTRY_VERIFY(!queue->isAnimating());
    // A second success over the same failure: the failure must survive being covered more than
    // once, and the lifetime must apply to later banners as well. Right after enqueue() two are
    // queued, so the wait for one really waits for the expiry.
    queue->enqueue(resultBanner(Outcome::keyChangeSucceeded, *m_device, m_catalogue));
    QTRY_COMPARE(queue->queued().size(), 1);
    QTRY_COMPARE(visibleText(), u"Orvu-Tile 0001 could not be restarted."_s);
    QCOMPARE(queue->shownMessage()->icon, BannerIcon::warning);

    QTest::mouseClick(queue->visibleBanner()->findChild<QPushButton *>(u"dismissButton"_s),
                      Qt::LeftButton);
    // Only a click removes the failure. After it the queue has to be back where it started, with
    // no banner, no height and nothing queued.
    QTRY_VERIFY(!queue->visibleBanner());
    QTRY_COMPARE(queue->height(), 0);
    QVERIFY(queue->queued().isEmpty());
}

void TestBanners::bannersStayWithTheirDevice()
{
    BannerQueue *queue = m_window->banners();
    const DevicePtr other = makeDevice(u"Orvu-Hub3"_s, u"0002"_s);
    // Each takes the keyboard in a field, as the real pages do.
    const auto page = [](const QString &device) {
        auto *page = new QWidget;
        // The property ties a page to one device's serial number, and the queue's choice of banner
        // is tested against it. The home page gets none and therefore stands for the device list,
        // where banners of different devices show.
        if (!device.isEmpty())
            page->setProperty(kPageDeviceProperty, device);
        new QLineEdit(page);
        return page;
    };
    const auto devicePage = [&page](const DevicePtr &device) { return page(device->serialNumber); };
    // The home page comes first, so that Escape on a device page has something to return to.
    // pageCount() is 1 when only it is left.
    m_window->setHomePage(page(QString()));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    // On the first device's page its failure shows.
    m_window->pushPage(devicePage(m_device));
    queue->enqueue(resultBanner(Outcome::specificUpdateFailed, *m_device, m_catalogue));
    QCOMPARE(visibleText(), u"Orvu-Tile 0001: Device specific settings could not be updated."_s);

    // It does not follow the user to another device's page, where that
    // device's own outcome shows instead.
    QTest::keyClick(m_window->focusWidget(), Qt::Key_Escape);
    QCOMPARE(m_window->pageCount(), 1);
    m_window->pushPage(devicePage(other));
    // The first device's failure is still queued here, only not shown. That is why visibleBanner()
    // is null although nothing was dismissed.
    QTRY_VERIFY(!queue->visibleBanner());
    queue->enqueue(resultBanner(Outcome::rebootFailed, *other, m_catalogue));
    QTRY_COMPARE(visibleText(), u"Orvu-Hub3 0002 could not be restarted."_s);
    QCOMPARE(queue->shownMessage()->device, u"0002"_s);

    // The device list shows every device's banners, the newest first; the
    // first device's failure waits there, and on its own page.
    QTest::keyClick(m_window->focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE(visibleText(), u"Orvu-Hub3 0002 could not be restarted."_s);
    // Dismissing the second device's banner on the list uncovers the first device's failure, which
    // had been waiting since its page was left. Opening that page again must keep it in view.
    queue->dismiss();
    QTRY_COMPARE(visibleText(), u"Orvu-Tile 0001: Device specific settings could not be updated."_s);
    m_window->pushPage(devicePage(m_device));
    QTRY_COMPARE(visibleText(), u"Orvu-Tile 0001: Device specific settings could not be updated."_s);
}

void TestBanners::firmwareBannersFollowTheUpload()
{
    // The dialog is put up first so that the started state has something to close: from then on
    // the banner shows the progress instead.
    m_progress->show(m_window, m_catalogue.pleaseWait());
    FirmwareUploadState state;
    state.kind = FirmwareUploadStateKind::started;
    state.device = m_device;
    m_feedback->showFirmwareUploadState(state);
    QVERIFY(!m_progress->isShowing());

    BannerQueue *queue = m_window->banners();
    // The view and the button are kept for the whole test. They belong to the first upload's
    // banner, so the checks after the second upload also cover a banner that is no longer the one
    // in view.
    auto *view = queue->visibleBanner()->findChild<FirmwareProgressView *>();
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->percent(), 0);
    // The button only hides the banner: the upload goes on.
    auto *button = queue->visibleBanner()->findChild<QPushButton *>(u"dismissButton"_s);
    QVERIFY(button);
    QCOMPARE(button->text(), u"HIDE"_s);

    // The stage is named with the device, the bootloader wait included.
    state.kind = FirmwareUploadStateKind::progress;
    // Progress holds either a named stage, as here, or a share reached by blocks, as below. Both
    // fields are set together, since lastProgress is what a failed state still carries when it is
    // composed.
    state.progress = state.lastProgress = FirmwareProgress::bootloaderRequested;
    m_feedback->showFirmwareUploadState(state);
    QCOMPARE(view->stage(), u"Orvu-Tile 0001 · Waiting for the bootloader"_s);
    state.progress = state.lastProgress = blockProgress(16, 340);
    state.block = 16;
    state.blockCount = 340;
    m_feedback->showFirmwareUploadState(state);
    // The expected percentage comes from blockProgress() itself, so this checks that the value
    // arrives unchanged, not how it is worked out. Block 16 reads as 17 in the stage, because the
    // text counts from 1.
    QCOMPARE(view->percent(), blockProgress(16, 340));
    QCOMPARE(view->stage(), u"Orvu-Tile 0001 · Writing block 17 of 340"_s);

    // A second upload queues a second banner that shows the same live state.
    state.kind = FirmwareUploadStateKind::started;
    m_feedback->showFirmwareUploadState(state);
    QCOMPARE(queue->queued().size(), 2);

    state.kind = FirmwareUploadStateKind::done;
    m_feedback->showFirmwareUploadState(state);
    // isHidden() rather than isVisible(): a child of a banner out of view is not visible in any
    // case, whereas isHidden() tells that the progress view itself was put away.
    QVERIFY(view->isHidden());
    QCOMPARE(button->text(), u"DISMISS"_s);
    // deviceBack has not been set on this state, so the expected text is the one that waits for
    // the restart.
    const QString done = firmwareDoneContent(*m_device, std::nullopt, m_catalogue).text;
    QCOMPARE(visibleText(), done);

    // Back after its restart, as itself: the banner says its version and
    // the screens showing it are told.
    QSignalSpy changed(m_feedback, &OperationFeedback::deviceChanged);
    m_device->version = u"2.1.0"_s;
    state.deviceBack = true;
    // The kind is still done and only deviceBack and the version are new. The banner already open
    // has to change its text, without another one being queued.
    m_feedback->showFirmwareUploadState(state);
    QCOMPARE(changed.size(), 1);
    QVERIFY(visibleText().endsWith(u"It now runs version 2.1.0."_s));
    queue->dismiss();
    // The newer banner goes and the older one comes into view. It must say the new version too,
    // which shows that the update reached both and not just the one in front.
    QTRY_COMPARE(queue->queued().size(), 1);
    QVERIFY(visibleText().endsWith(u"It now runs version 2.1.0."_s));
}

void TestBanners::percentFollowsTheFill_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<qreal>("centre");

    // A 1000 wide view, a 40 wide number.
    QTest::newRow("0: far left") << 0 << 20.0;
    QTest::newRow("50: middle") << 50 << 500.0;
    QTest::newRow("25") << 25 << 240.0;
    QTest::newRow("100: far right") << 100 << 980.0;
}

void TestBanners::percentFollowsTheFill()
{
    QFETCH(int, percent);
    QFETCH(qreal, centre);
    // The position is a pure calculation from percentage, view width and label width, so it is
    // tested without building a view.
    QCOMPARE(FirmwareProgressView::labelCentre(percent, 1000, 40), centre);
}

void TestBanners::outcomesThatMakeBanners()
{
    QSignalSpy configuration(m_feedback, &OperationFeedback::configurationRequested);
    // States that report no result: an update still pending, input refused before sending, a key
    // change without a status, and an ordinary finished list. None may leave a banner.
    m_feedback->showNetworkSettingsState({{}, m_device, NetworkSettingsStatus::updatePending});
    m_feedback->showNetworkSettingsState({{}, m_device, NetworkSettingsStatus::validationFailed});
    m_feedback->showSpecificSettingsState({m_device, SpecificSettingsStatus::updatePending});
    m_feedback->showChangeAesKeyState({m_device, std::nullopt});
    m_feedback->showDeviceListState(
        listState({m_device}, {m_device}, {}, DeviceListStatus::upToDate));
    QVERIFY(m_window->banners()->queued().isEmpty());

    m_feedback->showNetworkSettingsState({{}, m_device, NetworkSettingsStatus::updateSuccessful});
    m_feedback->showChangeAesKeyState({m_device, ChangeAesKeyStatus::updateFailed});
    m_feedback->showChangeAesKeyState({m_device, ChangeAesKeyStatus::updateSuccessfulNotStored});
    DeviceListState readFailed = listState({m_device}, {m_device}, {}, DeviceListStatus::upToDate);
    // A list state can carry news about a single device: the kind says which read failed, and
    // valuesDevice says whose it was. The list itself stays up to date.
    readFailed.kind = DeviceListStateKind::SpecificValuesFailed;
    readFailed.valuesDevice = m_device;
    m_feedback->showDeviceListState(readFailed);
    m_feedback->showSpecificSettingsState({m_device, SpecificSettingsStatus::updateSuccessful});

    QStringList texts;
    for (const BannerMessage &message : m_window->banners()->queued())
        texts << message.text;
    // Newest first.
    QCOMPARE(texts, (QStringList{
                        u"Orvu-Tile 0001: Device specific settings were successfully updated."_s,
                        u"Orvu-Tile 0001: Device specific settings could not be read."_s,
                        u"Orvu-Tile 0001: Security key was successfully updated. The key store "
                        "could not take the new key; the device's key is no longer stored."_s,
                        u"Orvu-Tile 0001: Security key could not be updated."_s,
                        u"Orvu-Tile 0001: Network settings were successfully updated."_s,
                    }));
    // The spy has watched the whole test, so this covers the silent states as well as the outcomes
    // above, the failed read among them.
    QVERIFY2(configuration.isEmpty(), "only a failed network update reads the configuration");
}

void TestBanners::failedNetworkUpdateReadsTheConfigurationAgain()
{
    // After a failed update it is not known here what the device now holds, so the feedback must
    // ask for its configuration exactly once and name the device in the signal.
    QSignalSpy configuration(m_feedback, &OperationFeedback::configurationRequested);
    m_feedback->showNetworkSettingsState({{}, m_device, NetworkSettingsStatus::updateFailed});
    QCOMPARE(configuration.size(), 1);
    QCOMPARE(configuration.first().first().value<DevicePtr>(), m_device);
    QCOMPARE(m_window->banners()->queued().first().icon, BannerIcon::warning);
}

void TestBanners::failedReadsSayWhy_data()
{
    QTest::addColumn<DeviceListStateKind>("kind");
    QTest::addColumn<DeviceRead>("read");
    QTest::addColumn<Outcome>("outcome");
    using Kind = DeviceListStateKind;
    // A plain failure names what could not be read, so its outcome depends on the kind. A missing
    // key leads to readNeedsKey for either kind, since the remedy is the same.
    QTest::newRow("configuration: no answer") << Kind::ConfigurationFailed << DeviceRead::failed
                                              << Outcome::networkReadFailed;
    QTest::newRow("configuration: no key") << Kind::ConfigurationFailed << DeviceRead::keyNeeded
                                           << Outcome::readNeedsKey;
    QTest::newRow("configuration: wrong key") << Kind::ConfigurationFailed << DeviceRead::keyRefused
                                              << Outcome::keyIgnored;
    QTest::newRow("parameters: no answer") << Kind::SpecificValuesFailed << DeviceRead::failed
                                           << Outcome::specificReadFailed;
    QTest::newRow("parameters: no key") << Kind::SpecificValuesFailed << DeviceRead::keyNeeded
                                        << Outcome::readNeedsKey;
}

void TestBanners::failedReadsSayWhy()
{
    QFETCH(DeviceListStateKind, kind);
    QFETCH(DeviceRead, read);
    QFETCH(Outcome, outcome);
    DeviceListState failed = listState({m_device}, {m_device}, {}, DeviceListStatus::upToDate);
    failed.kind = kind;
    failed.read = read;
    failed.valuesDevice = m_device;
    m_feedback->showDeviceListState(failed);
    // The whole queue is compared, not just its first entry, so a second banner for the same
    // failed read would fail the test too.
    QCOMPARE(m_window->banners()->queued(),
             QList<BannerMessage>{resultBanner(outcome, *m_device, m_catalogue)});
    QCOMPARE(m_window->banners()->queued().first().icon, BannerIcon::warning);
}

// A list published again (a filter typed, a row sorted) is the same scan:
// one banner for it, and one more only for the next scan cut short.
void TestBanners::cutShortScanSaidOncePerScan()
{
    DeviceListState scan = listState({m_device}, {m_device}, {}, DeviceListStatus::upToDate);
    scan.cutShort = true;
    m_feedback->showDeviceListState(scan);
    m_feedback->showDeviceListState(scan);
    QCOMPARE(m_window->banners()->queued().size(), 1);
    QCOMPARE(m_window->banners()->queued().first().text, m_catalogue.scanCutShort());

    // The loading state marks the start of another scan. Without it in between, the same cut short
    // state shown again would count as a repeat and add nothing.
    DeviceListState next = listState({m_device}, {m_device}, {}, DeviceListStatus::loading);
    m_feedback->showDeviceListState(next);
    m_feedback->showDeviceListState(scan);
    QCOMPARE(m_window->banners()->queued().size(), 2);
}

void TestBanners::restartAndResetCloseTheProgressDialog()
{
    // A device page's first draw selects the device: status initial closes
    // the progress dialog and shows nothing.
    m_progress->show(m_window, m_catalogue.pleaseWait());
    m_feedback->showRestartState(RestartKind::factoryReset, {m_device, RestartStatus::initial});
    QVERIFY(!m_progress->isShowing());

    m_progress->show(m_window, m_catalogue.pleaseWait());
    m_feedback->showRestartState(RestartKind::restart, {m_device, RestartStatus::failed});
    QVERIFY(!m_progress->isShowing());
    // One banner in total, and it is the failed restart's. This also proves that the initial
    // status above queued nothing.
    QCOMPARE(m_window->banners()->queued().size(), 1);
    QCOMPARE(visibleText(), u"Orvu-Tile 0001 could not be restarted."_s);

    // Settings outcomes leave the progress dialog to its own timer.
    m_progress->show(m_window, m_catalogue.pleaseWait());
    m_feedback->showSpecificSettingsState({m_device, SpecificSettingsStatus::updateFailed});
    QVERIFY(m_progress->isShowing());
}

void TestBanners::deviceTextIsShownAsPlainText()
{
    // Type and serial number are what the device sent, markup included.
    const DevicePtr hostile = makeDevice(u"<b>Hub</b>"_s, u"<img src=x>"_s);
    m_window->banners()->enqueue(resultBanner(Outcome::rebootSucceeded, *hostile, m_catalogue));
    QWidget *banner = m_window->banners()->visibleBanner();
    QVERIFY(banner);
    auto *text = banner->findChild<QLabel *>(u"bannerText"_s);
    // With Qt's automatic text format a label would render such a string as rich text. Comparing
    // the text alone would not notice, because text() returns the markup unchanged either way, so
    // the format is checked as well.
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QCOMPARE(text->text(), u"<b>Hub</b> <img src=x> was restarted successfully."_s);
}

QTEST_MAIN(TestBanners)
#include "tst_banners.moc"
