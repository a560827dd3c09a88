/*
 * Paints a filled rectangle and measures how often that happens. Each paint() records a timestamp
 * and requests the next paint, so the item keeps itself redrawing.
 */
#include "app/fpstext.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QPainter>

namespace Qarnet {

FpsText::FpsText(QQuickItem* parent)
    : QQuickPaintedItem(parent), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    setFlag(QQuickItem::ItemHasContents);
}

void FpsText::recalculateFPS()
{
    const qint64 now = m_clock();
    m_times.append(now);
    while (!m_times.isEmpty() && m_times.first() < now - 1000) {
        m_times.removeFirst();
    }
    const int count = m_times.size();
    // Averages this count with the previous one to smooth jumps, in whole numbers: 58 then 61
    // gives 59.
    m_fps = (m_previousCount + count) / 2;
    if (count != m_previousCount) {
        emit fpsChanged(m_fps);
    }
    m_previousCount = count;
}

void FpsText::paint(QPainter* painter)
{
    recalculateFPS();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(QColor(QStringLiteral("#6994bb"))));
    painter->drawRoundedRect(0, 0, int(width()), int(height()), 0, 0);
    update();
}

} // namespace Qarnet
