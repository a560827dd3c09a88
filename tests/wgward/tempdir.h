// A temporary folder for one test, removed with its contents when the test ends.
#pragma once

#include <filesystem>
#include <stdlib.h>
#include <string>

struct TempDir
{
    TempDir()
    {
        char name[] = "/tmp/wgward-test-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};
