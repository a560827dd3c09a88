// Benchmark: medians over 20 runs, through the kill-switch and DNS controllers and the real daemon
// (the whole bundle as its program folder) in a test bed's client namespace: kill switch on (the
// request to "ks_activate_ok") and off, DNS set and restore (the call to the future's result).
#include "daemonharness.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/ipc/linux/ipclinux.h"
#include "foundation/settings/settings.h"
#include "support/netnstestbed.h"
#include "support/tempxdghome.h"
#include "vpn/dnscontroller.h"
#include "vpn/firewallcontroller.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

using Qarnet::Qarn::DnsController;
using Qarnet::Qarn::FireWallController;
using Qarnet::Qarn::QarnProcess;

namespace {

// Measures, in wall-clock milliseconds, how long protection takes to switch on and off and DNS to
// be set and restored, each over 20 runs. Setup builds up in order: test bed, daemon in its client
// namespace, settings, then a proxy over the daemon's socket which both controllers share.
// Everything runs on one thread, and results arrive while waitFor() pumps the event loop. A step
// that fails or times out ends the program with 1 before the medians are printed.
constexpr int kRuns = 20;

// Takes its own copy, so sorting leaves the caller's run order alone. The vector must not be
// empty: with n = 0 the even branch would index out of range.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // With the 20 values of a full benchmark this averages the sorted elements 9 and 10; an odd
    // count has a single middle element.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs the event loop until the condition holds; false after 15 s.
bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(15000);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // handling an event.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // The 5 ms is an upper bound: the call returns as soon as no events are pending. The loop
        // therefore polls instead of sleeping, which keeps waiting time out of the figures.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Milliseconds from the call to the future's true result, or -1.
double timeFuture(const std::function<QFuture<bool>()>& call)
{
    QElapsedTimer timer;
    // Started before the call, so work done synchronously inside it counts as well.
    timer.start();
    QFuture<bool> future = call();
    // The order matters: result() blocks on an unfinished future, and the short circuit keeps it
    // from being asked after a timeout.
    if (!waitFor([&] { return future.isFinished(); }) || !future.result())
        return -1;
    // Nanoseconds to milliseconds with the fraction kept: 2500000 becomes 2.5.
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // No session bus: the settings' keychain calls fail at once instead of reaching a user's.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qarn-no-bus");
    // Only the figures and the warnings: the controllers' debug lines would bury them.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QCoreApplication app(argc, argv);
    if (::geteuid() != 0) {
        std::fprintf(stderr, "bench-protection: needs root (network namespaces and nft)\n");
        return 1;
    }
    // Comes before the daemon, whose options need the name of the client namespace.
    QarnTest::NetnsTestbed testbed("bench-protection");
    if (!testbed.up()) {
        std::fprintf(stderr, "bench-protection: the test bed did not come up\n");
        return 1;
    }
    QTemporaryDir scratch;
    QarnTest::DaemonHarness::Options options;
    options.standIns = false;
    options.wholeBundle = true;
    options.netns = testbed.clientNs();
    options.environment = {{"QARN_RESOLV_SAVED", scratch.filePath("saved/resolv.conf.saved").toStdString()}};
    QarnTest::DaemonHarness daemon(options);
    if (!daemon.start() || !daemon.closeLink()) {
        std::fprintf(stderr, "bench-protection: %s\n%s", daemon.error().c_str(), daemon.log().c_str());
        return 1;
    }
    // Declared ahead of the settings, so it is also destroyed after them.
    TempXdgHome home;
    Qarnet::Qarn::Settings settings;
    settings.setKillSwitch(1);
    auto transport = std::make_shared<Qarnet::Utils::IPCLinux>(QString::fromStdString(daemon.socketPath()));
    Qarnet::Utils::DaemonProxyIPC proxy(transport, nullptr);
    // The link comes up through the event loop; the controllers are built only once it stands, so
    // connecting is not part of any figure.
    if (!waitFor([&] { return proxy.isConnected(); })) {
        std::fprintf(stderr, "bench-protection: no link to the daemon\n");
        return 1;
    }

    FireWallController killSwitch(&proxy, &settings);
    QString lastWord;
    // The slot only keeps the latest word; the loops below wait for it to become non-empty.
    QObject::connect(&killSwitch, &FireWallController::killswitchState,
                     [&lastWord](const QString& word) { lastWord = word; });
    killSwitch.setIPv4ServerQarn(QString::fromStdString(testbed.value("SERVER_ADDR")));
    std::vector<double> on, off;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        // A word left from the previous run would end the wait at once.
        lastWord.clear();
        timer.start();
        killSwitch.onNativeQarnStateChanged(QarnProcess::Prepare);
        killSwitch.onNativeQarnStateChanged(QarnProcess::Started);
        // The first word to arrive ends the wait, and anything but the expected one aborts. After
        // a timeout the printed word is empty.
        if (!waitFor([&] { return !lastWord.isEmpty(); }) || lastWord != "ks_activate_ok") {
            std::fprintf(stderr, "bench-protection: kill switch on, run %d: %s\n", run + 1,
                         qPrintable(lastWord));
            return 1;
        }
        on.push_back(timer.nsecsElapsed() / 1e6);
        // "ks_activate_ok" is still stored here and would pass for the answer to the deactivation.
        lastWord.clear();
        timer.restart();
        killSwitch.onNativeQarnStateChanged(QarnProcess::Disconnecting);
        killSwitch.onNativeQarnStateChanged(QarnProcess::Stopped);
        if (!waitFor([&] { return !lastWord.isEmpty(); }) || lastWord != "ks_deactivate_ok") {
            std::fprintf(stderr, "bench-protection: kill switch off, run %d: %s\n", run + 1,
                         qPrintable(lastWord));
            return 1;
        }
        off.push_back(timer.nsecsElapsed() / 1e6);
    }

    DnsController dns(&proxy);
    std::vector<double> set, restore;
    for (int run = 0; run < kRuns; ++run) {
        // Each run pairs a set with a restore, so the next set does not start from the servers
        // this one put in place.
        const double setMs = timeFuture([&] { return dns.setServers({"10.8.0.1", "10.8.0.2"}, true); });
        const double restoreMs = timeFuture([&] { return dns.restoreDns(); });
        // timeFuture() reports failure as -1, and elapsed times are not negative, so the sign
        // tells them apart.
        if (setMs < 0 || restoreMs < 0) {
            std::fprintf(stderr, "bench-protection: DNS run %d failed\n%s", run + 1, daemon.log().c_str());
            return 1;
        }
        set.push_back(setMs);
        restore.push_back(restoreMs);
    }

    std::printf("protection-killswitch-on: %.1f ms\n", median(on));
    std::printf("protection-killswitch-off: %.1f ms\n", median(off));
    std::printf("protection-dns-set: %.1f ms\n", median(set));
    std::printf("protection-dns-restore: %.1f ms\n", median(restore));
    return 0;
}
