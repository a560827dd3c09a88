/*
 * Turns asynchronous POSIX signals into bytes that ordinary code can read later. The first install
 * creates one process-wide pipe, a delivered signal puts one byte into it, and the reader drains
 * the bytes into a list in arrival order. The two descriptors are the shared state, so an install
 * has to come before the read end is of use.
 */
#include "app/linux/signalpipe.h"

#include <QList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

void onSignal(int signalNumber)
{
    // write may change errno, and the interrupted code may be about to test its own value, so it
    // is put back afterwards.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // Non-blocking: with the pipe full the number is dropped rather than the handler stuck.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = savedErrno;
}

bool ensurePipe(QString* reason)
{
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(errno));
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    return true;
}

} // namespace

namespace Qarnet::Linux {

bool installSignalPipeHandler(int signalNumber, QString* reason)
{
    if (!ensurePipe(reason))
        return false;
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = &onSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(signalNumber, &action, nullptr) != 0) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

int signalPipeReadEnd()
{
    return g_pipe[0];
}

QList<int> readPendingSignals()
{
    QList<int> numbers;
    if (g_pipe[0] < 0)
        return numbers;
    unsigned char buffer[256];
    // A full buffer does not end the loop: 300 waiting bytes come as 256, then 44, and the next
    // read finds nothing and stops it.
    for (;;) {
        const ssize_t count = ::read(g_pipe[0], buffer, sizeof(buffer));
        if (count > 0) {
            for (ssize_t i = 0; i < count; ++i)
                numbers << buffer[i];
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break;
    }
    return numbers;
}

} // namespace Qarnet::Linux
