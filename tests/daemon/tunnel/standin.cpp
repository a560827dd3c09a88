// A stand-in for openvpn and wgward in a test program directory: records its arguments, copies
// what it was handed, writes to its log as openvpn would, and runs until signalled when the real
// program would (or, for a terminate, while the test holds it back).
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void exitCleanly(int)
{
    _exit(0);
}
} // namespace

int main(int argc, char** argv)
{
    const char* dir = std::getenv("QARN_STANDIN_DIR");
    std::string name = argv[0];
    name = name.substr(name.find_last_of('/') + 1);
    const std::string record = std::string(dir ? dir : "/tmp") + "/" + name + "." + std::to_string(getpid());
    bool runs = name == "openvpn";
    {
        std::ofstream out(record + ".tmp");
        for (int i = 0; i < argc; ++i) {
            out << argv[i] << '\n';
            if (std::strcmp(argv[i], "run") == 0) {
                runs = true;
            }
            if (i + 1 < argc && (std::strcmp(argv[i], "--config") == 0 || std::strcmp(argv[i], "-c") == 0)) {
                struct stat st
                {
                };
                ::stat(argv[i + 1], &st);
                std::ifstream in(argv[i + 1], std::ios::binary);
                std::ofstream copy(record + ".config", std::ios::binary);
                copy << in.rdbuf();
                std::ofstream(record + ".config-stat")
                    << st.st_uid << ' ' << std::oct << (st.st_mode & 07777) << '\n';
            }
            if (i + 1 < argc && std::strcmp(argv[i], "--log-append") == 0) {
                std::ofstream log(argv[i + 1], std::ios::app);
                log << "stand-in openvpn log line\n";
            }
        }
    }
    ::rename((record + ".tmp").c_str(), record.c_str());
    // A test holds a terminate back while this file exists (at most 10 s).
    const std::string hold = std::string(dir ? dir : "/tmp") + "/hold-terminate";
    for (int i = 0; !runs && i < 100 && ::access(hold.c_str(), F_OK) == 0; ++i) {
        usleep(100 * 1000);
    }
    if (!runs) {
        return 0;
    }
    // wgward's run ends in order on SIGTERM; openvpn here simply dies of it.
    if (name != "openvpn") {
        std::signal(SIGTERM, exitCleanly);
        std::signal(SIGINT, exitCleanly);
    }
    for (int i = 0; i < 600; ++i) {
        usleep(100 * 1000);
    }
    return 3;
}
