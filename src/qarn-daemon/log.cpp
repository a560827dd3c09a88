// Boost.Log set-up of the daemon: the record format, the console sink and the rotating file sink.
#include "qarn-daemon/log.h"

#include "qarn-daemon/daemonoptions.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_logger.hpp>
#include <boost/log/trivial.hpp>
#include <boost/log/utility/setup/common_attributes.hpp>
#include <boost/log/utility/setup/console.hpp>
#include <boost/log/utility/setup/file.hpp>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>

namespace logging = boost::log;
namespace expr = boost::log::expressions;
namespace keywords = boost::log::keywords;
namespace sinks = boost::log::sinks;
using Severity = boost::log::trivial::severity_level;

namespace Qarnet::Daemon {

namespace {

using FileSink = sinks::synchronous_sink<sinks::text_file_backend>;

// Guards g_fileSink, which initialize() and restartFile() replace. The pointer is null until the
// file sink is made and stays null when making it fails.
std::mutex g_fileMutex;
boost::shared_ptr<FileSink> g_fileSink;
// Never set back to false, so a full disk gives one console line per process and not one per
// record.
std::atomic<bool> g_fileErrorReported{false};

// The static is built on first use, and the _mt logger takes a lock of its own, so callers on
// several threads can share it.
logging::sources::severity_logger_mt<Severity>& logger()
{
    static logging::sources::severity_logger_mt<Severity> instance;
    return instance;
}

// Both sinks use this format, for example "[time] [info] - [{QarnServer} Run]". TimeStamp has a
// value only once initialize() has added the common attributes.
auto recordFormat()
{
    return expr::stream << "[" << expr::attr<boost::posix_time::ptime>("TimeStamp") << "] ["
                        << logging::trivial::severity << "] - [" << expr::smessage << "]";
}

// Written straight to the console: the core may not be re-entered from a sink's error handler.
void reportFileError(const std::string& what)
{
    // exchange() returns the earlier value, so when several threads fail at once only the first
    // one prints.
    if (g_fileErrorReported.exchange(true)) {
        return;
    }
    std::cout << "[" << boost::posix_time::microsec_clock::local_time() << "] [error] - [{Log} Cannot write log file in '"
              << Log::path() << "': " << what << "]" << std::endl;
}

// Makes the sink and registers it with the logging core, since add_file_log does both; whoever
// replaces the sink must therefore remove the old one from the core. Called with g_fileMutex held.
boost::shared_ptr<FileSink> makeFileSink()
{
    const std::string dir = Log::path();
    // The target folder is the folder written to, so rotated files stay in place and are only
    // counted there: ten files of 1 MiB keep the stored logs near 10 MiB. With auto_flush a record
    // reaches the file at once and is not lost if the process dies.
    auto sink = logging::add_file_log(keywords::file_name = dir + Log::kFileNamePattern,
                                      keywords::rotation_size = Log::kRotationSize, keywords::target = dir,
                                      keywords::max_files = Log::kMaxFiles, keywords::format = recordFormat(),
                                      keywords::auto_flush = true,
                                      // A restart within the same second reuses a name: append, never truncate.
                                      keywords::open_mode = std::ios_base::out | std::ios_base::app);
    // The daemon keeps running when only its log file cannot be written.
    sink->set_exception_handler([]() {
        // Boost.Log calls the handler while the exception is being handled, so the bare throw
        // raises it again to get at its type and text.
        try {
            throw;
        } catch (const std::exception& e) {
            reportFileError(e.what());
        } catch (...) {
            reportFileError("unknown error");
        }
    });
    try {
        // Files left by earlier runs count towards the ten, and the counter goes on after them.
        sink->locked_backend()->scan_for_files();
    } catch (const std::exception& e) {
        reportFileError(e.what());
    }
    return sink;
}

// All public logging methods end here. The macro asks the core's filter first, so a debug record
// is dropped before its message is streamed.
void writeRecord(Severity severity, const std::string& message)
{
    BOOST_LOG_SEV(logger(), severity) << message;
}

} // namespace

void Log::initialize()
{
    // The folder must exist before the file sink is made. A failure is only remembered here and
    // logged at the end, when there is a console sink to show it.
    const bool pathReady = initializePath();

    logging::add_console_log(std::cout, keywords::format = recordFormat(), keywords::auto_flush = true);
    {
        std::lock_guard<std::mutex> lock(g_fileMutex);
        try {
            g_fileSink = makeFileSink();
        } catch (const std::exception& e) {
            // g_fileSink stays null in this case, and the daemon goes on with the console alone.
            reportFileError(e.what());
        }
    }
    logging::add_common_attributes();
    // The severities are ordered, so this passes info, warning, error and fatal and drops trace
    // and debug in both sinks.
    logging::core::get()->set_filter(logging::trivial::severity >= logging::trivial::info);
    // An error inside the logging core never ends the daemon.
    logging::core::get()->set_exception_handler([]() {});

    if (!pathReady) {
        error("{Log} Cannot create log directory '" + path() + "'");
    }
}

bool Log::initializePath()
{
    std::error_code ec;
    const std::filesystem::path dir(path());
    const auto status = std::filesystem::status(dir, ec);
    if (!ec && std::filesystem::is_directory(status)) {
        return true;
    }
    std::filesystem::create_directories(dir, ec);
    // create_directories() returns false when there was nothing to create, for example if another
    // process made the folder meanwhile. The result is therefore taken from ec and a second look
    // at the folder.
    return !ec && std::filesystem::is_directory(dir, ec);
}

std::string Log::path()
{
    // Read from the current options at each call, so setCurrent() must run before initialize(), as
    // it does in main.
    return DaemonOptions::current().logDir;
}

void Log::infoMsg(const std::string& objectName, const std::string& text)
{
    writeRecord(Severity::info, "{" + objectName + "} " + text);
}

void Log::errorMsg(const std::string& objectName, const std::string& text)
{
    writeRecord(Severity::error, "{" + objectName + "} " + text);
}

void Log::info(const std::string& text)
{
    writeRecord(Severity::info, text);
}

void Log::error(const std::string& text)
{
    writeRecord(Severity::error, text);
}

void Log::debug(const std::string& text)
{
    writeRecord(Severity::debug, text);
}

void Log::restartFile()
{
    std::lock_guard<std::mutex> lock(g_fileMutex);
    if (!g_fileSink) {
        return;
    }
    // Taken out of the core first, so that no record goes to the old file while it is closed.
    // Until the new sink is added, records reach the console only.
    logging::core::get()->remove_sink(g_fileSink);
    try {
        g_fileSink->locked_backend()->rotate_file();
    } catch (const std::exception&) {
        // the old file may be gone already; the new sink starts afresh either way
    }
    // Cleared before the new sink is made: if that throws, the pointer is null and not a sink the
    // core no longer knows, and later calls return at once.
    g_fileSink.reset();
    try {
        g_fileSink = makeFileSink();
    } catch (const std::exception& e) {
        reportFileError(e.what());
    }
}

void Log::flush()
{
    // main leaves through _exit(), which does not write out stdio buffers, so both the sinks and
    // stdout are emptied here beforehand.
    logging::core::get()->flush();
    std::fflush(stdout);
}

} // namespace Qarnet::Daemon
