// A temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace QarnTest {

// Creates a uniquely named folder under /tmp in the constructor and deletes the whole tree in the
// destructor, with helpers that take names relative to it; copying is disabled so that one object
// owns one folder.
class ScratchDir
{
public:
    ScratchDir()
    {
        // mkdtemp fills in the X characters in place, so the template has to be a writable array.
        char name[] = "/tmp/qarn-test-XXXXXX";
        m_path = ::mkdtemp(name);
    }
    ~ScratchDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the process.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string path(const std::string& name) const { return m_path + "/" + name; }

    std::string write(const std::string& name, const std::string& content, bool executable = false) const
    {
        const std::string file = path(name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
        if (executable)
            ::chmod(file.c_str(), 0755);
        return file;
    }

    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string m_path;
};

} // namespace QarnTest
