#include "core/ui/rounded_fill.h"

#include <QMutex>
#include <QMutexLocker>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGTextureMaterial>
#include <QCache>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace brovan {

namespace {

// A colour as Qt Quick gives it to the GPU for a Rectangle: premultiplied, each channel
// rounded to a byte, so that the inside of a picture holds the very bytes a Rectangle draws.
struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

Colour premultiplied(const QColor& c)
{
    float r, g, b, a;
    c.getRgbF(&r, &g, &b, &a);
    return {float(qRound(r * a * 255)), float(qRound(g * a * 255)), float(qRound(b * a * 255)), float(qRound(a * 255))};
}

// A gradient's colour between two stops, as the Rectangle's geometry computes it: each
// side scaled and cut to whole bytes, then added.
Colour blend(const Colour& x, const Colour& y, float t)
{
    const auto part = [](float v, float f) { return std::floor(v * f); };
    return {part(x.r, 1 - t) + part(y.r, t), part(x.g, 1 - t) + part(y.g, t), part(x.b, 1 - t) + part(y.b, t),
        part(x.a, 1 - t) + part(y.a, t)};
}

struct ColourStop {
    double position;
    Colour colour;
};

Colour along(const std::vector<ColourStop>& stops, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    if (t < stops.front().position)
        return stops.front().colour;
    for (size_t i = 1; i < stops.size(); ++i)
        if (stops[i - 1].position <= t && stops[i].position > t)
            return blend(stops[i - 1].colour, stops[i].colour,
                float((t - stops[i - 1].position) / (stops[i].position - stops[i - 1].position)));
    return stops.back().colour;
}

struct Vertex {
    double x, y;
    Colour colour;
};

// The vertices and triangles of a rounded Rectangle with antialiasing as Qt Quick's
// rectangle node lays them out: rows from the top (from the left for a horizontal
// gradient) of a fill strip, the inner ramp, the border and the outer ramp. Its smooth
// shader moves each vertex along each axis of its offset by at most half a pixel (by the
// whole offset when that is shorter), which makes the one-pixel ramp of the edges: the
// vertices here are already moved, at the given scale.
class RoundedGeometry {
public:
    std::vector<Vertex> vertices;
    std::vector<int> triangles;

