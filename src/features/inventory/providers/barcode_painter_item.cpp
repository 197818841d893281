/*
 * Draws a value as a Code 128 symbol sized to the item. Setting a different value schedules a
 * repaint, and painting walks the encoder's element list, where bars and caption text arrive
 * together and are told apart by their flags.
 */
#include "features/inventory/providers/barcode_painter_item.h"

#include "core/export/code128.h"
#include "core/ui/fonts.h"
#include "core/utils/assign.h"

#include <QFontMetricsF>
#include <QPainter>

namespace brovan {

BarcodePainterItem::BarcodePainterItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false); // crisp bar edges
}

void BarcodePainterItem::setValue(const QString& value)
{
    if (!assignIfChanged(m_value, value))
        return;
    emit valueChanged();
    update(); // repainted only when the value changes
}

void BarcodePainterItem::paint(QPainter* painter)
{
    if (m_value.isEmpty() || !Code128::isValid(m_value))
        return;
    const QRectF box(0, 0, width(), height());
    for (const Code128Element& e : Code128::layout(m_value, box, true, textHeight)) {
        if (e.isText) {
            QFont font = Fonts::applicationFont();
            // Qt accepts only pixel sizes above 0, so a height below 1 is raised to 1.
            font.setPixelSize(std::max(1, int(e.rect.height())));
            painter->setFont(font);
            painter->setPen(Qt::black);
            const QString text = QFontMetricsF(font).elidedText(e.text, Qt::ElideRight, e.rect.width());
            // The doubled height leaves room for a font line taller than its pixel size, which
            // drawText would otherwise clip.
            painter->drawText(QRectF(e.rect.left(), e.rect.top(), e.rect.width(), e.rect.height() * 2),
                int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine), text);
        } else if (e.dark) {
            painter->fillRect(e.rect, Qt::black);
        }
    }
}

} // namespace brovan
