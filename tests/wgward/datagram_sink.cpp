// Test helper: receives UDP datagrams on 127.0.0.1:2000 (the GUI's WireGuard listener) and
// appends each to a file as one line, its line feeds written as "\n"; with a second file, also
// each sender's port, one line per datagram.
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: wgward_datagram_sink FILE [PORTS_FILE]\n");
        return 2;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(2000);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("wgward_datagram_sink: bind 127.0.0.1:2000");
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "a");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::FILE* ports = argc == 3 ? std::fopen(argv[2], "a") : nullptr;
    if (argc == 3 && !ports) {
        std::perror(argv[2]);
        return 1;
    }
    char buffer[65536];
    for (;;) {
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t got =
            ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (got < 0)
            continue;
        if (ports) {
            std::fprintf(ports, "%u\n", static_cast<unsigned>(ntohs(sender.sin_port)));
            std::fflush(ports);
        }
        std::string line;
        for (ssize_t i = 0; i < got; ++i)
            line += buffer[i] == '\n' ? std::string("\\n") : std::string(1, buffer[i]);
        std::fprintf(out, "%s\n", line.c_str());
        std::fflush(out);
    }
}
