// Puts the test process into a network and mount namespace of its own, which vanish with it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace PrivateNetwork {

// Call first thing in main, while the process has one thread. Needs root. On success the
// process has only its own loopback (up), and /etc/resolv.conf names 127.0.0.1 only.
bool enter(QString* error);

// Runs a program (no shell) in the namespace; true when it exits with status 0 within 10 s.
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);

// Writes a value under /proc/sys/net of this namespace.
bool setSysctl(const QString& path, const QByteArray& value);

} // namespace PrivateNetwork
