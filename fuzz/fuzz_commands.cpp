// libFuzzer target: splitting, parsing and building daemon commands from arbitrary request lines.
#include "qarn-daemon/command.h"
#include "qarn-daemon/commands.h"

#include <boost/log/core.hpp>

#include <cstdint>
#include <memory>
#include <string>

using namespace Qarnet::Daemon;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    boost::log::core::get()->set_logging_enabled(false); // the log is not under test here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    Command::splitCommandLineLine(line);
    Command::capitalize(line);
    Commands::withoutEventsKey(line);
    std::uint64_t id = 0;
    std::string commandLine;
    Commands::parseRequest(line, id, commandLine);
    // Only built, never run: running would start programs.
    std::unique_ptr<Command> command(Commands::findCommand(Request{line, 1000, false, size % 3}));
    if (command) {
        command->isValid();
        command->objectName();
        command->commandState(size % 2 == 0, static_cast<int>(size));
        command->token(size % 8);
    }
    return 0;
}
