#include "application.h"

#include "approot.h"
#include "devicerepository.h"
#include "keyprotection.h"
#include "keystore.h"
#include "licenseregistry.h"
#include "networkinterfaces.h"
#include "theme.h"
#include "udpclient.h"

#include <QLocale>

Application::Application()
{
    raiseOpenFileLimit();

    const QString folder = KeyStore::defaultFolder();
    m_keyStore = std::make_shared<KeyStore>(folder, platformSecretVault());
    m_keyStore->open(); // not awaited; it completes on the event loop

    LicenseRegistry licenses = LicenseRegistry::shipped();
    licenses.add(routerIconCredit());

    m_client = std::make_shared<UdpClient>();
    m_client->setKeyStore(m_keyStore);
    m_repository = std::make_unique<DeviceRepository>(m_client);
    m_root = std::make_unique<AppRoot>(*m_repository, Theme::defaultColors(), std::move(licenses),
                                       m_keyStore, loadDefaultKeys(folder));
    m_root->chooseLanguage(QLocale::system().uiLanguages());
}

Application::~Application() = default;
