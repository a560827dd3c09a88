// The error that ends wgward with status 101.
#include "fatal.h"

#include <cerrno>
#include <cstring>

namespace wgward {

Fatal Fatal::withErrno(const std::string& message)
{
    const int error = errno;
    return Fatal(message + ": " + std::strerror(error));
}

} // namespace wgward
