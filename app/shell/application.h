#pragma once

#include <memory>

class AppRoot;
class Session;

// The application's start-up, in order: the session's key store starts
// opening in the background (a scan that starts before it is open finds no
// stored keys), the icon credit joins the licences, then comes the root with
// the theme's three colours over the session. Needs a QApplication.
class Application
{
public:
    Application();
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    AppRoot &root() { return *m_root; }
    Session &session() { return *m_session; }

private:
    std::unique_ptr<Session> m_session;
    std::unique_ptr<AppRoot> m_root;
};
