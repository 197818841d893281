#include "core/utils/fx.h"

#include "core/utils/fmt.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString Fx::code(const std::optional<QString>& currency)
{
    if (!currency)
        return QString::fromLatin1(baseCode);
    const QString c = currency->trimmed().toUpper();
    return c.isEmpty() ? QString::fromLatin1(baseCode) : c;
}

bool Fx::isForeign(const std::optional<QString>& currency)
{
    // The same answer as comparing code() with the base code, without building the
    // upper-cased text: asked once per document of every sum.
    if (!currency)
        return false;
    // A plain three-letter code (nearly every stored one) is compared in place: no
    // blanks to trim, and ASCII letters fold as the case-insensitive compare does.
    static_assert(std::char_traits<char>::length(baseCode) == 3);
    if (currency->size() == 3) {
        const QChar* u = currency->constData();
        const auto folded = [](QChar ch) { return char16_t(ch.unicode() | 0x20); };
        const auto letter = [&](QChar ch) { return ch.unicode() < 0x80 && folded(ch) >= u'a' && folded(ch) <= u'z'; };
        if (letter(u[0]) && letter(u[1]) && letter(u[2]))
            return !(folded(u[0]) == char16_t(baseCode[0] | 0x20) && folded(u[1]) == char16_t(baseCode[1] | 0x20)
                && folded(u[2]) == char16_t(baseCode[2] | 0x20));
    }
    const QStringView c = QStringView(*currency).trimmed();
    return !c.isEmpty() && c.compare(QLatin1String(baseCode), Qt::CaseInsensitive) != 0;
}

double Fx::rate(const std::optional<QString>& currency, std::optional<double> exchangeRate)
{
    if (!isForeign(currency) || !exchangeRate || !std::isfinite(*exchangeRate) || !(*exchangeRate > 0))
        return 1.0;
    return *exchangeRate;
}

QString Fx::money(double amount, const std::optional<QString>& currency)
{
    if (!isForeign(currency))
        return Fmt::money(amount);
    // The sign is the shown figure's, as Fmt gives it: the dust of a subtraction
    // (-1e-17 left of a settled balance) is "USD 0.00", never "-USD 0.00".
    QString figure = Fmt::amount(amount);
    const bool negative = figure.startsWith(u'-');
    if (negative)
        figure.remove(0, 1);
    return (negative ? u"-"_s : QString()) + code(currency) + u' ' + figure;
}

QString Fx::sqlRate(const QString& alias)
{
    const QString p = alias.isEmpty() ? QString() : alias + u'.';
    return u"(CASE WHEN "_s + p + u"currency IS NULL OR UPPER(TRIM("_s + p + u"currency)) IN ('', 'BDT') OR COALESCE("_s + p
        + u"exchange_rate, 0) <= 0 THEN 1.0 ELSE "_s + p + u"exchange_rate END)"_s;
}

} // namespace brovan
