// A synchronous front for the system keychain, bound to one service name.
#include "foundation/settings/appkeychain.h"

#include <QDebug>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace Qarnet {
namespace Utils {

namespace {

// Runs the job to its end; true when it reports no error.
bool runJob(QKeychain::Job& job, const QString& key)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&loop, &finished] {
        finished = true;
        loop.quit();
    });
    job.start();
    // The job may have finished inside start() already (no bus, for one).
    if (!finished)
        loop.exec();
    return job.error() == QKeychain::NoError;
}

void logResult(bool ok, const char* success, const char* failure, const QString& key,
               const QKeychain::Job& job)
{
    QDebug line = qDebug().nospace();
    if (ok) {
        line << success << key;
    } else {
        line << failure << key;
        line.noquote() << ", error text: " << job.errorString();
    }
}

} // namespace

AppKeychain::AppKeychain(const QString& service) : m_service(service) {}

bool AppKeychain::save(const QString& key, const QString& text)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setTextData(text);
    const bool ok = runJob(job, key);
    logResult(ok, "Keychain: Data stored successfully for account ",
              "Keychain: Storing data failed for account ", key, job);
    return ok;
}

bool AppKeychain::remove(const QString& key)
{
    QKeychain::DeletePasswordJob job(m_service);
    const bool ok = runJob(job, key);
    logResult(ok, "Keychain: Data deleted successfully for account:",
              "Keychain: Deleting data failed for account ", key, job);
    return ok;
}

QString AppKeychain::restore(const QString& key, bool* ok) const
{
    QKeychain::ReadPasswordJob job(m_service);
    const bool read = runJob(job, key);
    logResult(read, "Keychain: Data restored successfully for account ",
              "Keychain: Restoring data failed for account ", key, job);
    if (ok)
        *ok = read;
    return read ? job.textData() : QString();
}

} // namespace Utils
} // namespace Qarnet
