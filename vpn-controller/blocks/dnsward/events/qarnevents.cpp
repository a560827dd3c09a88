// Event frames to the GUI over Boost.Beast; the connection stays open for the process's life.
#include "events/qarnevents.h"

#include "utils/cipher.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace Qarnet::Dnsward {

// Opens one WebSocket connection to a listener on this machine and sends each event over it as an
// encrypted text message. NewQarnEvents makes a single attempt and returns an object either way,
// with open telling whether the handshake succeeded. Emit then builds the JSON, encrypts it with
// m_key and writes it synchronously. In Connection, io must stay declared before ws, which is
// built on it and has to be destroyed first.
struct QarnEvents::Connection
{
    asio::io_context io;
    websocket::stream<beast::tcp_stream> ws{io};
    bool open = false;
};

QarnEvents::QarnEvents(std::string key) : m_ws(std::make_unique<Connection>()), m_key(std::move(key)) {}

QarnEvents::~QarnEvents() = default;

std::unique_ptr<QarnEvents> QarnEvents::NewQarnEvents(int port, std::string key)
{
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<QarnEvents> events(new QarnEvents(std::move(key)));
    Connection& c = *events->m_ws;
    const std::string portText = std::to_string(port);
    boost::system::error_code ec;
    tcp::resolver resolver(c.io);
    auto found = resolver.resolve("localhost", portText, ec);
    // An unusable port gives an inactive object, just like a failed lookup, so callers have one
    // test to make: active().
    if (ec || port <= 0 || port > 65535)
        return events;
    // The GUI's listener binds 127.0.0.1 only, so IPv4 goes first even where localhost is ::1 first.
    std::vector<tcp::endpoint> endpoints;
    for (const auto& entry : found)
        endpoints.push_back(entry.endpoint());
    std::stable_partition(endpoints.begin(), endpoints.end(),
                          [](const tcp::endpoint& e) { return e.address().is_v4(); });

    auto& stream = beast::get_lowest_layer(c.ws);
    // The deadline is set once and not renewed, so connecting to all endpoints and the handshake
    // share these five seconds.
    stream.expires_after(kHandshakeLimit);
    bool done = false;
    stream.async_connect(endpoints, [&](const boost::system::error_code& connectError, const tcp::endpoint&) {
        if (connectError) {
            done = true;
            return;
        }
        // The handshake starts only from a successful connect; after a connect error no work is
        // left and open stays false.
        c.ws.async_handshake("localhost:" + portText, "/",
                             [&](const boost::system::error_code& handshakeError) {
                                 done = true;
                                 c.open = !handshakeError;
                             });
    });
    // Blocks until both handlers are through, which is why they may capture this function's locals
    // by reference.
    c.io.run();
    (void)done;
    // The handshake's deadline must not linger on a connection that stays open for the whole
    // watch.
    stream.expires_never();
    c.ws.text(true);
    return events;
}

bool QarnEvents::active() const
{
    return m_ws && m_ws->open;
}

std::string QarnEvents::eventJson(std::int64_t dateTime, const std::string& event, const std::string& data,
                                  const std::string& salt)
{
    // ordered_json keeps the order of insertion, where plain json would sort the keys. With time 0
    // and no data, DNS_OK and salt "ab" give {"event":"DNS_OK","salt":"ab"}.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (dateTime != 0)
        json["date_time"] = dateTime;
    if (!event.empty())
        json["event"] = event;
    if (!data.empty())
        json["data"] = data;
    if (!salt.empty())
        json["salt"] = salt;
    // A leak reply's body may hold bytes that are not UTF-8: they become U+FFFD, never a throw.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool QarnEvents::Emit(const std::string& event, const std::string& data, std::string* error)
{
    if (!active())
        return true;
    const std::string json =
        eventJson(static_cast<std::int64_t>(std::time(nullptr)), event, data, Cipher::Rand(32));
    // A key of the wrong length shows up here, at the first event, and not while connecting.
    const Cipher::Result frame = Cipher::Encrypt(m_key, json);
    if (!frame.ok) {
        if (error)
            *error = frame.error;
        return false;
    }
    boost::system::error_code ec;
    m_ws->ws.write(asio::buffer(frame.text), ec);
    if (ec) {
        if (error)
            *error = ec.message();
        return false;
    }
    return true;
}

} // namespace Qarnet::Dnsward
