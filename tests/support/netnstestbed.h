// The namespace test bed (tests/testbed/testbed.sh) for C++ tests: made on construction, removed on
// destruction, its env file read into a map.
#pragma once

#include <map>
#include <string>

namespace QarnTest {

class NetnsTestbed
{
public:
    explicit NetnsTestbed(const std::string& name);
    ~NetnsTestbed();
    NetnsTestbed(const NetnsTestbed&) = delete;
    NetnsTestbed& operator=(const NetnsTestbed&) = delete;

    bool up() const { return !m_id.empty(); }
    // A TESTBED_* value (the name without the prefix, as in "CLIENT_NS"); empty when unknown.
    std::string value(const std::string& key) const;
    std::string clientNs() const { return value("CLIENT_NS"); }
    // The resolv.conf that programs in the client namespace read (ip netns exec binds it over /etc).
    std::string clientResolvConf() const { return "/etc/netns/" + clientNs() + "/resolv.conf"; }
    std::string serverNs() const { return value("SERVER_NS"); }
    // Runs a command line with /bin/sh inside the client namespace; its exit status.
    int runInClient(const std::string& commandLine) const;

    // Writes an OpenVPN client configuration of the GUI's template form (lib.sh's
    // testbed_ovpn_config; kind udp, tcp, udp-crypt or tcp-crypt).
    bool writeOpenVpnConfig(const std::string& kind, const std::string& path) const;

    static std::string script();

private:
    std::string m_id;
    std::map<std::string, std::string> m_values;
};

} // namespace QarnTest
