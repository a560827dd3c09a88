// The build's extra CA, trusted besides the system's certificates by every HTTPS client of the GUI
// (the web API client and the updater each make their own access managers).
#pragma once

#include <QString>

namespace Qarnet {
namespace Utils {

// Adds the CA file's certificates to the process's default TLS configuration, once per process;
// later calls change nothing. An empty name does nothing; an unreadable file is logged.
void trustExtraCa(const QString& caFile);

} // namespace Utils
} // namespace Qarnet
