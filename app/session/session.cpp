/*
 * Builds the program's core objects and wires them to one shared key store, client and repository.
 * Members are initialised in the order the class declares them, whatever the list says, so the
 * folder, key store, client and repository must stay declared before what is built from them.
 */
#include "session.h"

#include "keyprotection.h"
#include "networkinterfaces.h"
#include "udpclient.h"

namespace {
std::shared_ptr<UdpClient> clientWith(std::shared_ptr<KeyStore> keys)
{
    raiseOpenFileLimit();
    auto client = std::make_shared<UdpClient>();
    client->setKeyStore(std::move(keys));
    return client;
}
} // namespace

// The parameters are moved from, so later members read m_folder and m_keyStore instead.
Session::Session(QString folder, std::shared_ptr<SecretVault> vault)
    : m_folder(std::move(folder)),
      m_keyStore(std::make_shared<KeyStore>(m_folder, std::move(vault))),
      m_client(clientWith(m_keyStore)),
      m_defaultKeys(loadDefaultKeys(m_folder)),
      m_changeLog(std::make_shared<ChangeLog>(m_folder)),
      m_repository(m_client, m_changeLog),
      m_searchAddresses(m_folder, m_client),
      m_deviceList(m_repository),
      m_aesKeyCheck(*m_keyStore),
      m_networkSettings(m_repository),
      m_specificSettings(m_repository),
      m_changeAesKey(m_repository),
      m_reboot(m_repository, RestartKind::restart),
      m_reset(m_repository, RestartKind::factoryReset),
      m_firmwareUpload(m_repository),
      m_restore(m_repository),
      m_batch(m_repository)
{
}

Session::~Session() = default;

QCoro::Task<> Session::openKeyStore()
{
    co_await m_keyStore->open();
}
