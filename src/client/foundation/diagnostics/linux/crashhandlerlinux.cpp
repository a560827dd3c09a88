// Fatal-signal handlers that write a crash report with a backtrace into the report folder.
#include "foundation/diagnostics/linux/crashhandlerlinux.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <array>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qarnet {
namespace Utils {

namespace {

constexpr std::array<int, 7> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr size_t kTextSize = 4096;
constexpr int kMaxFrames = 128;

// Everything the handler needs is prepared here beforehand: in the handler only
// async-signal-safe calls are made, on fixed buffers.
char g_pathPrefix[kTextSize];
char g_header[kTextSize];
char g_releaseLine[512];
char g_environmentLine[512];
bool g_installed = false;
struct sigaction g_previous[kFatalSignals.size()];
volatile sig_atomic_t g_handling = 0;
alignas(16) char g_alternateStack[64 * 1024];

void copyText(char* target, size_t size, const QByteArray& text)
{
    const size_t length = std::min(size - 1, size_t(text.size()));
    std::memcpy(target, text.constData(), length);
    target[length] = '\0';
}

void writeText(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

// Decimal text of a non-negative number into buffer; returns the buffer.
char* numberText(long value, char* buffer, size_t size)
{
    char digits[32];
    size_t count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < sizeof(digits));
    size_t i = 0;
    while (count > 0 && i + 1 < size)
        buffer[i++] = digits[--count];
    buffer[i] = '\0';
    return buffer;
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    case SIGSYS:
        return "SIGSYS";
    default:
        return "signal";
    }
}

void onFatalSignal(int signal, siginfo_t*, void*)
{
    if (!g_handling) {
        g_handling = 1;
        char name[kTextSize + 64];
        char number[32];
        std::memcpy(name, g_pathPrefix,
                    sizeof(g_pathPrefix)); // prefix is NUL-terminated, shorter than kTextSize - 64
        std::strcat(name, numberText(long(getpid()), number, sizeof(number)));
        std::strcat(name, "-");
        std::strcat(name, signalName(signal));
        std::strcat(name, ".crash.txt");
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeText(fd, g_releaseLine);
            writeText(fd, g_environmentLine);
            writeText(fd, g_header);
            writeText(fd, "signal: ");
            writeText(fd, numberText(long(signal), number, sizeof(number)));
            writeText(fd, " ");
            writeText(fd, signalName(signal));
            writeText(fd, "\nbacktrace:\n");
            void* frames[kMaxFrames];
            const int count = backtrace(frames, kMaxFrames);
            backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
        }
    }
    // The handler was installed with SA_RESETHAND, so the signal now takes its default course:
    // re-raised here, it ends the process once this handler returns (a fault repeats anyway).
    ::raise(signal);
}

} // namespace

bool CrashHandlerLinux::install(const Options& options)
{
    if (options.databasePath.isEmpty())
        return false;
    const QString folder = QFile::decodeName(options.databasePath);
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // One run's reports share the start time in their names; pid and signal finish them.
    const QByteArray prefix =
        QFile::encodeName(folder) + '/' +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd--hh-mm-ss")).toLatin1() + '-';
    if (size_t(prefix.size()) >= kTextSize - 64)
        return false;
    copyText(g_pathPrefix, sizeof(g_pathPrefix), prefix);
    copyText(g_releaseLine, sizeof(g_releaseLine), "release: " + options.release + '\n');
    copyText(g_environmentLine, sizeof(g_environmentLine), "environment: " + options.environment + '\n');
    copyText(g_header, sizeof(g_header), QByteArray());

    // backtrace() loads its unwinder on first use, which is not safe inside a handler.
    void* warmUp[2];
    backtrace(warmUp, 2);

    // A stack overflow leaves no stack for the handler on the crashing thread.
    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof(g_alternateStack);
    sigaltstack(&alternate, nullptr);

    if (g_installed)
        return true;
    struct sigaction action
    {
    };
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kFatalSignals.size(); ++i) {
        if (sigaction(kFatalSignals[i], &action, &g_previous[i]) != 0) {
            for (size_t j = 0; j < i; ++j)
                sigaction(kFatalSignals[j], &g_previous[j], nullptr);
            return false;
        }
    }
    g_installed = true;
    return true;
}

void CrashHandlerLinux::setUserId(const QByteArray& userId)
{
    copyText(g_header, sizeof(g_header), "user id: " + userId + '\n');
}

void CrashHandlerLinux::uninstall()
{
    if (!g_installed)
        return;
    for (size_t i = 0; i < kFatalSignals.size(); ++i)
        sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

} // namespace Utils
} // namespace Qarnet
