// The toolkit's own texts (Qt's dialogs and the few stand-ins the window
// adds) follow the interface language.
#include "toolkittexts.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestToolkitTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followTheLanguage();
};

void TestToolkitTexts::followTheLanguage()
{
    ToolkitTexts texts;
    texts.install(Language::german);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Close"), u"Schließen"_s);
    QCOMPARE(QCoreApplication::translate("AboutBox", "VIEW LICENSES"), u"LIZENZEN ANZEIGEN"_s);
    texts.install(Language::english);
    QCOMPARE(QCoreApplication::translate("AboutBox", "VIEW LICENSES"), u"VIEW LICENSES"_s);
}

QTEST_MAIN(TestToolkitTexts)
#include "tst_toolkittexts.moc"
