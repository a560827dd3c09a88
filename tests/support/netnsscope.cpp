// Moves the calling thread into a network namespace made with "ip netns" for as long as it lives.
#include "support/netnsscope.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace QarnTest {

NetnsScope::NetnsScope(const std::string& name)
{
    if (name.empty()) {
        return;
    }
    m_original = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (m_original >= 0 && target >= 0) {
        m_entered = ::setns(target, CLONE_NEWNET) == 0;
    }
    if (target >= 0) {
        ::close(target);
    }
}

NetnsScope::~NetnsScope()
{
    if (m_entered) {
        (void)::setns(m_original, CLONE_NEWNET);
    }
    if (m_original >= 0) {
        ::close(m_original);
    }
}

} // namespace QarnTest
