// What a child of the tool inherits: its three standard streams and nothing else of the tool's.
#pragma once

namespace Qarnet::Dnsward {

class ChildDescriptors
{
public:
    // Marks every descriptor above standard error close-on-exec. For the forked child just before
    // exec: async-signal-safe, and marking instead of closing keeps an exec-error pipe working.
    static void keepOnlyStandardStreams();
};

} // namespace Qarnet::Dnsward
