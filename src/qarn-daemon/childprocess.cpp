// Launching children with a clean slate (signals, mask, descriptors) and following their exits.
#include "qarn-daemon/childprocess.h"

#include "qarn-daemon/childenvironment.h"
#include "qarn-daemon/command.h"
#include "qarn-daemon/commandthread.h"
#include "qarn-daemon/log.h"
#include "qarn-daemon/readiness.h"

#include <boost/asio/signal_set.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Qarnet::Daemon {

namespace {
// Launches programs for the daemon and reports their start and end. spawn prepares everything,
// forks, and learns through a close-on-exec pipe whether the exec worked; execChild does the
// child's part. runChildProcess puts each launched program in processList, and checkProcessList
// later collects ended ones and queues the replies for their commands. That scan runs around each
// launch and, once watchExits has been called, on SIGCHLD. Detached and waited-for programs get no
// record, so nothing is queued for them.
const char* const kObjectName = "ChildProcess";

// Guards processList and the records in it. It is not recursive and stays held while replies are
// queued and Readiness is told, so those calls must not come back into a function here that locks
// it.
std::mutex io_mutex;
// The list owns its records: runChildProcess creates them and checkProcessList deletes them.
std::vector<ChildProcess*> processList;

// Closes the descriptors from first to last (both included). Linux-only: close_range(2), with a
// loop where the kernel lacks it.
void closeRange(int first, int last)
{
    // Neighbouring kept descriptors give an empty range: with 3 kept, the first call is (3, 2).
    if (first > last) {
        return;
    }
    if (syscall(SYS_close_range, static_cast<unsigned>(first), static_cast<unsigned>(last), 0u) != 0) {
        // last may be INT_MAX, far too many to close one by one, so the loop stops at the
        // descriptor limit, or at 65536 when the system names none.
        const long max = sysconf(_SC_OPEN_MAX);
        const int top = last < (max > 0 ? max : 65536) ? last : static_cast<int>(max > 0 ? max : 65536);
        for (int fd = first; fd <= top; ++fd) {
            close(fd);
        }
    }
}

// Runs in the forked child: only async-signal-safe calls from here to exec. keep is sorted and
// holds the error pipe and the descriptors the child inherits, all above 2.
[[noreturn]] void execChild(char* const* argv, char* const* envp, int errorFd, const int* keep,
                            size_t keepCount)
{
    struct sigaction dfl
    {
    };
    // Exec resets handlers by itself but keeps ignored signals ignored, so each one is set to its
    // default. The call fails for SIGKILL and SIGSTOP, which cannot be changed, and that result is
    // not needed.
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        sigaction(sig, &dfl, nullptr);
    }
    // The mask survives exec, and spawn blocked every signal before the fork; without this the
    // program would start with all of them blocked. It comes after the reset above so that no
    // handler of the daemon can run here.
    sigset_t empty;
    sigemptyset(&empty);
    sigprocmask(SIG_SETMASK, &empty, nullptr);
    // No descriptor of the daemon beyond 0, 1 and 2 and the inherited ones (the error pipe closes
    // itself on exec).
    int next = 3;
    // Closes the gaps between the kept descriptors: for {5, 9} it closes 3 to 4 and 6 to 8, and
    // the call after the loop takes 10 and up.
    for (size_t i = 0; i < keepCount; ++i) {
        closeRange(next, keep[i] - 1);
        // Inherited descriptors lose their close-on-exec flag. The error pipe keeps it, because
        // its closing on exec is how the parent learns of success.
        if (keep[i] != errorFd) {
            fcntl(keep[i], F_SETFD, 0);
        }
        next = keep[i] + 1;
    }
    closeRange(next, INT_MAX);
    // execve does not search PATH, so the first argument must be the program's path. It returns
    // only on failure.
    execve(argv[0], argv, envp);
    // Saved before write can change errno. The parent reads exactly this one int.
    const int err = errno;
    ssize_t ignored = write(errorFd, &err, sizeof err);
    (void)ignored;
    // _exit skips the exit handlers and buffered output that the child copied from the daemon.
    _exit(ChildProcess::kLaunchFailedStatus);
}

