// Online check: one asynchronous name lookup whose success says the machine can resolve names.
#pragma once

#include <QHostInfo>
#include <QObject>
#include <QString>

namespace Qarnet {
namespace Utils {

class Host : public QObject
{
    Q_OBJECT
public:
    explicit Host(QObject* parent = nullptr);

    // Looks up hostName, or a fresh random name under the leak-test domain when it is empty;
    // returns at once, the answer follows as lookedUp.
    void checkInternetConnection(const QString& hostName);
    QString hostName() const;

    // 15 letters and digits, from a generator seeded anew from /dev/urandom.
    static QString randomLabel();
    // A random label, a dot and the leak-test domain.
    static QString leakTestName();

signals:
    void lookedUp(bool status);

public slots:
    void onLookedUp(QHostInfo hostInfo);

private:
    QString m_hostName;
};

} // namespace Utils
} // namespace Qarnet
