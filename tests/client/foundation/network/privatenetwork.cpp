// Puts the test process into a network and mount namespace of its own, which vanish with it.
#include "privatenetwork.h"

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace PrivateNetwork {

// Each false return sets error first. A failure after unshare does not move the process back, so a
// caller should give up rather than carry on in the half-prepared namespaces.
bool enter(QString* error)
{
    if (::geteuid() != 0) {
        *error = QStringLiteral("needs root for a private network namespace");
        return false;
    }
    // Moves only the calling thread into the new network namespace; a thread started earlier would
    // stay in the host's.
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        *error = QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Mounts made here must not reach the host's mount namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *error = QStringLiteral("mount private: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A writable array, because mkstemp puts the chosen name in place of the X characters.
    char path[] = "/tmp/qarn-test-resolv.XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        *error = QStringLiteral("mkstemp failed");
        return false;
    }
    const char content[] = "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n";
    // The - 1 drops the terminating zero byte, which must not end up in the file.
    const bool written =
        ::write(fd, content, sizeof(content) - 1) == static_cast<ssize_t>(sizeof(content) - 1);
    ::close(fd);
    // Mounts only after a complete write, so a truncated file never covers resolv.conf.
    const bool mounted = written && ::mount(path, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    ::unlink(path); // the bind mount keeps it alive until the namespace goes
    if (!mounted) {
        *error = QStringLiteral("cannot bind a resolv.conf of the test");
        return false;
    }
    return true;
}

bool run(const QString& program, const QStringList& arguments, QByteArray* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program could not be started. In both cases output is left untouched.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool setSysctl(const QString& path, const QByteArray& value)
{
    // /proc/sys/net shows the network namespace of the process that opens it, so after enter() the
    // host's settings stay as they are. The path is relative, such as ipv4/ip_forward.
    QFile file(QStringLiteral("/proc/sys/net/") + path);
    return file.open(QIODevice::WriteOnly) && file.write(value) == value.size();
}

} // namespace PrivateNetwork