    RoundedGeometry(double width, double height, double radiusAsked, double penAsked, const Colour& border,
        const std::vector<ColourStop>& stops, bool vertical, double scale)
    {
        const double primaryLength = vertical ? height : width;
        const double secondaryLength = vertical ? width : height;
        const double pen = std::min(std::min(width, height) * 0.5, penAsked);
        const double radius = std::min(std::min(width, height) * 0.5, radiusAsked);
        const double innerRadius = std::max(radius - pen, 0.01);
        const double delta = std::min(width, height) * 0.5;
        const double half = 0.5 / scale;
        const int segments = std::clamp(int(std::ceil(radius * (M_PI / 6))), 3, 18);
        const Colour transparent{};
        const bool gradient = stops.size() > 1;
        Colour fill = stops.front().colour;

        // Stops at the ends are the ends' colours, not rows of their own.
        size_t nextStop = 0;
        while (nextStop < stops.size() && stops[nextStop].position <= pen / primaryLength)
            ++nextStop;
        int lastStop = int(stops.size()) - 1;
        while (lastStop >= int(nextStop) && stops[size_t(lastStop)].position >= 1 - pen / primaryLength)
            --lastStop;

        std::vector<int> fillStrip;
        std::vector<int> innerHead, innerTail, borderHead, borderTail, outerHead, outerTail;
        const auto add = [&](double primary, double secondary, const Colour& colour, double dPrimary, double dSecondary) {
            const auto push = [half](double d) { return d == 0 ? 0.0 : std::copysign(std::min(std::abs(d), half), d); };
            const double p = primary + push(dPrimary), q = secondary + push(dSecondary);
            vertices.push_back(vertical ? Vertex{q, p, colour} : Vertex{p, q, colour});
            return int(vertices.size()) - 1;
        };

        const double step = 0.5 * M_PI / segments;
        const double cosStep = std::cos(step), sinStep = std::sin(step);
        double prevPrimary = 0, prevLeft = 0, prevRight = 0;
        for (int part = 0; part < 2; ++part) {
            double c = 1.0 - part, s = part;
            const double innerCentre = part == 0 ? innerRadius + pen : primaryLength - innerRadius - pen;
            const double outerCentre = part == 0 ? radius : primaryLength - radius;
            for (int i = 0; i <= segments; ++i) {
                const double primary = innerCentre - innerRadius * c;
                const double left = innerRadius + pen - innerRadius * s;
                const double right = secondaryLength - innerRadius - pen + innerRadius * s;
                const double outerPrimary = outerCentre - radius * c;
                const double outerLeft = radius - radius * s;
                const double outerRight = secondaryLength - radius + radius * s;

                while (pen == 0 && int(nextStop) <= lastStop && stops[nextStop].position <= primary / primaryLength) {
                    const double at = stops[nextStop].position * primaryLength;
                    const double t = (at - prevPrimary) / (primary - prevPrimary);
                    const double atLeft = prevLeft * (1 - t) + t * left;
                    const double atRight = prevRight * (1 - t) + t * right;
                    const Colour colour = along(stops, at / primaryLength);
                    const bool lower = stops[nextStop].position > 0.5;
                    const double dp = lower ? std::min(0.0, primaryLength - at - delta) : std::max(0.0, delta - at);
                    const int fr = add(at, atRight, colour, dp, secondaryLength - atRight - delta);
                    const int fl = add(at, atLeft, colour, dp, delta - atLeft);
                    const int tr = add(at, atRight, transparent, lower ? delta : -delta, delta);
                    const int tl = add(at, atLeft, transparent, lower ? delta : -delta, -delta);
                    fillStrip.insert(fillStrip.end(), {fr, fl});
                    innerHead.insert(innerHead.end(), {tr, fr});
                    innerTail.insert(innerTail.end(), {fl, tl});
                    prevPrimary = at;
                    prevLeft = atLeft;
                    prevRight = atRight;
                    ++nextStop;
                }
                if (gradient)
                    fill = along(stops, primary / primaryLength);

                const double dp = part ? std::min(0.0, primaryLength - primary - delta) : std::max(0.0, delta - primary);
                const int fr = add(primary, right, fill, dp, secondaryLength - right - delta);
                const int fl = add(primary, left, fill, dp, delta - left);
                fillStrip.insert(fillStrip.end(), {fr, fl});
                const double out = part ? delta : -delta;
                if (pen > 0) {
                    const int br = add(primary, right, border, -0.49 * pen * c, 0.49 * pen * s);
                    const int bl = add(primary, left, border, -0.49 * pen * c, -0.49 * pen * s);
                    const int obr = add(outerPrimary, outerRight, border, 0.49 * pen * c, -0.49 * pen * s);
                    const int obl = add(outerPrimary, outerLeft, border, 0.49 * pen * c, 0.49 * pen * s);
                    const int tr = add(outerPrimary, outerRight, transparent, out, delta);
                    const int tl = add(outerPrimary, outerLeft, transparent, out, -delta);
                    innerHead.insert(innerHead.end(), {br, fr});
                    innerTail.insert(innerTail.end(), {fl, bl});
                    borderHead.insert(borderHead.end(), {obr, br});
                    borderTail.insert(borderTail.end(), {bl, obl});
                    outerHead.insert(outerHead.end(), {tr, obr});
                    outerTail.insert(outerTail.end(), {obl, tl});
                } else {
                    const int tr = add(primary, right, transparent, out, delta);
                    const int tl = add(primary, left, transparent, out, -delta);
                    innerHead.insert(innerHead.end(), {tr, fr});
                    innerTail.insert(innerTail.end(), {fl, tl});
                }
                prevPrimary = primary;
                prevLeft = left;
                prevRight = right;
                const double was = c;
                c = c * cosStep - s * sinStep;
                s = s * cosStep + was * sinStep;
            }
        }
        // The ramps and the border are closed strips: the right side from the last row up,
        // then the left side down, and back to the start.
        const auto ring = [](const std::vector<int>& head, const std::vector<int>& tail) {
            std::vector<int> strip{tail[tail.size() - 2], tail.back()};
            for (size_t i = head.size(); i >= 2; i -= 2)
                strip.insert(strip.end(), {head[i - 1], head[i - 2]});
            strip.insert(strip.end(), tail.begin(), tail.end());
            return strip;
        };
        addStrip(fillStrip);
        addStrip(ring(innerHead, innerTail));
        if (pen > 0) {
            addStrip(ring(borderHead, borderTail));
            addStrip(ring(outerHead, outerTail));
        }
    }

private:
    void addStrip(const std::vector<int>& strip)
    {
        for (size_t i = 2; i < strip.size(); ++i)
            triangles.insert(triangles.end(), {strip[i - 2], strip[i - 1], strip[i]});
    }
};

// Draws the geometry as the GPU does, one sample at each pixel's centre: the colour
// interpolated across the triangle that holds it, transparent where none does.
void rasterise(const RoundedGeometry& shape, double scale, double originX, double originY, QImage& picture)
{
    picture.fill(Qt::transparent);
    for (size_t t = 0; t + 2 < shape.triangles.size(); t += 3) {
        const Vertex* v[3] = {&shape.vertices[size_t(shape.triangles[t])], &shape.vertices[size_t(shape.triangles[t + 1])],
            &shape.vertices[size_t(shape.triangles[t + 2])]};
        double x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = originX + v[k]->x * scale;
            y[k] = originY + v[k]->y * scale;
        }
        const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (std::abs(area) < 1e-9)
            continue;
        const int x0 = std::max(0, int(std::floor(std::min({x[0], x[1], x[2]}) - 0.5)));
        const int x1 = std::min(picture.width() - 1, int(std::ceil(std::max({x[0], x[1], x[2]}))));
        const int y0 = std::max(0, int(std::floor(std::min({y[0], y[1], y[2]}) - 0.5)));
        const int y1 = std::min(picture.height() - 1, int(std::ceil(std::max({y[0], y[1], y[2]}))));
        for (int py = y0; py <= y1; ++py) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(py));
            for (int px = x0; px <= x1; ++px) {
                const double cx = px + 0.5, cy = py + 0.5;
                double w[3];
                for (int k = 0; k < 3; ++k) {
                    const int a = (k + 1) % 3, b = (k + 2) % 3;
                    w[k] = ((x[b] - x[a]) * (cy - y[a]) - (cx - x[a]) * (y[b] - y[a])) / area;
                }
                if (w[0] < -1e-9 || w[1] < -1e-9 || w[2] < -1e-9)
                    continue;
                const auto channel = [&](float Colour::*c) {
                    return std::clamp(int(std::lround(w[0] * v[0]->colour.*c + w[1] * v[1]->colour.*c + w[2] * v[2]->colour.*c)), 0, 255);
                };
                line[px] = qRgba(channel(&Colour::r), channel(&Colour::g), channel(&Colour::b), channel(&Colour::a));
            }
        }
    }
}

