// The files a client names for a tunnel program: opened by root only after checks, and handed to
// the program as descriptors it inherits.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace Qarnet::Daemon {

class ClientFiles
{
public:
    // Checks a file's content; false with the reason in problem.
    using ContentCheck = bool (*)(const std::string& text, std::string& problem);

    ClientFiles() = default;
    // Closes every descriptor handed out: the command that owns this ends with its child.
    ~ClientFiles();
    ClientFiles(const ClientFiles&) = delete;
    ClientFiles& operator=(const ClientFiles&) = delete;

    // A root-only copy, without a name on disk, of a regular file of owner reached without a link
    // in its last part. Gives the name under which the child opens it ("/dev/fd/N"), or empty
    // after logging why not under objectName.
    std::string checkedCopy(const std::string& objectName, const std::string& path, uid_t owner,
                            ContentCheck check);
    // The client's own log file, made in the owner's folder as the owner's file when missing; the
    // same kind of name. The client's path is never opened again after the check.
    std::string checkedLogFile(const std::string& objectName, const std::string& path, uid_t owner);

    // The descriptors the child must inherit under their own numbers.
    const std::vector<int>& descriptors() const { return m_fds; }

private:
    std::vector<int> m_fds;
};

} // namespace Qarnet::Daemon
