/*
 * Turns numbers, units and image addresses into the text that catalogue screens show, and typed
 * text back into numbers. The number formatters share one pattern: a value that is not finite
 * becomes a zero text, a whole one is printed through qint64, and they differ in the decimals they
 * give the rest. Unit names come from the unit library, in a language passed in or read from
 * Localization at the call.
 */
#include "features/inventory/domain/catalogue_text.h"

#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"

#include <QLocale>
#include <QUrl>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::CatalogueText {

namespace {

bool isWhole(double v)
{
    // Below 1e15 a double still holds whole numbers exactly and the callers' casts to qint64
    // cannot overflow; larger values take their decimal branch.
    return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15;
}

} // namespace

QString shortNumber(double v)
{
    if (!std::isfinite(v))
        return u"0"_s;
    if (isWhole(v))
        return QString::number(qint64(v));
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

QString viewNumber(double v)
{
    if (!std::isfinite(v))
        return u"0"_s;
    if (isWhole(v))
        return QString::number(qint64(v));
    return Fmt::fixed(v);
}

QString oneDecimalNumber(double v)
{
    if (!std::isfinite(v))
        return u"0.0"_s;
    if (isWhole(v))
        return QString::number(qint64(v)) + u".0"_s;
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

QString stockState(bool tracked, double quantity, double reorderLevel)
{
    if (!tracked)
        return {};
    // Tested before the reorder level, so 0 or a negative quantity is "out" even when a level is
    // set.
    if (quantity <= 0)
        return u"out"_s;
    if (reorderLevel > 0 && quantity <= reorderLevel)
        return u"low"_s;
    return u"in"_s;
}

std::optional<double> readNumber(const QString& text)
{
    return readTypedNumber(text);
}

double parseNumber(const QString& text)
{
    return readNumber(text).value_or(0);
}

QString loadableImageUrl(const QString& url, const QString& serverBase)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return {};
    if (u.scheme() == u"https"_s)
        return url;
    const QUrl server(serverBase);
    // port(-1) gives -1 when no port is written, so an address without a port does not match a
    // server written with :80.
    if (u.scheme() == server.scheme() && u.host() == server.host() && u.port(-1) == server.port(-1))
        return url;
    return {};
}

QString boxNumber(double v)
{
    if (v == 0 || !std::isfinite(v))
        return {};
    return shortNumber(v);
}

QString unitNameIn(const QString& unit, const QString& language)
{
    const auto d = unitDef(unit);
    if (!d)
        return unit;
    return language == u"bn"_s || d->labelEn.isEmpty() ? d->label : d->labelEn;
}

QString unitName(const QString& unit)
{
    return unitNameIn(unit, Localization::instance().language());
}

QString unitNameWithSub(const QString& unit, const QList<Conversion>& conversions)
{
    // Read once, so that both names and the factor's digits use the same language.
    const QString language = Localization::instance().language();
    const QString name = unitNameIn(unit, language);
    const auto sub = subUnitOf(unit, conversions);
    if (!sub)
        return name;
    const QString factor = language == u"bn"_s ? toBnDigits(trimZeros(sub->factor)) : trimZeros(sub->factor);
    return name + u" ("_s + factor + u' ' + unitNameIn(sub->unit, language) + u')';
}

} // namespace brovan::CatalogueText
