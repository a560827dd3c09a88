// The daemon's children: watched ones with exactly one STARTED and one FINISHED reply, detached
// ones, and ones waited for.
#pragma once

#include "qarn-daemon/platform.h"

#include <boost/asio/io_context.hpp>

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Qarnet::Daemon {

class Command;
class Session;

// What one child gets beyond what every child gets.
struct ChildSetup
{
    // Descriptors of the daemon the child inherits under the same numbers (it names them
    // "/dev/fd/N"); every other descriptor is closed.
    std::vector<int> inheritedFds;
    // "NAME=value" entries for this child's environment only, replacing the same names.
    std::vector<std::string> environment;
};

class ChildProcess
{
public:
    // The exit status reported for a watched child that could not be launched (as a shell does).
    static constexpr int kLaunchFailedStatus = 127;

    ~ChildProcess();

    // Starts a watched child owned by the command. On a failed launch no record is kept, the
    // command stays with the caller, and the request still gets a STARTED and a FINISHED line
    // with status 127, so that a client waiting for the FINISHED line is released.
    static bool runChildProcess(const ArgumentList& args, Command* command, Session* session,
                                const ChildSetup& setup = {});
    // Answers a request that starts no child as a failed launch is answered: STARTED then
    // FINISHED, both with status 127.
    static void replyLaunchFailed(const Command& command);
    // Starts a child nobody waits for; it leaves no zombie behind.
    static bool runChildProcessDetached(const ArgumentList& args);
    // Starts a child and blocks until it has ended; its status is not looked at.
    static bool runAndWait(const ArgumentList& args);

    // Finishes the records of ended children and queues the pending replies.
    static void checkProcessList(bool verbose);
    static bool processExists(const std::string& commandName);
    // SIGKILLs the running children of every record with that command name.
    static bool terminateProcessByName(const std::string& commandName);
    // The exit hook: a scan whenever a child ends. Armed once by the server.
    static void watchExits(boost::asio::io_context& ioc);

private:
    ChildProcess(Command* command, Session* session, pid_t pid);
    static void replyToSession(ChildProcess* record);

    std::unique_ptr<Command> m_command;
    Session* m_session;
    pid_t m_pid;
    int m_exitCode = 0;
    int m_state = 0; // 0 registered, 1 STARTED queued, 2 ended
    bool m_startedReplied = false;
};

} // namespace Qarnet::Daemon