// Pictures already made, by their settings: the same field ground or chip is made once.
QMutex pictureLock;
QCache<QString, QImage>& pictures()
{
    static QCache<QString, QImage> cache(4 << 20); // in bytes
    return cache;
}

// The edge's fraction of a pixel, to a 64th (the pictures of nearly the same place are one).
double fractionOf(double v)
{
    const double f = std::round((v - std::floor(v)) * 64) / 64;
    return f >= 1 ? 0 : f;
}

// A geometry node that owns its texture and both materials, as an Image's node: the
// opaque-texture material at full opacity, the texture material (which applies the
// opacity) below it, so that the picture draws through the same program and state as
// the page's Images.
class PictureNode final : public QSGGeometryNode {
public:
    PictureNode() : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0)
    {
        m_geometry.setDrawingMode(QSGGeometry::DrawTriangleStrip);
        setGeometry(&m_geometry);
        QSGOpaqueTextureMaterial* const both[] = {&m_opaque, &m_translucent};
        for (QSGOpaqueTextureMaterial* m : both) {
            m->setFiltering(QSGTexture::Linear);
            m->setMipmapFiltering(QSGTexture::None);
            m->setHorizontalWrapMode(QSGTexture::ClampToEdge);
            m->setVerticalWrapMode(QSGTexture::ClampToEdge);
            m->setFlag(QSGMaterial::Blending, true);
        }
        setOpaqueMaterial(&m_opaque);
        setMaterial(&m_translucent);
    }
    QSGGeometry m_geometry;
    QSGOpaqueTextureMaterial m_opaque;
    QSGTextureMaterial m_translucent;
    std::unique_ptr<QSGTexture> m_texture;
    QString m_key;
};

} // namespace

int RoundedFillPicture::patchBorder(double radiusPixels, double penPixels)
{
    // The transparent pixel, a part pixel where the edge does not fall on a pixel's edge,
    // the curve, and one pixel of the straight edge: the stretched middle and its
    // neighbours (which smoothing mixes in) are then alike.
    return int(std::ceil(std::max({radiusPixels, penPixels, 0.0}))) + 3;
}

