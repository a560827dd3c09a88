// Writes flat zip archives of files and folders, with per-folder limits, through QuaZip.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Qarnet {

class ZipArchive : public QObject
{
    Q_OBJECT
public:
    explicit ZipArchive(QObject* parent = nullptr);

    // Gathers the inputs (files as they are, folders through recurseAddDir) and writes the archive.
    bool compress(const QStringList& inputs, const QString& zipPath, const QString& comment,
                  int filesPerFolder, qint64 largestFile);
    void recurseAddDir(const QDir& folder, QStringList& files, int filesPerFolder, qint64 largestFile);
    // The archive is created afresh, owner-only; an older file at the path is replaced.
    bool archive(const QStringList& files, const QString& zipPath, const QString& comment);
    const QByteArray& data() const;
    bool removeZipFile();
    void logMessage(const QString& text);

private:
    QString m_zipPath;
    mutable QByteArray m_data;
};

} // namespace Qarnet
