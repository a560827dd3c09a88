// One function-static instance per class, for the process-wide controllers of the GUI and the daemon.
#pragma once

namespace Qarnet {

// Instantiated as singleton<T, T>: the second argument is the type built, the first the one named.
template <typename Tag, typename T = Tag>
class singleton
{
public:
    static T& instance()
    {
        static T object; // thread-safe initialisation, destroyed at process exit
        return object;
    }

protected:
    singleton() = default;
    ~singleton() = default;
    singleton(const singleton&) = delete;
    singleton& operator=(const singleton&) = delete;
};

} // namespace Qarnet