QImage RoundedFillPicture::picture(double scale, const double edges[4], double radius, double pen, const QColor& border,
    const std::vector<Stop>& stops, double width, double height, bool ninePatch)
{
    std::vector<ColourStop> colours;
    for (const Stop& s : stops)
        colours.push_back({s.position, premultiplied(s.colour)});
    if (colours.empty())
        colours.push_back({0, Colour{}});
    std::stable_sort(colours.begin(), colours.end(), [](const ColourStop& x, const ColourStop& y) { return x.position < y.position; });
    // The gap between the right (bottom) edge and the next pixel's edge.
    const double gapRight = edges[2] > 0 ? 1 - edges[2] : 0;
    const double gapBottom = edges[3] > 0 ? 1 - edges[3] : 0;
    int pictureWidth = 0, pictureHeight = 0;
    if (ninePatch) {
        pictureWidth = pictureHeight = 2 * patchBorder(radius * scale, pen * scale) + 1;
    } else {
        pictureWidth = int(std::lround(2 + edges[0] + width * scale + gapRight));
        pictureHeight = int(std::lround(2 + edges[1] + height * scale + gapBottom));
    }
    const double w = (pictureWidth - 2 - edges[0] - gapRight) / scale;
    const double h = (pictureHeight - 2 - edges[1] - gapBottom) / scale;
    QImage image(std::max(1, pictureWidth), std::max(1, pictureHeight), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (w <= 0 || h <= 0)
        return image;
    // A gradient lies across the Rectangle's length, top to bottom unless it is
    // horizontal (as all of these are).
    const RoundedGeometry shape(w, h, radius, pen, premultiplied(border), colours, colours.size() < 2, scale);
    rasterise(shape, scale, 1 + edges[0], 1 + edges[1], image);
    return image;
}

RoundedFillPicture::RoundedFillPicture(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    connect(this, &RoundedFillPicture::changed, this, &QQuickItem::update);
}

RoundedFillPicture::~RoundedFillPicture()
{
    for (const auto& c : m_watching)
        disconnect(c);
}

void RoundedFillPicture::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit changed();
}

void RoundedFillPicture::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    emit changed();
}

void RoundedFillPicture::setBorderColor(const QColor& color)
{
    if (color == m_borderColor)
        return;
    m_borderColor = color;
    emit changed();
}

void RoundedFillPicture::setBorderWidth(qreal width)
{
    if (width == m_borderWidth)
        return;
    m_borderWidth = width;
    emit changed();
}

void RoundedFillPicture::setGradientStops(const QVariantList& stops)
{
    m_gradientStops = stops;
    m_stops.clear();
    for (const QVariant& stop : stops) {
        const QVariantList pair = stop.toList();
        if (pair.size() == 2)
            m_stops.push_back({pair[0].toDouble(), pair[1].value<QColor>()});
    }
    emit changed();
}

void RoundedFillPicture::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

void RoundedFillPicture::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged || change == ItemSceneChange)
        watchAncestors();
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}

void RoundedFillPicture::watchAncestors()
{
    // Where the edges fall in the screen's pixels changes with every ancestor's move: the
    // picture is made again at the next frame (update() asks for one update a frame).
    for (const auto& c : m_watching)
        disconnect(c);
    m_watching.clear();
    for (QQuickItem* item = parentItem(); item; item = item->parentItem()) {
        m_watching.push_back(connect(item, &QQuickItem::xChanged, this, &QQuickItem::update));
        m_watching.push_back(connect(item, &QQuickItem::yChanged, this, &QQuickItem::update));
        m_watching.push_back(connect(item, &QQuickItem::parentChanged, this, &RoundedFillPicture::watchAncestors));
    }
}

