// wgward: brings a WireGuard tunnel up and down for the daemon and reports it to the GUI.
#include "controller.h"
#include "opts.h"

#include <iostream>

int main(int argc, char* argv[])
{
    const auto parsed = wgward::Opts::parse(argc, argv, std::cout, std::cerr);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    return wgward::Controller::main(std::get<wgward::Opts>(parsed));
}
