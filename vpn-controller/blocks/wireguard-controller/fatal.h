// The error that ends wgward with status 101: a step that could not be carried out.
#pragma once

#include <stdexcept>
#include <string>

namespace wgward {

class Fatal : public std::runtime_error
{
public:
    explicit Fatal(const std::string& message) : std::runtime_error(message) {}

    // The message followed by the text of the current errno, as the error file shows it.
    static Fatal withErrno(const std::string& message);
    // Exit status of the tool when a step fails.
    static constexpr int exitStatus = 101;
};

} // namespace wgward
