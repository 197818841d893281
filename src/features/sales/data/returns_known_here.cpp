#include "features/sales/data/returns_known_here.h"

#include "core/database/db_epoch.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace {

QString entryKey(const QString& document, const QString& lineKey)
{
    return document + QChar(u'\x1f') + lineKey;
}

} // namespace

ReturnsKnownHere& ReturnsKnownHere::sales()
{
    static ReturnsKnownHere* known = [] {
        auto* k = new ReturnsKnownHere;
        QObject::connect(&DbEpoch::instance(), &DbEpoch::advanced, &DbEpoch::instance(), [k] { k->clear(); });
        return k;
    }();
    return *known;
}

QString ReturnsKnownHere::lineKey(const std::optional<QString>& productId, const QString& description)
{
    return productId && !productId->isEmpty() ? u"p|"_s + *productId : u"d|"_s + description;
}

void ReturnsKnownHere::add(const QString& document, const QString& lineKey, double quantity)
{
    if (quantity > 0)
        m_returned[entryKey(document, lineKey)] += quantity;
}

double ReturnsKnownHere::returned(const QString& document, const QString& lineKey) const
{
    return m_returned.value(entryKey(document, lineKey), 0);
}

} // namespace brovan
