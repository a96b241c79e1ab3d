#pragma once

#include <memory>

class AppRoot;
class DeviceRepository;
class KeyStore;
class UdpClient;

// The application's start-up, in order: the key store starts opening in the
// background (a scan that starts before it is open finds no stored keys),
// the icon credit joins the licences, then come the one client, the one
// repository that holds it, and the root with the theme's three colours.
// Needs a QApplication.
class Application
{
public:
    Application();
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    AppRoot &root() { return *m_root; }

private:
    std::shared_ptr<KeyStore> m_keyStore;
    std::shared_ptr<UdpClient> m_client;
    std::unique_ptr<DeviceRepository> m_repository;
    std::unique_ptr<AppRoot> m_root;
};
