// Writes flat zip archives of files and folders, with per-folder limits, through QuaZip.
#include "foundation/diagnostics/ziparchive.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace Qarnet {

// Turns a list of files and folders into one zip and reads it back. compress expands folders
// through recurseAddDir into a list of file paths, then archive deflates them one by one into a
// new file. compress also stores the path in m_zipPath, which data and removeZipFile work on, so
// it has to run before them; a direct call to archive leaves that path unchanged.
ZipArchive::ZipArchive(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ZipArchive"));
}

void ZipArchive::logMessage(const QString& text)
{
    qDebug().noquote().nospace() << objectName() << ": " << text;
}

bool ZipArchive::compress(const QStringList& inputs, const QString& zipPath, const QString& comment,
                          int filesPerFolder, qint64 largestFile)
{
    // Set before any check, so data and removeZipFile refer to this path even when compress
    // returns false.
    m_zipPath = zipPath;
    QStringList files;
    for (const auto& input : inputs) {
        const QString path = QDir::fromNativeSeparators(input);
        const QFileInfo info(path);
        if (!info.exists()) {
            logMessage(
                QStringLiteral("Path does not exists, skipping: '%1'").arg(QDir::toNativeSeparators(path)));
            continue;
        }
        if (info.isDir()) {
            QStringList folderFiles;
            recurseAddDir(QDir(path), folderFiles, filesPerFolder, largestFile);
            files += folderFiles;
        } else {
            files.append(QDir::toNativeSeparators(path));
        }
    }
    // Missing inputs are only skipped; the call fails here when nothing at all is left to pack.
    if (files.isEmpty()) {
        logMessage(QStringLiteral("Cannot compress, empty input list"));
        return false;
    }
    logMessage(QStringLiteral("Prepare ZIP to '%1', max files in dir: %2, max file size: %3")
                   .arg(QDir::toNativeSeparators(zipPath))
                   .arg(filesPerFolder)
                   .arg(largestFile));
    for (const auto& file : files)
        logMessage(QStringLiteral("Add '%1'").arg(file));
    logMessage(QStringLiteral("Compressing..."));
    return archive(files, zipPath, comment);
}

// QDir::Time lists the newest first, so the limit keeps the most recent files. With a limit of 2
// and the entries a.log, sub, b.log, c.log, it takes a.log, whatever sub yields and b.log, then
// returns before c.log.
void ZipArchive::recurseAddDir(const QDir& folder, QStringList& files, int filesPerFolder, qint64 largestFile)
{
    // System brings in broken links, which end the scan like any link; other special files are passed over.
    const auto entries =
        folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Time);
    // Counts this folder's own files; each subfolder call starts its own count.
    int taken = 0;
    for (const auto& name : entries) {
        const QString path = QStringLiteral("%1/%2").arg(folder.path(), name);
        const QFileInfo info(path);
        // Ends this folder's scan only: files gathered so far stay in the list and the parent
        // folder's loop goes on.
        if (info.isSymLink())
            return;
        if (info.isDir()) {
            recurseAddDir(QDir(path), files, filesPerFolder, largestFile);
            continue;
        }
        // A file of exactly largestFile bytes is kept, and a skipped one does not use up the
        // limit.
        if (!info.isFile() || info.size() > largestFile)
            continue;
        files.append(QDir::toNativeSeparators(path));
        ++taken;
        // A limit of zero or less means no limit.
        if (filesPerFolder > 0 && taken >= filesPerFolder)
            return;
    }
}

bool ZipArchive::archive(const QStringList& files, const QString& zipPath, const QString& comment)
{
    // Diagnostics are private: never write through a link or into a file someone else made.
    const QByteArray nativePath = QFile::encodeName(QDir::toNativeSeparators(zipPath));
    ::unlink(nativePath.constData());
    // O_EXCL makes the open fail if something has appeared at the path since the unlink.
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    QFile output;
    if (fd < 0 || !output.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        // output owns the descriptor only once its open has succeeded; until then it must be
        // closed here.
        if (fd >= 0)
            ::close(fd);
        logMessage(QStringLiteral("ZIP open: '%1'").arg(UNZ_ERRNO));
        return false;
    }

    QuaZip zip(&output);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) {
        logMessage(QStringLiteral("ZIP open: '%1'").arg(zip.getZipError()));
        return false;
    }

    for (const auto& path : files) {
        // A file may have gone since it was listed; it is passed over and the archive goes on
        // without it.
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        QFile input(path);
        if (!input.open(QIODevice::ReadOnly)) {
            logMessage(QStringLiteral("Input file open '%1'").arg(input.errorString()));
            continue;
        }
        QuaZipFile entry(&zip);
        // The entry is named by the file name alone, which keeps the archive flat; equal names
        // from two folders give two entries of that name.
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(info.fileName(), info.filePath()), nullptr, 0,
                        Z_DEFLATED, Z_DEFAULT_COMPRESSION)) {
            logMessage(QStringLiteral("Output file open '%1'").arg(entry.getZipError()));
            return false;
        }
        char buffer[65536];
        for (;;) {
            const qint64 read = input.read(buffer, sizeof(buffer));
            if (read <= 0 || entry.write(buffer, read) != read)
                break;
        }
        // A failed write only leaves the loop above; the entry's error code turns it into a
        // failure here.
        if (entry.getZipError() != UNZ_OK) {
            logMessage(QStringLiteral("Write data '%1'").arg(entry.getZipError()));
            return false;
        }
        entry.close();
        if (entry.getZipError() != UNZ_OK) {
            logMessage(QStringLiteral("Output file close: '%1'").arg(entry.getZipError()));
            return false;
        }
        input.close();
    }

    // Must precede close, which writes the central directory and the comment at the end of the
    // file.
    if (!comment.isEmpty())
        zip.setComment(comment);
    zip.close();
    if (zip.getZipError() != 0) {
        logMessage(QStringLiteral("Zip close: %1").arg(zip.getZipError()));
        return false;
    }
    return true;
}

// Each call reads the file again into m_data, so a reference from an earlier call shows the new
// content; a missing file gives an empty array.
const QByteArray& ZipArchive::data() const
{
    m_data.clear();
    QFile file(m_zipPath);
    if (file.exists() && file.open(QIODevice::ReadOnly))
        m_data = file.readAll();
    return m_data;
}

bool ZipArchive::removeZipFile()
{
    return QFile::remove(m_zipPath);
}

} // namespace Qarnet
