// qarnctl: talks to a running qarn-daemon over its socket: sends request lines, prints every frame
// it gets back, and waits for each request's FINISHED reply.
#include "qarn/buildconfig.h"
#include "shared/ipc/frame.h"
#include "shared/ipc/framedecoder.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Sends a Version frame and one Cmd frame per request in a single burst, then reads frames from a
// UNIX socket until the exchange is complete or the deadline passes. Two tallies decide that:
// answers counts Ack and Nak frames, and waiting holds the ids whose FINISHED reply is still due.
// The request check and the test that the peer runs as root both come before the first byte is
// sent. A Nak does not stop the loop; it only changes the exit status at the end.
void usage()
{
    std::cerr << "usage: qarnctl [--socket PATH] [--timeout SECONDS] [--no-wait] [--stdin] [REQUEST...]\n"
                 "  Sends VERSION, then each REQUEST (\"<id>,<command line>\") as a CMD frame, prints every\n"
                 "  frame the daemon sends, and waits until each request id has its FINISHED reply.\n"
                 "  --stdin reads further request lines from standard input; --no-wait ends after the ACKs.\n"
                 "  Exit status: 0 done, 1 cannot connect, 2 timed out, 3 a request was refused (NAK).\n";
}

// send may take only part of the data: if the first call takes 4096 of 5000 bytes, the next starts
// at offset 4096 with 904 left. MSG_NOSIGNAL turns a closed peer into an error return, where
// SIGPIPE would otherwise kill the process.
bool sendAll(int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

// "7,status" gives "7"; without a comma, find returns npos and the whole line is the id. It is
// applied to requests and to replies, so both must start with the id for them to match.
std::string idOf(const std::string& line)
{
    return line.substr(0, line.find(','));
}

} // namespace

int main(int argc, char** argv)
{
    std::string socketPath = QARN_DEFAULT_SOCKET_PATH;
    double timeoutSeconds = 5;
    bool wait = true;
    bool fromStdin = false;
    std::vector<std::string> requests;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--socket" && i + 1 < argc) {
            socketPath = argv[++i];
        } else if (arg == "--timeout" && i + 1 < argc) {
            char* end = nullptr;
            timeoutSeconds = std::strtod(argv[++i], &end);
            // Refuses text with no number, trailing characters as in "5s", and values that are not
            // positive. The negated comparison also catches NaN, which "<= 0" would let through.
            if (end == argv[i] || *end != '\0' || !(timeoutSeconds > 0)) {
                std::cerr << "qarnctl: bad --timeout '" << argv[i] << "'\n";
                usage();
                return 1;
            }
        } else if (arg == "--no-wait") {
            wait = false;
        } else if (arg == "--stdin") {
            fromStdin = true;
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            requests.push_back(arg);
        }
    }
    if (fromStdin) {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty()) {
                requests.push_back(line);
            }
        }
    }
    // All requests are checked before connecting, so one bad line means that none is sent.
    for (const auto& r : requests) {
        if (!Qarnet::Ipc::isValidPayload(r)) {
            std::cerr << "qarnctl: a request may not hold CR, LF or NUL\n";
            return 1;
        }
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr is zeroed and the last byte is never written, so the path stays NUL-terminated.
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof(addr.sun_path) - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::cerr << "qarnctl: cannot connect to " << socketPath << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    ucred cred{};
    socklen_t length = sizeof cred;
    // The kernel supplies these credentials, so the peer cannot make them up. The test must stay
    // ahead of sendAll, or a process that is not root would receive the requests.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || cred.uid != 0) {
        std::cerr << "qarnctl: the daemon on " << socketPath << " is not root; refused\n";
        return 1;
    }

    std::string out = Qarnet::Ipc::encodeFrame(Qarnet::Ipc::FrameType::Version);
    std::set<std::string> waiting;
    for (const auto& r : requests) {
        out += Qarnet::Ipc::encodeFrame(Qarnet::Ipc::FrameType::Cmd, r);
        // A set: two requests with the same id share one entry, and one FINISHED reply settles
        // both, though each still needs its own Ack or Nak.
        waiting.insert(idOf(r));
    }
    if (!sendAll(fd, out)) {
        std::cerr << "qarnctl: the daemon closed the connection\n";
        return 1;
    }

    // A single deadline for the whole exchange, on the monotonic clock so that a change of the
    // system time does not move it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    Qarnet::Ipc::FrameDecoder decoder;
    size_t answers = 0;
    bool refused = false;
    bool haveVersion = false;
    char buffer[4096];
    while (true) {
        // With no requests, the daemon's version frame alone completes the run. --no-wait drops
        // only the last condition.
        const bool done = haveVersion && answers == requests.size() && (!wait || waiting.empty());
        if (done) {
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The cast rounds down, so a remainder of 0.4 ms counts as expired and poll is not called
        // with a zero timeout.
        if (left.count() <= 0) {
            std::cerr << "qarnctl: timed out\n";
            return 2;
        }
        pollfd p{fd, POLLIN, 0};
        // A time-out and an interrupting signal both return to the top, where the deadline is
        // checked again.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            std::cerr << "qarnctl: the daemon closed the connection\n";
            return 2;
        }
        decoder.feed(buffer, static_cast<size_t>(n));
        Qarnet::Ipc::Frame frame;
        Qarnet::Ipc::FrameDecoder::Result result;
        // One read may bring several frames or just part of one, so the decoder is drained until
        // it needs more bytes.
        while ((result = decoder.next(frame)) != Qarnet::Ipc::FrameDecoder::Result::NeedMore) {
            if (result != Qarnet::Ipc::FrameDecoder::Result::Frame) {
                std::cerr << "qarnctl: bad frame from the daemon\n";
                return 2;
            }
            std::cout << frame.word << (frame.payload.empty() ? "" : " ") << frame.payload << std::endl;
            switch (frame.type) {
            case Qarnet::Ipc::FrameType::Version:
                haveVersion = true;
                break;
            case Qarnet::Ipc::FrameType::Ack:
                ++answers;
                break;
            case Qarnet::Ipc::FrameType::Nak:
                ++answers;
                refused = true;
                break;
            case Qarnet::Ipc::FrameType::Reply:
                // Other replies are only printed. Erasing an id that is not in the set does
                // nothing.
                if (frame.payload.find("::FINISHED::") != std::string::npos) {
                    waiting.erase(idOf(frame.payload));
                }
                break;
            default:
                break;
            }
        }
    }
    ::close(fd);
    return refused ? 3 : 0;
}
