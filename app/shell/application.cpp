#include "application.h"

#include "approot.h"
#include "keyprotection.h"
#include "keystore.h"
#include "licenseregistry.h"
#include "session.h"
#include "theme.h"

#include <QLocale>

Application::Application()
{
    m_session = std::make_unique<Session>(KeyStore::defaultFolder(), platformSecretVault());
    m_session->keyStore().open(); // not awaited; it completes on the event loop
    // The change log names the program, not the file that holds it.
    m_session->changeLog().setProgram(QStringLiteral("kelvarion"));

    LicenseRegistry licenses = LicenseRegistry::shipped();
    licenses.add(routerIconCredit());

    m_root = std::make_unique<AppRoot>(*m_session, Theme::defaultColors(), std::move(licenses));
    m_root->chooseLanguage(QLocale::system().uiLanguages());
}

// The root and its window go first: their screens hold the session's
// controllers.
Application::~Application()
{
    m_root.reset();
}
