#pragma once

// Helpers of the device page tests. The pages are hosted in a real window,
// so dialogs lie over it as in the application; nothing is connected to a
// controller that would send anything.

#include "appwindow.h"
#include "devicepage.h"
#include "messagecatalogue.h"
#include "overlaydialog.h"
#include "progressdialog.h"
#include "theme.h"
#include "udpdevice.h"

#include <QApplication>
#include <QHash>
#include <QClipboard>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>

#include <memory>

// Stands in for the key gate: answers what it is told, at once or when
// released, and counts the devices it was asked about.
class FakeKeyGate : public QObject
{
    Q_OBJECT

public:
    bool answer = true;
    bool holds = false; // answers only on release()
    QList<DevicePtr> asked;

    SecurityKeyGate gate()
    {
        return [this](DevicePtr device) -> QCoro::Task<bool> {
            asked << device;
            if (holds)
                co_await qCoro(this, &FakeKeyGate::released);
            co_return answer;
        };
    }

    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};

struct PageFixture
{
    MessageCatalogue catalogue;
    ProgressDialog progress;
    FakeKeyGate keys;
    AppWindow window;
    // Planned address -> the listed devices that use it already.
    QHash<quint32, QStringList> addressesInUse;

    PageFixture()
    {
        catalogue.load(QStringLiteral("en"));
        window.resize(800, 900);
        window.show();
        // Active, so that window shortcuts (Escape goes back) answer keys.
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the test window did not become active");
    }

    PageContext context()
    {
        return {catalogue, Theme::defaultColors(), progress, keys.gate(),
                [this](const UdpDevice &, Ipv4Address planned) {
                    return addressesInUse.value(planned.value);
                }};
    }

    // Shows the page over a home page, as the application pushes it.
    template <typename Page> Page *show(Page *page)
    {
        if (window.pageCount() == 0)
            window.setHomePage(new QWidget);
        window.pushPage(page);
        QCoreApplication::processEvents();
        return page;
    }

    QList<OverlayDialog *> openDialogs() const
    {
        QList<OverlayDialog *> open;
        const auto dialogs = window.findChildren<OverlayDialog *>(Qt::FindDirectChildrenOnly);
        for (auto *dialog : dialogs) {
            if (dialog->isOpen())
                open << dialog;
        }
        return open;
    }
};

inline DevicePtr pageDevice(const QString &type, int protocolVersion = 4)
{
    auto device = std::make_shared<UdpDevice>();
    device->deviceType = type;
    device->serialNumber = QStringLiteral("SN-0001");
    device->version = QStringLiteral("1.2.3");
    device->protocolVersion = protocolVersion;
    device->identifyFrom = *Ipv4Address::fromString(u"198.18.0.10");
    return device;
}

// Types each character as one keystroke carrying its text, which also
// works for characters beyond ASCII (QTest::keyClicks takes ASCII only).
inline void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A click on the box itself: a check box row is wider than its label.
inline void clickCheckBox(QWidget *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

inline QPushButton *dialogButton(OverlayDialog *dialog, const char *objectName)
{
    return dialog->findChild<QPushButton *>(QString::fromLatin1(objectName));
}

// Whether a wrapped label would break `text` inside `part` at some width:
// every width from a few characters to a wide card is laid out.
inline bool breaksInside(const QString &text, const QFont &font, const QString &part)
{
    QList<qsizetype> starts;
    for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1))
        starts << at;
    for (int width = 40; width <= 800; width += 3) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            for (const qsizetype start : starts) {
                if (line.textStart() > start && line.textStart() < start + part.size())
                    return true;
            }
        }
        layout.endLayout();
    }
    return false;
}
