// Opening, checking and copying the files a client names for a tunnel program (Linux: O_PATH,
// O_TMPFILE and the /proc and /dev/fd names of descriptors).
#include "qarn-daemon/linux/clientfiles.h"

#include "qarn-daemon/commands/tunnelconfigcheck.h"
#include "qarn-daemon/log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qarnet::Daemon {

namespace {

constexpr size_t kMaxFileSize = TunnelConfigCheck::kMaxFileSize;

std::string errnoText(int err)
{
    return std::strerror(err);
}

// Reads at most kMaxFileSize + 1 bytes.
bool readFd(int fd, std::string& out)
{
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > kMaxFileSize) {
            return true;
        }
    }
}

bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file must be reached without a link in its last part, be regular and be the client's own.
bool checkOwned(int fd, uid_t uid, std::string& problem)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        problem = errnoText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        return false;
    }
    if (st.st_uid != uid) {
        problem = "not owned by the requesting user";
        return false;
    }
    return true;
}

std::string openProblem(int err)
{
    return err == ELOOP ? std::string("a symbolic link") : errnoText(err);
}

// Opens a file the client names, with flags, only once it is known to be a regular file of uid
// reached without a link in its last part: opening a device or a FIFO has effects of its own (a
// watchdog arms itself, a writer is released), which root must never cause for a client. The
// second open goes through the first descriptor, so it reaches the very file that was checked.
int openOwnedFile(const std::string& path, int flags, uid_t uid, std::string& problem, int& openErrno)
{
    const int pathFd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (pathFd < 0) {
        openErrno = errno;
        problem = openProblem(errno);
        return -1;
    }
    struct stat st
    {
    };
    if (::fstat(pathFd, &st) == 0 && S_ISLNK(st.st_mode)) {
        problem = openProblem(ELOOP);
    } else if (checkOwned(pathFd, uid, problem)) {
        const int fd =
            ::open(("/proc/self/fd/" + std::to_string(pathFd)).c_str(), flags | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            openErrno = errno;
            problem = openProblem(errno);
        }
        ::close(pathFd);
        return fd;
    }
    ::close(pathFd);
    return -1;
}

// The name under which the tunnel program opens a descriptor it inherits under the same number:
// its own, so it stays valid when the daemon restarts under a running tunnel program (openvpn
// reads its configuration again on every SIGHUP).
std::string childPath(int fd)
{
    return "/dev/fd/" + std::to_string(fd);
}

} // namespace

ClientFiles::~ClientFiles()
{
    for (const int fd : m_fds) {
        ::close(fd);
    }
}

std::string ClientFiles::checkedCopy(const std::string& objectName, const std::string& path, uid_t owner,
                                     ContentCheck check)
{
    std::string problem;
    std::string content;
    if (path.empty() || path[0] != '/') {
        problem = "not an absolute path";
    } else {
        int openErrno = 0;
        const int fd = openOwnedFile(path, O_RDONLY, owner, problem, openErrno);
        if (fd >= 0) {
            if (!readFd(fd, content)) {
                problem = errnoText(errno);
            }
            ::close(fd);
        }
    }
    if (problem.empty() && content.size() > kMaxFileSize) {
        problem = "file too large";
    }
    if (problem.empty() && check != nullptr) {
        check(content, problem);
    }
    if (!problem.empty()) {
        Log::errorMsg(objectName, "Refused file '" + path + "': " + problem);
        return {};
    }
    // A copy without a name: nobody can swap, change or read it, and nothing of it (a private
    // key, say) stays on disk once the command or the daemon ends.
    const int copy = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (copy < 0 || !writeAll(copy, content)) {
        Log::errorMsg(objectName, "Cannot copy '" + path + "': " + errnoText(errno));
        if (copy >= 0) {
            ::close(copy);
        }
        return {};
    }
    m_fds.push_back(copy);
    return childPath(copy);
}

std::string ClientFiles::checkedLogFile(const std::string& objectName, const std::string& path, uid_t owner)
{
    std::string problem;
    int fd = -1;
    if (path.empty() || path[0] != '/') {
        problem = "not an absolute path";
    } else {
        int openErrno = 0;
        fd = openOwnedFile(path, O_WRONLY | O_APPEND, owner, problem, openErrno);
        if (fd < 0 && openErrno == ENOENT) {
            problem.clear();
            // A missing log is made in the client's own folder, as the client's own file.
            const auto slash = path.find_last_of('/');
            const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
            const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st
            {
            };
            if (dirFd < 0 || ::fstat(dirFd, &st) != 0) {
                problem = errnoText(errno);
            } else if (st.st_uid != owner) {
                problem = "its folder is not owned by the requesting user";
            } else {
                fd = ::openat(dirFd, path.c_str() + slash + 1,
                              O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                              0600);
                if (fd < 0) {
                    problem = openProblem(errno);
                } else if (::fchown(fd, owner, st.st_gid) != 0) {
                    problem = errnoText(errno);
                    ::unlinkat(dirFd, path.c_str() + slash + 1, 0);
                }
            }
            if (dirFd >= 0) {
                ::close(dirFd);
            }
        }
        if (problem.empty()) {
            checkOwned(fd, owner, problem);
        }
    }
    if (!problem.empty()) {
        if (fd >= 0) {
            ::close(fd);
        }
        Log::errorMsg(objectName, "Refused file '" + path + "': " + problem);
        return {};
    }
    // openvpn opens the log by name; this name reaches the very file checked here, whatever
    // happens to the client's path afterwards.
    m_fds.push_back(fd);
    return childPath(fd);
}
} // namespace Qarnet::Daemon
