// Start and stop of the crash reporter: a fatal signal leaves a report with a backtrace in the
// local report folder; nothing is uploaded.
#pragma once

namespace Qarnet {

// databasePath: the report folder (made when missing). handlerPath: the external handler
// program of other platforms; here reports are written in-process, so it is not used.
// dsn: where reports would be sent; empty keeps them local, and nothing is sent in any case.
bool startSentry(const char* databasePath, const char* handlerPath, const char* dsn);
// Puts the previous signal handlers back; harmless when called again or without a start.
void stopSentry();

} // namespace Qarnet
