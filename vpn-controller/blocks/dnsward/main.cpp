// dnsward: saves, restores, sets and watches the system's DNS servers for the daemon.
#include "cmd/dnswardapp.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A GUI that went away must not end the watch through a write to its closed socket.
    std::signal(SIGPIPE, SIG_IGN);
    return Qarnet::Dnsward::DnswardApp().run(argc, argv);
}
