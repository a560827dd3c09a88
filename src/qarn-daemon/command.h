// The base of the daemon's commands: one parsed command line with its tokens and reply lines.
#pragma once

#include "qarn-daemon/childprocess.h"
#include "qarn-daemon/platform.h"
#include "qarn-daemon/request.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Qarnet::Daemon {

// Opaque: every caller passes null.
class Session;

class Command
{
public:
    Command(std::uint64_t messageId, const std::string& commandLine);
    virtual ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // True exactly when a child-process record has taken ownership of the command.
    virtual bool run(Session* session) = 0;

    static std::vector<std::string> splitCommandLineLine(const std::string& commandLine);
    static std::string capitalize(const std::string& text);
    static void logCommandLineArgs(const std::string& objectName, const ArgumentList& args);
    // Whether a watched child registered under this command name exists.
    static bool processExists(const std::string& commandName);
    static std::uint64_t lastMessageId();
    // The repeated-id guard starts afresh for a new client connection.
    static void resetLastMessageId();

    const std::string& name() const { return m_name; }
    const std::string& replyName() const { return m_replyName; }
    std::string objectName() const { return capitalize(m_name); }
    std::uint64_t messageId() const { return m_messageId; }
    const std::vector<std::string>& tokens() const { return m_tokens; }
    bool isValid() const;
    std::string token(size_t index) const;
    // "<id>,<reply name>::STARTED|FINISHED::status::<code>"
    std::string commandState(bool started, int code) const;

    // Where the request came from, for commands that act on paths the client names: the peer's
    // user id (0 for the daemon's own lines) and whether the daemon queued the line itself. The
    // daemon's options (log folder, program paths) are reached through Log::path(), Platform and
    // DaemonOptions::current().
    void setOrigin(const Request& request);
    std::uint32_t peerUid() const { return m_peerUid; }
    bool fromDaemon() const { return m_fromDaemon; }

protected:
    // Logs "Arguments are missed" under the object name when fewer tokens are there.
    bool hasTokens(size_t count) const;
    bool runAsync(const ArgumentList& args, Session* session, const ChildSetup& setup = {});

    std::vector<std::string> m_tokens;
    bool m_valid = false;
    std::string m_name;
    std::string m_replyName;
    std::uint64_t m_messageId;

private:
    std::uint32_t m_peerUid = 0;
    bool m_fromDaemon = true;
    static std::uint64_t m_lastMessageId;
};

} // namespace Qarnet::Daemon
