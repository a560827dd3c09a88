/*
 * Extends the process-wide default TLS configuration with one CA file, using a static flag under a
 * mutex so that concurrent callers cannot both change it.
 */
#include "foundation/extraca.h"

#include <QDebug>
#include <QMutex>
#include <QSslConfiguration>

namespace Qarnet {
namespace Utils {

void trustExtraCa(const QString& caFile)
{
    static QMutex mutex;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (done || caFile.isEmpty()) {
        return;
    }
    // Set before the file is read, so an unreadable file is not tried again; an empty name leaves
    // it unset.
    done = true;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (configuration.addCaCertificates(caFile)) {
        QSslConfiguration::setDefaultConfiguration(configuration);
    } else {
        qWarning().noquote() << "{Utils} Cannot read the CA file" << caFile;
    }
}

} // namespace Utils
} // namespace Qarnet