// False means the other end closed, or reading failed, before size bytes came. On the error pipe
// that is the good case: exec closed it without a message.
bool readAll(int fd, void* buffer, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, static_cast<char*>(buffer) + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

pid_t waitNoIntr(pid_t pid, int* status, int options)
{
    pid_t r;
    do {
        r = waitpid(pid, status, options);
    } while (r < 0 && errno == EINTR);
    return r;
}

// Forks and execs args; with detached, the program runs as a grandchild that init adopts.
// Gives the program's pid, or -1 with the reason in error.
pid_t spawn(const ArgumentList& args, bool detached, const ChildSetup& setup, std::string& error)
{
    if (args.empty() || args[0].empty()) {
        error = "no program";
        return -1;
    }
    // execve takes pointers to non-const text, so argv points into this copy, which must stay
    // unchanged until the fork.
    std::vector<std::string> copy(args);
    std::vector<char*> argv;
    for (auto& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // The children's whole environment, built before the fork: the child may not allocate.
    std::vector<std::string> environment = ChildEnvironment::current();
    for (const auto& own : setup.environment) {
        const auto equals = own.find('=');
        if (equals == std::string::npos || equals == 0) {
            continue; // not a variable
        }
        // The prefix includes the equals sign, so "A=1" replaces "A=0" but leaves "AB=0" alone.
        // Without the removal the program would get the name twice, and which value it used would
        // be up to it.
        const std::string prefix = own.substr(0, equals + 1);
        environment.erase(
            std::remove_if(environment.begin(), environment.end(),
                           [&](const std::string& v) { return v.compare(0, prefix.size(), prefix) == 0; }),
            environment.end());
        environment.push_back(own);
    }
    // The pointers are taken only now that environment is complete; adding a string could move the
    // others and leave the pointers dangling.
    std::vector<char*> envp;
    for (auto& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    // Linux-only: pipe2(2), so that no other thread's child inherits either end.
    int errorPipe[2];
    // Used only with detached: the parent sees the pid of the intermediate child, so the
    // grandchild's pid has to be sent back.
    int pidPipe[2] = {-1, -1};
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    std::vector<int> keep;
    for (const int fd : setup.inheritedFds) {
        if (fd > 2) {
            keep.push_back(fd);
        }
    }
    keep.push_back(errorPipe[1]);
    if (detached && pipe2(pidPipe, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        close(errorPipe[0]);
        close(errorPipe[1]);
        return -1;
    }

    // execChild needs ascending order: with {9, 5} it would close 3 to 8 first and lose 5.
    std::sort(keep.begin(), keep.end());
    keep.erase(std::unique(keep.begin(), keep.end()), keep.end());

    // Nothing of the daemon's signal handling may run in the child before it resets it.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = fork();
    if (pid == 0) {
        close(errorPipe[0]);
        if (detached) {
            close(pidPipe[0]);
            const pid_t grandchild = fork();
            if (grandchild == 0) {
                close(pidPipe[1]);
                execChild(argv.data(), envp.data(), errorPipe[1], keep.data(), keep.size());
            }
            // If the second fork failed this sends -1, which the parent turns into "cannot fork".
            ssize_t ignored = write(pidPipe[1], &grandchild, sizeof grandchild);
            (void)ignored;
            // The intermediate child ends at once, which leaves the program without its parent and
            // hands it to init.
            _exit(grandchild > 0 ? 0 : 1);
        }
        execChild(argv.data(), envp.data(), errorPipe[1], keep.data(), keep.size());
    }
    // Saved before the calls below can overwrite it. Only the parent gets here, since both child
    // paths end in _exit or exec.
    const int forkErrno = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // The parent must drop its own write ends, or its reads below would never see the end of the
    // pipe and would hang after a successful exec.
    close(errorPipe[1]);
    if (detached) {
        close(pidPipe[1]);
    }
    if (pid < 0) {
        error = std::strerror(forkErrno);
        close(errorPipe[0]);
        if (detached) {
            close(pidPipe[0]);
        }
        return -1;
    }

    pid_t programPid = pid;
    bool ok = true;
    if (detached) {
        pid_t grandchild = -1;
        ok = readAll(pidPipe[0], &grandchild, sizeof grandchild) && grandchild > 0;
        close(pidPipe[0]);
        int status = 0;
        waitNoIntr(pid, &status, 0); // the intermediate child; the program is init's now
        programPid = grandchild;
        if (!ok) {
            error = "cannot fork";
        }
    }
    int execErrno = 0;
    // A full int means exec failed and carries the reason; the end of the pipe means the program
    // is running. spawn therefore returns only once the outcome is known.
    if (ok && readAll(errorPipe[0], &execErrno, sizeof execErrno)) {
        error = std::strerror(execErrno);
        ok = false;
        // A direct child that failed to exec has no record for checkProcessList to collect, so it
        // is collected here. A detached one is left to init.
        if (!detached) {
            int status = 0;
            waitNoIntr(pid, &status, 0);
        }
    }
    close(errorPipe[0]);
    return ok ? programPid : -1;
}

void logRunning(const ArgumentList& args, pid_t pid)
{
    Log::infoMsg(kObjectName, "Child process is running: '" + args[0] + "', pid: " + std::to_string(pid));
}

void logFailed(const ArgumentList& args, const std::string& error)
{
    Log::errorMsg(kObjectName, "Cannot launch '" + (args.empty() ? std::string() : args[0]) + "': " + error);
}

std::unique_ptr<boost::asio::signal_set> g_exitSignals;

void waitForExit()
{
    // async_wait serves one signal, so the handler arms it again after each scan and stops on an
    // error such as cancellation. Several exits may arrive as one SIGCHLD, which is enough because
    // the scan asks about every record.
    g_exitSignals->async_wait([](const boost::system::error_code& error, int) {
        if (error) {
            return;
        }
        ChildProcess::checkProcessList(true);
        waitForExit();
    });
}
} // namespace

ChildProcess::ChildProcess(Command* command, Session* session, pid_t pid)
    : m_command(command), m_session(session), m_pid(pid)
{
}

ChildProcess::~ChildProcess() = default;

bool ChildProcess::runChildProcess(const ArgumentList& args, Command* command, Session* session,
                                   const ChildSetup& setup)
{
    if (args.empty()) {
        return false;
    }
    checkProcessList(true); // setup hook
    std::string error;
    const pid_t pid = spawn(args, false, setup, error);
    checkProcessList(true); // success or error hook
    if (pid < 0) {
        logFailed(args, error);
        // A launch without a command has nobody to answer, so its failure is only logged.
        if (command) {
            replyLaunchFailed(*command);
        }
        return false;
    }
    logRunning(args, pid);
    // Locked only now because checkProcessList takes the same mutex itself.
    std::lock_guard<std::mutex> lock(io_mutex);
    // Both scans above ran without this record, so the started reply comes from a later one.
    processList.push_back(new ChildProcess(command, session, pid));
    return true;
}

// Queues a start and an end, the same pair a program that ran would give, both with the launch
// failure status.
void ChildProcess::replyLaunchFailed(const Command& command)
{
    CommandThread::pushReplyToQueue(command.commandState(true, kLaunchFailedStatus));
    CommandThread::pushReplyToQueue(command.commandState(false, kLaunchFailedStatus));
}

bool ChildProcess::runChildProcessDetached(const ArgumentList& args)
{
    std::string error;
    const pid_t pid = spawn(args, true, ChildSetup{}, error);
    if (pid < 0) {
        if (!args.empty()) {
            logFailed(args, error);
        }
        return false;
    }
    logRunning(args, pid);
    return true;
}

// Blocks the calling thread until the program ends. True means only that it was launched; its exit
// status is dropped.
bool ChildProcess::runAndWait(const ArgumentList& args)
{
    std::string error;
    const pid_t pid = spawn(args, false, ChildSetup{}, error);
    if (pid < 0) {
        if (!args.empty()) {
            logFailed(args, error);
        }
        return false;
    }
    logRunning(args, pid);
    int status = 0;
    waitNoIntr(pid, &status, 0);
    return true;
}

void ChildProcess::checkProcessList(bool verbose)
{
    std::lock_guard<std::mutex> lock(io_mutex);
    for (size_t i = 0; i < processList.size();) {
        ChildProcess* record = processList[i];
        if (verbose) {
            Log::infoMsg(kObjectName, record->m_command ? record->m_command->name() : std::string());
        }
        bool ended = false;
        if (record->m_pid > 0) {
            int status = 0;
            // Asks for this pid alone, not for any child, so it cannot take the exit that
            // runAndWait or spawn is waiting for. With WNOHANG, 0 means still running.
            const pid_t r = waitNoIntr(record->m_pid, &status, WNOHANG);
            if (r == record->m_pid) {
                ended = true;
                // A normal exit gives its status and a signal its number, so exit(9) and death by
                // SIGKILL both give 9.
                record->m_exitCode = WIFEXITED(status)     ? WEXITSTATUS(status)
                                     : WIFSIGNALED(status) ? WTERMSIG(status)
                                                           : status;
            } else if (r < 0) {
                // Asking failed (the child is no longer ours to wait for): finish the record
                // rather than keep it for ever.
                ended = true;
                record->m_exitCode = -1;
                Log::errorMsg(kObjectName, "Cannot get the state of pid " + std::to_string(record->m_pid) +
                                               ": " + std::strerror(errno));
            }
        }
        if (ended) {
            record->m_state = 2;
            // The reply and the notice to Readiness both use the record's command, so they come
            // before the record is deleted.
            replyToSession(record);
            if (record->m_command) {
                Readiness::commandEnded(*record->m_command);
            }
            processList.erase(processList.begin() + static_cast<long>(i));
            delete record;
            // Starting over sends no reply twice: records already passed are in state 1, and only
            // state 0 triggers the started reply.
            i = 0; // the walk starts again at the first record
            continue;
        }
        if (record->m_state == 0) {
            record->m_state = 1;
            replyToSession(record);
        }
        ++i;
    }
    if (verbose && processList.empty()) {
        Log::infoMsg(kObjectName, "No running processes");
    }
}

void ChildProcess::replyToSession(ChildProcess* record)
{
    if (!record->m_command) {
        return;
    }
    if (record->m_state == 1) {
        CommandThread::pushReplyToQueue(record->m_command->commandState(true, 0));
        record->m_startedReplied = true;
    } else if (record->m_state == 2) {
        // A program can end before any scan saw it running, going from state 0 straight to 2. The
        // start is then queued first, so a quick exit with 0 still gives (true, 0) and then
        // (false, 0).
        if (!record->m_startedReplied) {
            CommandThread::pushReplyToQueue(record->m_command->commandState(true, 0));
            record->m_startedReplied = true;
        }
        CommandThread::pushReplyToQueue(record->m_command->commandState(false, record->m_exitCode));
    }
}

// A program counts until a scan removes its record, so one that has just ended may still be
// reported. Records without a command never match.
bool ChildProcess::processExists(const std::string& commandName)
{
    std::lock_guard<std::mutex> lock(io_mutex);
    for (const auto* record : processList) {
        if (record->m_command && record->m_command->name() == commandName) {
            return true;
        }
    }
    return false;
}

// Signals every running record with this name, and gives true if at least one signal was sent. It
// does not wait; the ended reply follows from a later scan.
bool ChildProcess::terminateProcessByName(const std::string& commandName)
{
    Log::infoMsg(kObjectName, "Terminate process by name: '" + commandName + "'");
    bool killed = false;
    std::lock_guard<std::mutex> lock(io_mutex);
    for (auto* record : processList) {
        // The pid test matters because kill treats 0 and negative numbers as process groups, or as
        // every process it may signal, not as one child.
        if (!record->m_command || record->m_command->name() != commandName || record->m_pid <= 0 ||
            record->m_state == 2) {
            continue;
        }
        // Not reaped yet, so the pid is still this child's; the next scan reaps it (code 9).
        if (kill(record->m_pid, SIGKILL) == 0) {
            killed = true;
        } else {
            Log::errorMsg(kObjectName,
                          "Cannot kill pid " + std::to_string(record->m_pid) + ": " + std::strerror(errno));
        }
    }
    return killed;
}

void ChildProcess::watchExits(boost::asio::io_context& ioc)
{
    // Only the first call counts; a later one with another io_context changes nothing. Exits are
    // noticed between launches only while that io_context runs.
    if (g_exitSignals) {
        return;
    }
    g_exitSignals = std::make_unique<boost::asio::signal_set>(ioc, SIGCHLD);
    waitForExit();
}

} // namespace Qarnet::Daemon
