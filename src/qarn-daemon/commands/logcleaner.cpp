// The cleaner command: deletes the log files of the daemon's log folder and of a folder the client names.
#include "qarn-daemon/commands/logcleaner.h"

#include "qarn-daemon/log.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qarnet::Daemon {

namespace {
const char* const kObjectName = "Cleaner";

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isLogFileName(const std::string& name)
{
    return endsWith(name, ".log") || endsWith(name, ".log.err") || endsWith(name, ".log_internal");
}
} // namespace

LogCleaner::LogCleaner(std::uint64_t messageId, const std::string& commandLine)
    : Command(messageId, commandLine)
{
    m_name = "cleaner";
    m_replyName = "cleaner";
    m_valid = hasTokens(2);
}

bool LogCleaner::run(Session* /*session*/)
{
    if (!isValid()) {
        return false;
    }
    cleanLogsInDir(Log::path());
    std::optional<uid_t> owner;
    if (!fromDaemon() && peerUid() != 0) {
        owner = peerUid();
    }
    cleanLogsInDir(token(1), owner);
    // The daemon's own current file is gone: later records go to a new one.
    Log::restartFile();
    return false;
}

void LogCleaner::cleanLogsInDir(const std::string& dir)
{
    cleanLogsInDir(dir, std::nullopt);
}

void LogCleaner::cleanLogsInDir(const std::string& dir, std::optional<uid_t> owner)
{
    struct stat st{};
    if (dir.empty() || lstat(dir.c_str(), &st) != 0) {
        return; // missing, or its status cannot be read
    }
    if (S_ISLNK(st.st_mode)) {
        Log::errorMsg(kObjectName, "Not following the symbolic link '" + dir + "'");
        return;
    }
    // O_NOFOLLOW: the folder cannot be swapped for a link between the test and the open.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        return;
    }
    if (owner && (fstat(dirFd, &st) != 0 || st.st_uid != *owner)) {
        Log::errorMsg(kObjectName, "The folder '" + dir + "' is not owned by the requesting user");
        close(dirFd);
        return;
    }
    DIR* listing = fdopendir(dirFd);
    if (!listing) {
        close(dirFd);
        return;
    }
    const std::string prefix = endsWith(dir, "/") ? dir : dir + "/";
    while (true) {
        errno = 0;
        const dirent* entry = readdir(listing);
        if (!entry) {
            break; // the end, or a listing error: either ends this folder quietly
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        Log::infoMsg(kObjectName, prefix + name);
        struct stat entrySt{};
        // Links are followed for the test; the link itself is what gets deleted.
        if (fstatat(dirFd, name.c_str(), &entrySt, 0) != 0 || !S_ISREG(entrySt.st_mode) ||
            !isLogFileName(name)) {
            continue;
        }
        if (unlinkat(dirFd, name.c_str(), 0) != 0) {
            Log::errorMsg(kObjectName, "Cannot remove file");
        }
    }
    closedir(listing);
}

} // namespace Qarnet::Daemon
