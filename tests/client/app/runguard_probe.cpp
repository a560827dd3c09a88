// Starts as the program does: the guard first, then either a wake-up of the running instance or
// the application with the signal reader. Prints what reaches the hook.
#include "app/runguard.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {
void say(const char* text)
{
    std::fprintf(stdout, "%s\n", text);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    Qarnet::RunGuard guard;
    if (guard.otherQARNProcessIsRunning()) {
        guard.sendSignalToOtherInstance();
        say("probe: second instance");
        return 0;
    }

    QCoreApplication app(argc, argv);
    bool quitting = false;
    Qarnet::RunGuard::setSignalHook([&](int event) {
        if (event == Qarnet::RunGuard::QuitRequest) {
            say("probe: quit hook");
            // Stays a moment, so a doubled delivery would show.
            if (!quitting)
                QTimer::singleShot(300, &app, &QCoreApplication::quit);
            quitting = true;
        } else if (event == Qarnet::RunGuard::ShowRequest) {
            say("probe: show hook");
        }
    });
    Qarnet::RunGuard::startSignalReader();
    say("probe: ready");
    return app.exec();
}
