// The extra CA lands in the process's default TLS configuration, once, whoever asks first.
#include "foundation/extraca.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>

class TestExtraCa : public QObject
{
    Q_OBJECT

private slots:
    void trustsOnceForTheProcess()
    {
        const QString ca = qEnvironmentVariable("QARN_BUILD_DIR") + QStringLiteral("/pki/ca.crt");
        const QList<QSslCertificate> caCerts = QSslCertificate::fromPath(ca);
        QCOMPARE(caCerts.size(), 1);
        const int before = QSslConfiguration::defaultConfiguration().caCertificates().size();

        // An empty name neither trusts anything nor uses up the one call.
        Qarnet::Utils::trustExtraCa(QString());
        QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates().size(), before);

        Qarnet::Utils::trustExtraCa(ca);
        const QList<QSslCertificate> after = QSslConfiguration::defaultConfiguration().caCertificates();
        QVERIFY(after.contains(caCerts.first()));
        QCOMPARE(after.size(), before + 1);

        // A second caller (the updater after the web API client) adds nothing twice.
        Qarnet::Utils::trustExtraCa(ca);
        QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates().size(), before + 1);
    }
};

QTEST_GUILESS_MAIN(TestExtraCa)
#include "test_extraca.moc"
