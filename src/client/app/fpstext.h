// A QML item that repaints every frame and counts the frames of the last second.
#pragma once

#include <QList>
#include <QQuickPaintedItem>

#include <functional>

namespace Qarnet {

class FpsText : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(int fps READ fps NOTIFY fpsChanged)

public:
    // Milliseconds since the epoch.
    using Clock = std::function<qint64()>;

    explicit FpsText(QQuickItem* parent = nullptr);

    Q_INVOKABLE int fps() const { return m_fps; }
    void paint(QPainter* painter) override;

    // Counts one frame at the clock's time.
    void recalculateFPS();
    void setClock(Clock clock) { m_clock = std::move(clock); }

signals:
    void fpsChanged(int fps);

private:
    int m_fps = 0;
    int m_previousCount = 0;
    QList<qint64> m_times;
    Clock m_clock;
};

} // namespace Qarnet
