// The provider emulator's key hook for a test bed: it logs each call and makes each registered key
// a peer of the test bed's WireGuard server, or removes it again.
#pragma once

#include <QFile>
#include <QString>

inline bool writeWireGuardKeyHook(const QString& path, const QString& log, const QString& serverNs,
                                  const QString& serverInterface)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray script =
        QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\ncase \"$1\" in\n"
                       "  add) exec ip netns exec '%2' wg set '%3' peer \"$2\" allowed-ips \"$3\" ;;\n"
                       "  remove) exec ip netns exec '%2' wg set '%3' peer \"$2\" remove ;;\n"
                       "esac\nexit 1\n")
            .arg(log, serverNs, serverInterface)
            .toUtf8();
    const bool written = file.write(script) == script.size();
    file.close();
    return written &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
