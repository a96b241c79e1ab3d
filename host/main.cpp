// kelvarion: the desktop application's executable. Everything the user sees
// lives in the application library; this only sets up the toolkit, opens
// the one window and runs the event loop.

#include "application.h"
#include "approot.h"
#include "appwindow.h"
#include "settingspages.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <exception>

#ifdef _WIN32
#include <windows.h>

#include <io.h>

#include <iostream>

// Started from a console, output goes to that console. Started otherwise,
// a console is opened only under a debugger; without one, output is lost.
static void attachConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent() || !AllocConsole())
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}
#endif

namespace {

// The window's place and size in logical pixels; Qt scales them by the
// monitor's DPI.
constexpr QPoint kWindowOrigin(10, 10);
constexpr QSize kWindowSize(1280, 720);

} // namespace

int main(int argc, char *argv[])
{
#ifdef _WIN32
    attachConsole();
#endif
    // High-DPI scaling is always on in Qt 6; fractional factors pass through.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvarion"));
    QApplication::setApplicationVersion(QStringLiteral(KELVARION_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kelvarion"));
    if (!QGuiApplication::primaryScreen())
        return 1;

    try {
        Application kelvarion;
        installSettingsPages(kelvarion.root());
        AppWindow &window = kelvarion.root().window();
        window.resize(kWindowSize);
        window.move(kWindowOrigin);
        window.show();
        return app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kelvarion: %s\n", e.what());
        return 1;
    }
}
