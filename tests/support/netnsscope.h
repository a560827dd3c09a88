// Moves the calling thread into a network namespace made with "ip netns" for as long as it lives.
#pragma once

#include <string>

namespace QarnTest {

// Sockets made while the scope lives belong to that namespace and stay there afterwards.
class NetnsScope
{
public:
    explicit NetnsScope(const std::string& name);
    ~NetnsScope();
    NetnsScope(const NetnsScope&) = delete;
    NetnsScope& operator=(const NetnsScope&) = delete;

    bool entered() const { return m_entered; }

private:
    int m_original = -1;
    bool m_entered = false;
};

} // namespace QarnTest
