// The sd_notify datagram: "READY=1" to the Unix socket in NOTIFY_SOCKET (a leading '@' names
// an abstract socket).
#include "qarn-daemon/linux/servicenotifier.h"

#include "qarn-daemon/childenvironment.h"
#include "qarn-daemon/log.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Qarnet::Daemon {

namespace {
const char* const kVariable = "NOTIFY_SOCKET";
}

void ServiceNotifier::initialize()
{
    ChildEnvironment::unsetVariable(kVariable);
}

bool ServiceNotifier::notifyReady()
{
    const char* value = std::getenv(kVariable);
    // An unset or empty variable is the normal case of a start without a notifying service
    // manager, so it returns false without a log record. Past this check path[0] exists.
    if (value == nullptr || *value == '\0') {
        return false;
    }
    const std::string path = value;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path that fills sun_path is refused too: with its 108 bytes on Linux the longest name is
    // 107, which leaves a zero byte from addr{} after it.
    if ((path[0] != '/' && path[0] != '@') || path.size() >= sizeof addr.sun_path) {
        Log::error("Cannot notify the service manager: unusable " + std::string(kVariable) + " '" + path +
                   "'");
        return false;
    }
    std::memcpy(addr.sun_path, path.data(), path.size());
    if (path[0] == '@') {
        addr.sun_path[0] = '\0';
    }
    // Counts the bytes of the name only, since in an abstract name trailing zeros would be part of
    // it and name another socket. "@abc" gives 2 + 4 = 6.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Log::error(std::string("Cannot notify the service manager: ") + std::strerror(errno));
        return false;
    }
    static const char kReady[] = "READY=1";
    const bool sent =
        ::sendto(fd, kReady, sizeof kReady - 1, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), length) ==
        static_cast<ssize_t>(sizeof kReady - 1);
    if (!sent) {
        // Logged before the close below, which could overwrite errno.
        Log::error(std::string("Cannot notify the service manager: ") + std::strerror(errno));
    }
    ::close(fd);
    return sent;
}

} // namespace Qarnet::Daemon
