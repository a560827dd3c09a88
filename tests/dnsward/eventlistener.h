// A stand-in for the GUI's DNS event listener: a WebSocket server on 127.0.0.1 that decrypts every
// frame with the events key and queues the JSON records.
#pragma once

#include "framedecoder.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

namespace DnswardTest {

// Receives encrypted frames on a background thread and hands the decoded records to the test
// thread. accept() and read() set themselves up again after each success, so the server keeps
// taking connections and frames; a decoded record goes into a queue that next() and waitFor()
// empty. m_mutex guards the queue and both counters, while the sockets and the client list are
// used by the background thread alone once it runs. The destructor stops and joins that thread
// before the members go away.
class EventListener
{
public:
    using Stream = boost::beast::websocket::stream<boost::asio::ip::tcp::socket>;

    EventListener(int port, std::string key)
        : m_key(std::move(key)),
          m_acceptor(m_io, {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)})
    {
        // Must come before the thread starts: run() returns at once when the io_context has no
        // work, and nothing would ever be accepted.
        accept();
        m_thread = std::thread([this] { m_io.run(); });
    }

    ~EventListener()
    {
        m_io.stop();
        m_thread.join();
    }

    // The next record, decrypted and parsed; frames that fail either are counted in undecodable.
    std::optional<nlohmann::json> next(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before waiting, so a record that was queued earlier is returned
        // immediately.
        if (!m_ready.wait_for(lock, limit, [this] { return !m_events.empty(); }))
            return std::nullopt;
        nlohmann::json event = m_events.front();
        m_events.pop_front();
        return event;
    }

    // Waits for the record with this event name, dropping others; nothing after the limit.
    std::optional<nlohmann::json> waitFor(const std::string& name, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            // One limit covers all the records looked at: with 500 ms and an unwanted record after
            // 200 ms, the next wait gets the remaining 300.
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            auto event = next(left);
            // A record without an event field counts as having an empty name. Records passed over
            // here are gone for later calls.
            if (event && event->value("event", "") == name)
                return event;
        }
        return std::nullopt;
    }

    int undecodable()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_undecodable;
    }
    int connections()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_connections;
    }

private:
    struct Client
    {
        explicit Client(boost::asio::ip::tcp::socket socket) : ws(std::move(socket)) {}
        Stream ws;
        boost::beast::flat_buffer buffer;
    };

    void accept()
    {
        m_acceptor.async_accept([this](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
            if (ec)
                return;
            // A list keeps its elements in place as it grows, so the references held by pending
            // handlers stay valid. Clients remain in it until the listener is destroyed, even
            // after their connection ended.
            m_clients.emplace_back(std::move(socket));
            Client& client = m_clients.back();
            client.ws.async_accept([this, &client](boost::system::error_code acceptError) {
                if (acceptError)
                    return;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // Counted after the WebSocket handshake, so a bare TCP connection does not
                    // show up.
                    ++m_connections;
                }
                read(client);
            });
            accept();
        });
    }

    void read(Client& client)
    {
        client.ws.async_read(client.buffer, [this, &client](boost::system::error_code ec, size_t) {
            // An error, such as a closed connection, ends the reading for this client only.
            if (ec)
                return;
            const std::string frame = boost::beast::buffers_to_string(client.buffer.data());
            // async_read appends to the buffer, so the handled frame has to be removed or it would
            // be part of the next one.
            client.buffer.consume(client.buffer.size());
            const auto plain = decryptFrame(frame, m_key);
            // With false as its last argument, parse throws nothing and marks bad text as
            // discarded, so it can be counted below like a frame that did not decrypt.
            const auto json = plain ? nlohmann::json::parse(*plain, nullptr, false) : nlohmann::json();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!plain || json.is_discarded()) {
                    ++m_undecodable;
                } else {
                    m_events.push_back(json);
                    m_ready.notify_all();
                }
            }
            read(client);
        });
    }

    std::string m_key;
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    std::list<Client> m_clients;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<nlohmann::json> m_events;
    int m_undecodable = 0;
    int m_connections = 0;
};

} // namespace DnswardTest
