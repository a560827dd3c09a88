// Test helper: collects the daemon's log records ("severity: message") while it lives.
#pragma once

#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/trivial.hpp>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace QarnTest {

// Adds a Boost.Log sink to the logging core for as long as the object lives and keeps each record
// as one line of text. The core passes records to consume() in the thread that logs, while lines()
// copies the store under the same mutex. has() and matching() search such a copy, so two calls in
// a row may see different records.
class LogCapture
{
    struct Backend : boost::log::sinks::basic_sink_backend<boost::log::sinks::synchronized_feeding>
    {
        void consume(const boost::log::record_view& record)
        {
            const auto message = record[boost::log::expressions::smessage];
            const auto severity = record[boost::log::trivial::severity];
            // The sink's own locking covers the feeding side; lines() reads the backend directly
            // and needs this mutex as well.
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(std::string(severity ? boost::log::trivial::to_string(*severity) : "?") + ": " +
                            (message ? message->c_str() : ""));
        }
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    using Sink = boost::log::sinks::synchronous_sink<Backend>;

public:
    LogCapture() : m_backend(boost::make_shared<Backend>()), m_sink(boost::make_shared<Sink>(m_backend))
    {
        boost::log::core::get()->add_sink(m_sink);
    }
    // The core shares ownership of the sink, so without this call it would go on collecting.
    ~LogCapture() { boost::log::core::get()->remove_sink(m_sink); }

    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(m_backend->mutex);
        return m_backend->lines;
    }
    bool has(const std::string& line) const
    {
        // The whole line must match, severity prefix included.
        const auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    // Lines holding the text, in order.
    std::vector<std::string> matching(const std::string& text) const
    {
        std::vector<std::string> out;
        for (const auto& l : lines()) {
            if (l.find(text) != std::string::npos) {
                out.push_back(l);
            }
        }
        return out;
    }

private:
    boost::shared_ptr<Backend> m_backend;
    boost::shared_ptr<Sink> m_sink;
};

} // namespace QarnTest
