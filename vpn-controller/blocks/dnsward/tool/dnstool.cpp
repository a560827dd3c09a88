// The script runner: one child per operation, its combined output, SIGKILL at the time limit.
#include "tool/dnstool.h"

#include "utils/linux/childdescriptors.h"
#include "utils/linux/processkiller.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/process/args.hpp>
#include <boost/process/async_pipe.hpp>
#include <boost/process/child.hpp>
#include <boost/process/exe.hpp>
#include <boost/process/extend.hpp>
#include <boost/process/io.hpp>

#include <functional>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace bp = boost::process;
namespace asio = boost::asio;

namespace Qarnet::Dnsward {

namespace {

// Only the three standard streams reach the script: the watch's connection to the GUI and the
// leak check's kept-alive connections (opened without close-on-exec) stay the tool's, also in
// whatever the script leaves running.
struct OnlyStandardStreams : bp::extend::handler
{
    template <typename Executor> void on_exec_setup(Executor&) const
    {
        ChildDescriptors::keepOnlyStandardStreams();
    }
};

} // namespace

DnsTool::DnsTool() : DnsTool(scriptBesideExecutable()) {}

DnsTool::DnsTool(std::string scriptPath, std::chrono::milliseconds timeLimit)
    : m_scriptPath(std::move(scriptPath)), m_timeLimit(timeLimit)
{
}

std::string DnsTool::scriptBesideExecutable()
{
    const std::string exe = ProcessKiller::executableOf("self");
    if (exe.empty())
        throw std::runtime_error("cannot find executable path");
    return exe.substr(0, exe.rfind('/') + 1) + kScriptName;
}

DnsTool::Result DnsTool::Save() const
{
    Result r = process({"save"});
    r.output.clear();
    return r;
}

DnsTool::Result DnsTool::Restore() const
{
    Result r = process({"restore"});
    r.output.clear();
    return r;
}

DnsTool::Result DnsTool::Set(const std::string& list) const
{
    if (list.empty())
        return Result{true, {}, {}};
    Result r = process({"set", list});
    r.output.clear();
    return r;
}

DnsTool::Result DnsTool::Get() const
{
    Result r = process({"get"});
    if (!r.ok)
        return r;
    if (!r.output.empty() && r.output.back() == '\n')
        r.output.pop_back();
    if (!r.output.empty() && r.output.back() == '\r')
        r.output.pop_back();
    return r;
}

DnsTool::Result DnsTool::process(const std::vector<std::string>& args) const
{
    Result result;
    asio::io_context io;
    bp::async_pipe pipe(io);
    bp::child child;
    try {
        // Run directly, no shell: the list is one argument whatever it holds.
        child = bp::child(bp::exe = m_scriptPath, bp::args = args, bp::std_in.null(),
                          (bp::std_out & bp::std_err) > pipe, OnlyStandardStreams());
    } catch (const std::system_error& e) {
        result.error = e.code().message();
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + m_timeLimit;
    std::string output;
    char buffer[4096];
    bool timedOut = false;
    asio::steady_timer timer(io, deadline);
    std::function<void(const boost::system::error_code&, size_t)> onRead =
        [&](const boost::system::error_code& ec, size_t n) {
            output.append(buffer, n);
            if (ec) {
                timer.cancel();
                return;
            }
            pipe.async_read_some(asio::buffer(buffer), onRead);
        };
    pipe.async_read_some(asio::buffer(buffer), onRead);
    timer.async_wait([&](const boost::system::error_code& ec) {
        if (ec)
            return;
        timedOut = true;
        std::error_code ignored;
        child.terminate(ignored); // SIGKILL, then reaped
        pipe.close();
    });
    io.run();

    // The end of the output is not the end of the script: one that closed its streams and goes on
    // running is still held to the limit.
    std::error_code ec;
    while (!timedOut && child.running(ec) && !ec) {
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            std::error_code ignored;
            child.terminate(ignored);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (timedOut) {
        result.error = "timeout";
        return result;
    }
    child.wait(ec);
    if (ec) {
        result.error = ec.message();
        return result;
    }
    const int code = child.exit_code();
    if (code != 0) {
        result.error = "exit status " + std::to_string(code);
        result.output = output;
        return result;
    }
    result.ok = true;
    result.output = output;
    return result;
}

} // namespace Qarnet::Dnsward
