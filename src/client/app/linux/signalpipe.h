// POSIX signals handed to the GUI thread through a pipe: the handler only writes the signal's
// number, so it may interrupt anything (no locks, no allocation, no logging).
#pragma once

#include <QString>

namespace Qarnet::Linux {

// Installs the pipe handler for the signal, with every signal blocked while it runs and
// interrupted system calls restarted. False, with the system's reason, when it fails.
bool installSignalPipeHandler(int signalNumber, QString* reason);

// The read end (non-blocking), -1 while no handler was installed.
int signalPipeReadEnd();

// Reads the numbers waiting in the pipe; empty when none is.
QList<int> readPendingSignals();

} // namespace Qarnet::Linux
