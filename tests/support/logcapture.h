// Captures the Qt messages of a test's scope (type and text) and puts the previous handler back.
#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// While an object lives, its static handler receives the Qt messages and appends them to that
// object's list, without passing them on to the previous handler. The queries return copies made
// under the mutex, as messages may come from other threads.
class LogCapture
{
public:
    LogCapture()
    {
        // Set before the handler is installed, so the first message already finds its object.
        instance() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        // The reverse order of the constructor: messages go elsewhere before the pointer is
        // cleared.
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList texts() const
    {
        QMutexLocker locker(&m_mutex);
        QStringList result;
        for (const auto& entry : m_entries)
            result << entry.second;
        return result;
    }
    QStringList textsOfType(QtMsgType type) const
    {
        QMutexLocker locker(&m_mutex);
        QStringList result;
        for (const auto& entry : m_entries)
            if (entry.first == type)
                result << entry.second;
        return result;
    }
    // True when some message contains the needle.
    bool contains(const QString& needle) const
    {
        // texts() takes the lock itself; locking here as well would deadlock, since QMutex is not
        // recursive.
        for (const QString& text : texts())
            if (text.contains(needle))
                return true;
        return false;
    }
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_entries.clear();
    }

private:
    // Qt's handler is a plain function without a context argument, so it finds the object through
    // this static pointer.
    static LogCapture*& instance()
    {
        static LogCapture* current = nullptr;
        return current;
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (LogCapture* self = instance()) {
            QMutexLocker locker(&self->m_mutex);
            self->m_entries.append({type, text});
        }
    }

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<QPair<QtMsgType, QString>> m_entries;
};
