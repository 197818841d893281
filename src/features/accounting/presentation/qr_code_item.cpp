/*
 * Encodes the text into a grid of QR modules when the text changes and keeps that grid, so a
 * repaint only fills squares.
 */
#include "features/accounting/presentation/qr_code_item.h"

#include "core/utils/assign.h"
#include "features/accounting/domain/qr_code.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace brovan {

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString& text)
{
    if (!assignIfChanged(m_text, text))
        return;
    m_modules = qrModules(text);
    emit textChanged();
    update();
}

void QrCodeItem::paint(QPainter* painter)
{
    painter->fillRect(boundingRect(), Qt::white);
    const int n = int(m_modules.size());
    if (n == 0)
        return;
    // Four modules of quiet zone on each side, whole pixels per module so it scans.
    const int total = n + 8;
    const qreal side = std::min(width(), height());
    // With 25 modules in an item 200 by 200, 200 / 33 is 6.06, so each module gets 6 pixels and x0
    // is 25. The minimum of one pixel means that in a smaller item the code outgrows the item.
    const qreal cell = std::max<qreal>(1, std::floor(side / total));
    const qreal x0 = std::floor((width() - cell * n) / 2);
    const qreal y0 = std::floor((height() - cell * n) / 2);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (m_modules[size_t(y)][size_t(x)])
                painter->fillRect(QRectF(x0 + x * cell, y0 + y * cell, cell, cell), Qt::black);
}

} // namespace brovan
