// The QML's "application" object: the program's version, the operating system's facts, and the
// log folder opened in the file manager.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace Qarnet {

class ScriptApp : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString version READ getVersion CONSTANT)
    Q_PROPERTY(QVariantMap platform READ getPlatform CONSTANT)

public:
    explicit ScriptApp(QObject* parent = nullptr);

    QString getVersion() const;
    QVariantMap getPlatform() const { return m_platform; }

    Q_INVOKABLE void openLogsFolder();

private:
    QVariantMap m_platform;
};

} // namespace Qarnet
