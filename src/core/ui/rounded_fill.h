#pragma once

#include <QColor>
#include <QImage>
#include <QMetaObject>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace brovan {

// A rounded rectangle (a radius, a border, one colour or a horizontal gradient) drawn as a
// picture of itself: the pixels a Rectangle with those settings draws under OpenGL (its
// antialiased edges are Qt Quick's own geometry, traced and filled here), drawn through the
// GPU program and state of the page's other pictures, where a Rectangle with a radius takes
// a program of its own. On a software GPU every program the first frame uses is compiled
// before that frame shows. The picture is made where the item's edges fall inside the
// screen's pixels, again whenever the item or an ancestor moves, in the scene graph's
// update (once per frame, whatever moved how often). A plain colour is a nine-patch (its
// corners and one pixel between them, stretched); a gradient is the whole shape.
// Draws nothing under the software renderer (RoundedFill.qml shows a Rectangle there).
class RoundedFillPicture : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY changed)
    // In place of the colour: [[position, colour], …] from left (0) to right (1).
    Q_PROPERTY(QVariantList gradientStops READ gradientStops WRITE setGradientStops NOTIFY changed)
public:
    explicit RoundedFillPicture(QQuickItem* parent = nullptr);
    ~RoundedFillPicture() override;

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);
    QVariantList gradientStops() const { return m_gradientStops; }
    void setGradientStops(const QVariantList& stops);

    struct Stop {
        double position;
        QColor colour;
    };
    // The picture of a rounded rectangle of width × height (in the item's units, at the
    // given scale of screen pixels) whose left, top, right and bottom edges fall at those
    // fractions of a pixel, with one transparent pixel (or more, up to the next pixel's
    // edge) all round. nine-patch: only its corners and one pixel between them (the size
    // is then that of the patch, see patchBorder).
    static QImage picture(double scale, const double edges[4], double radius, double pen, const QColor& border,
        const std::vector<Stop>& stops, double width, double height, bool ninePatch);
    // The corner of a nine-patch in the picture's pixels (drawn one to one; the middle is stretched).
    static int patchBorder(double radiusPixels, double penPixels);

signals:
    void changed();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void watchAncestors();

    QColor m_color = Qt::transparent;
    qreal m_radius = 0;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 1;
    QVariantList m_gradientStops;
    std::vector<Stop> m_stops;
    std::vector<QMetaObject::Connection> m_watching;
};

} // namespace brovan