QSGNode* RoundedFillPicture::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<PictureNode*>(old);
    QQuickWindow* w = window();
    const bool software = w && w->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    const double scale = w ? w->effectiveDevicePixelRatio() : 1.0;
    // As a Rectangle takes them: the radius at most half the shorter side, the border in
    // whole pixels and none of a transparent colour.
    const double pen = m_borderColor.alpha() > 0 ? std::max(0.0, std::round(m_borderWidth * scale)) / scale : 0;
    const bool gradient = m_stops.size() > 1;
    const bool drawn = !software && width() > 0 && height() > 0 && (pen > 0 || gradient || m_color.alpha() > 0);
    if (!drawn) {
        delete node;
        return nullptr;
    }
    const double radius = std::max(0.0, std::min({m_radius, width() / 2, height() / 2}));
    const QPointF at = mapToScene(QPointF(0, 0));
    const double edges[4] = {fractionOf(at.x() * scale), fractionOf(at.y() * scale), fractionOf((at.x() + width()) * scale),
        fractionOf((at.y() + height()) * scale)};
    const double gapRight = edges[2] > 0 ? 1 - edges[2] : 0;
    const double gapBottom = edges[3] > 0 ? 1 - edges[3] : 0;
    // The picture's extent in its own pixels, from the whole pixel left of (above) the
    // shape to the one right of (below) it.
    const double outerWidth = std::round(width() * scale + edges[0] + gapRight + 2);
    const double outerHeight = std::round(height() * scale + edges[1] + gapBottom + 2);
    const int patch = patchBorder(radius * scale, pen * scale);
    const bool ninePatch = !gradient && outerWidth >= 2 * patch + 1 && outerHeight >= 2 * patch + 1;

    QString key = QString::asprintf("%g/%g,%g,%g,%g/%g/%g/%08x/", scale, edges[0], edges[1], edges[2], edges[3], radius, pen,
        m_borderColor.rgba());
    if (gradient) {
        for (const Stop& s : m_stops)
            key += QString::asprintf("%08x@%g,", s.colour.rgba(), s.position);
    } else {
        key += QString::asprintf("%08x", m_color.rgba());
    }
    if (!ninePatch)
        key += QString::asprintf("/%gx%g", width(), height());

    if (!node)
        node = new PictureNode;
    if (node->m_key != key || !node->m_texture) {
        QImage image;
        {
            QMutexLocker lock(&pictureLock);
            if (const QImage* made = pictures().object(key))
                image = *made;
        }
        if (image.isNull()) {
            std::vector<Stop> stops = m_stops;
            if (!gradient)
                stops = {{0, m_color}};
            image = picture(scale, edges, radius, pen, m_borderColor, stops, width(), height(), ninePatch);
            QMutexLocker lock(&pictureLock);
            pictures().insert(key, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes(), 1 << 20)));
        }
        node->m_texture.reset(w->createTextureFromImage(image, QQuickWindow::TextureCanUseAtlas));
        node->m_opaque.setTexture(node->m_texture.get());
        node->m_translucent.setTexture(node->m_texture.get());
        node->m_key = key;
        node->markDirty(QSGNode::DirtyMaterial);
    }

    // The corners one to one, the middle stretched; in the item's units, from the whole
    // pixel before the shape to the one after it.
    const QSizeF size = node->m_texture->textureSize();
    const QRectF sub = node->m_texture->normalizedTextureSubRect();
    const double left = -(1 + edges[0]) / scale, top = -(1 + edges[1]) / scale;
    const double xs[4] = {left, left + patch / scale, left + (outerWidth - patch) / scale, left + outerWidth / scale};
    const double ys[4] = {top, top + patch / scale, top + (outerHeight - patch) / scale, top + outerHeight / scale};
    const double us[4] = {0, patch / size.width(), 1 - patch / size.width(), 1};
    const double vs[4] = {0, patch / size.height(), 1 - patch / size.height(), 1};
    // One triangle strip, as an Image's quad is (rows of cells joined by repeated
    // vertices): the pictures then go into the same batches as the page's Images.
    const int cells = ninePatch ? 3 : 1;
    const int corners = cells + 1;
    const auto corner = [&](int i, int j) {
        const int xi = ninePatch ? i : i * 3, yj = ninePatch ? j : j * 3;
        return std::array<float, 4>{float(xs[xi]), float(ys[yj]), float(sub.x() + us[xi] * sub.width()),
            float(sub.y() + vs[yj] * sub.height())};
    };
    std::vector<std::array<float, 4>> strip;
    for (int j = 0; j < cells; ++j) {
        if (j > 0)
            strip.push_back(corner(0, j)); // the join: two degenerate triangles
        for (int i = 0; i < corners; ++i) {
            strip.push_back(corner(i, j));
            strip.push_back(corner(i, j + 1));
        }
        if (j + 1 < cells)
            strip.push_back(corner(cells, j + 1));
    }
    QSGGeometry* g = node->geometry();
    g->allocate(int(strip.size()));
    auto* v = g->vertexDataAsTexturedPoint2D();
    for (size_t k = 0; k < strip.size(); ++k)
        v[k].set(strip[k][0], strip[k][1], strip[k][2], strip[k][3]);
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace brovan
