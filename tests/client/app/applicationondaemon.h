// A test main's tail for tests of the whole Application: the program made with the daemon's
// socket as its only option, as the program is started, then the test object run in it.
#pragma once

#include "app/application.h"
#include "support/daemonprocess.h"

#include <QDebug>
#include <QtTest>

#include <string>
#include <vector>

template <typename Test> int runApplicationTest(int argc, char** argv, QarnTest::DaemonProcess& daemon)
{
    std::string program = argv[0];
    std::string option = "--daemon-socket";
    std::string socket = daemon.socketPath();
    std::vector<char*> appArgs{program.data(), option.data(), socket.data(), nullptr};
    int appArgc = 3;
    Qarnet::Application app(appArgc, appArgs.data());
    QString error;
    if (!app.parseCommandLine(&error)) {
        qCritical() << error;
        return 1;
    }
    Test test;
    return QTest::qExec(&test, argc, argv);
}
