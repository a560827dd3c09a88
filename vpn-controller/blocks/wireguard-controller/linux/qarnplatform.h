// The Linux platform layer of wgward: the bundle's paths, the children's environment, the working
// copy of the configuration, the tunnel up and down through the bundle's script, the tunnel
// facts and the tear-down of other instances.
#pragma once

#include "wireguardstate.h"

#include <functional>
#include <string>
#include <vector>

namespace wgward {

class QarnPlatform
{
public:
    // The program directory: two folders above wgward's own folder in the bundle.
    static std::string base_path();
    static std::string bash_path();
    static std::string wg_quick_path();
    static std::string wg_path();
    static std::string wg_netif_name();
    // The working copy lies in a root-only folder, since it holds the private key.
    static std::string internal_config_dir();
    static std::string internal_config();
    // PATH for every child: the program directory first.
    static std::string env_path();
    static std::string env_path(const char* toolPath, const std::string& basePath);

    // Held by `terminate` for its whole run; `run` waits for it before it touches the working
    // copy or the tunnel, so a run started during a terminate is not torn down by it. Released
    // when the object goes or the process dies.
    class TerminateLock
    {
    public:
        TerminateLock();
        ~TerminateLock();
        TerminateLock(const TerminateLock&) = delete;
        TerminateLock& operator=(const TerminateLock&) = delete;

    private:
        int fd;
    };
    // Blocks while a terminate is under way.
    static void wait_for_terminate();

    static std::string prepare_config(const std::string& configPath);
    static WireguardState start_wireguard(const std::string& configPath, const std::string& scriptLog);
    static void stop_wireguard(const std::string& configPath, const std::string& scriptLog);
    static void stop_all_controllers();
    static WireguardState collect_info_macos(const std::string& configPath, const std::string& scriptLog);

    // Copies `source` to a new file `target` readable and writable by its owner alone.
    static void copyPrivately(const std::string& source, const std::string& target);
    // The ids of the running processes whose executable is `executable` (a deleted one included).
    static std::vector<unsigned> processesOf(const std::string& executable);
    // Freezes the processes `roots` and all their descendants, kills each root with `killRoot`
    // and the descendants with SIGKILL, and waits (bounded) until none of them runs any more.
    // Returns false when one was still running at the end of the wait.
    static bool killProcessTrees(const std::vector<unsigned>& roots,
                                 const std::function<void(unsigned)>& killRoot);
    // Names the calling thread for ps and debuggers; the kernel keeps the first 15 characters.
    static void set_thread_name(const std::string& name);
    // A child's completion status as the log shows it: "exit status: 1", "signal: 9 (SIGKILL)".
    static std::string completionStatus(int waitStatus);
};

} // namespace wgward
