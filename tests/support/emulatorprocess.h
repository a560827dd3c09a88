// Starts the provider emulator as a child and reads the port it listens on from its first line.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

inline bool startEmulator(QProcess& process, const QString& program, const QStringList& args, quint16& port)
{
    process.setProgram(program);
    process.setArguments(args);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel); // its complaints show in the test log
    process.start();
    if (!process.waitForStarted(5000))
        return false;
    const QRegularExpression listening(QStringLiteral("listening on .* port (\\d+)"));
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        out += process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch()) {
            port = quint16(match.captured(1).toUInt());
            return true;
        }
    }
    return false;
}
