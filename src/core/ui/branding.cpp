#include "core/ui/branding.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace brovan::Branding {

namespace {

constexpr std::array<int, 8> iconSizes{16, 24, 32, 48, 64, 128, 256, 512};

// Reads each PNG only when a size is first asked for. Qt's own engine decodes every
// file it is given at once, and the icon's eight sizes took about 80 ms of the start
// (the 512 px one most of it) before the window showed anything.
class AppIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // The smallest file at least as large as asked, else the largest.
        const int wanted = std::max(size.width(), size.height());
        size_t at = iconSizes.size() - 1;
        for (size_t i = 0; i < iconSizes.size(); ++i) {
            if (iconSizes[i] >= wanted) {
                at = i;
                break;
            }
        }
        QPixmap& p = m_loaded[at];
        if (p.isNull())
            p = QPixmap(appIconPath(iconSizes[at]));
        if (p.isNull() || p.size() == size || size.isEmpty())
            return p;
        return p.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> out;
        for (const int s : iconSizes)
            out << QSize(s, s);
        return out;
    }

    QIconEngine* clone() const override { return new AppIconEngine(*this); }
    QString key() const override { return u"BrovanAppIcon"_s; }

private:
    std::array<QPixmap, iconSizes.size()> m_loaded;
};

} // namespace

QString appIconPath(int size)
{
    return u":/assets/branding/app-icon-%1.png"_s.arg(size);
}

QIcon appIcon()
{
    return QIcon(new AppIconEngine);
}

} // namespace brovan::Branding
