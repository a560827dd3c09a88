// Plays the GUI's OpenVPN management server on 127.0.0.1:7505 (inside a namespace if named):
// answers openvpn's password prompt, releases its hold and gives it the user's credentials.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QarnTest {

class ManagementServer
{
public:
    static constexpr int kPort = 7505;

    ManagementServer(const std::string& netns, const std::string& managementPassword, const std::string& user,
                     const std::string& password);
    ~ManagementServer();
    ManagementServer(const ManagementServer&) = delete;
    ManagementServer& operator=(const ManagementServer&) = delete;

    bool listening() const { return m_listenFd >= 0; }
    // Serves one openvpn connection after another until destroyed.
    void start();
    // The lines openvpn sent so far, over every connection.
    std::vector<std::string> lines() const;
    bool waitForLine(const std::string& prefix, std::chrono::milliseconds timeout);
    // Quotes a value for the management protocol: backslash and double quote escaped.
    static std::string quoted(const std::string& value);

private:
    void serve();
    void handle(int fd);

    int m_listenFd = -1;
    std::string m_managementPassword;
    std::string m_user;
    std::string m_password;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

} // namespace QarnTest
