#include "core/domain/unit_library.h"

#include "core/utils/rounding.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString toString(UnitType type)
{
    return type == UnitType::count ? u"UnitType.count"_s : u"UnitType.measure"_s;
}

namespace {
UnitDef def(const char16_t* key, const char* en, UnitType type)
{
    const QString k = QString::fromUtf16(key);
    return {k, k, QString::fromLatin1(en), type};
}

const QHash<QString, QString>& aliases()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        auto add = [&m](std::initializer_list<const char*> names, const char16_t* key) {
            for (const char* n : names)
                m.insert(QString::fromLatin1(n), QString::fromUtf16(key));
        };
        add({"pcs", "unit", "piece"}, u"পিস");
        add({"dozen"}, u"ডজন");
        add({"pair"}, u"জোড়া");
        add({"set"}, u"সেট");
        add({"pack"}, u"প্যাক");
        add({"box"}, u"বক্স");
        add({"carton"}, u"কার্টন");
        add({"bag"}, u"বস্তা");
        add({"bottle"}, u"বোতল");
        add({"roll", "bundle"}, u"বান্ডিল");
        add({"strip"}, u"পাতা");
        add({"hour"}, u"ঘণ্টা");
        add({"day", "month"}, u"দিন");
        add({"kg"}, u"কেজি");
        add({"gram", "g"}, u"গ্রাম");
        add({"ton"}, u"টন");
        add({"liter", "litre", "ltr"}, u"লিটার");
        add({"ml"}, u"মিলি");
        add({"yard"}, u"গজ");
        add({"meter", "metre"}, u"মিটার");
        add({"feet", "foot"}, u"ফুট");
        add({"inch"}, u"ইঞ্চি");
        add({"plate", "portion"}, u"প্লেট");
        add({"service", "job"}, u"সার্ভিস");
        add({"sqft", "sq.ft", "sq ft", "squarefeet"}, u"বর্গফুট");
        return m;
    }();
    return map;
}

const QHash<QString, int>& unitIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> m;
        const auto& units = allUnits();
        for (int i = 0; i < units.size(); ++i)
            m.insert(units.at(i).key, i);
        return m;
    }();
    return index;
}

double round3(double x) { return Rounding::halfAway(x, 3); }

// A quantity as whole units and the sub-units left over, these to three places. A rest
// that rounds up to a whole unit is carried into it: 1.9999999999999998 kg (the dust of
// a sum) is 2 kg, never "1 kg 1000 g".
struct Mixed {
    double whole;
    double sub;
};
Mixed splitMixed(double q, double f)
{
    Mixed m{std::floor(q), 0};
    m.sub = round3((q - m.whole) * f);
    if (f > 0 && m.sub >= f) {
        m.whole += 1;
        m.sub = 0;
    }
    return m;
}
} // namespace

const QList<UnitDef>& allUnits()
{
    using enum UnitType;
    static const QList<UnitDef> units = {
        def(u"পিস", "Piece", count), def(u"ডজন", "Dozen", count), def(u"হালি", "Hali (4)", count),
        def(u"জোড়া", "Pair", count), def(u"সেট", "Set", count), def(u"প্যাক", "Pack", count),
        def(u"কার্টন", "Carton", count), def(u"বস্তা", "Sack", count), def(u"থান", "Than (bolt)", count),
        def(u"খাঁচি", "Tray", count), def(u"আঁটি", "Bundle/bunch", count), def(u"বান্ডিল", "Bundle", count),
        def(u"ড্রাম", "Drum", count), def(u"বোতল", "Bottle", count), def(u"পাতা", "Strip", count),
        def(u"বক্স", "Box", count), def(u"প্লেট", "Plate", count), def(u"সার্ভিস", "Service", count),
        def(u"দিন", "Day", count), def(u"কেজি", "Kg", measure), def(u"গ্রাম", "Gram", measure),
        def(u"মণ", "Maund", measure), def(u"পোয়া", "Poa", measure), def(u"সের", "Ser", measure),
        def(u"টন", "Ton", measure), def(u"লিটার", "Liter", measure), def(u"মিলি", "ml", measure),
        def(u"গজ", "Yard", measure), def(u"গিরা", "Gira", measure), def(u"মিটার", "Meter", measure),
        def(u"ফুট", "Foot", measure), def(u"ইঞ্চি", "Inch", measure), def(u"ঘণ্টা", "Hour", measure),
        def(u"বর্গফুট", "Sq.ft", measure),
    };
    return units;
}

const QList<Conversion>& defaultConversions()
{
    static const QList<Conversion> list = [] {
        auto c = [](const char16_t* from, const char16_t* to, double f) {
            return Conversion{QString::fromUtf16(from), QString::fromUtf16(to), f};
        };
        return QList<Conversion>{
            c(u"ডজন", u"পিস", 12), c(u"হালি", u"পিস", 4), c(u"কেজি", u"গ্রাম", 1000),
            c(u"মণ", u"কেজি", 40), c(u"পোয়া", u"কেজি", 0.25), c(u"সের", u"কেজি", 0.933),
            c(u"টন", u"কেজি", 1000), c(u"লিটার", u"মিলি", 1000), c(u"গজ", u"গিরা", 16),
            c(u"গজ", u"ফুট", 3), c(u"মিটার", u"ফুট", 3.281), c(u"ফুট", u"ইঞ্চি", 12),
            c(u"খাঁচি", u"পিস", 30),
        };
    }();
    return list;
}

std::optional<UnitDef> unitDef(const QString& unit)
{
    if (unit.isEmpty())
        return std::nullopt;
    const auto& index = unitIndex();
    auto it = index.constFind(unit);
    if (it == index.constEnd()) {
        const auto alias = aliases().constFind(unit.toLower());
        if (alias == aliases().constEnd())
            return std::nullopt;
        it = index.constFind(*alias);
    }
    return allUnits().at(*it);
}

QString unitLabel(const QString& unit)
{
    if (unit.isEmpty())
        return {};
    const auto d = unitDef(unit);
    return d ? d->label : unit;
}

UnitType unitType(const QString& unit)
{
    const auto d = unitDef(unit);
    return d ? d->type : UnitType::measure;
}

bool isCountUnit(const QString& unit)
{
    return unitType(unit) == UnitType::count;
}

std::optional<SubUnit> subUnitOf(const QString& unit, const QList<Conversion>& conversions)
{
    for (const auto& c : conversions)
        if (c.fromUnit == unit && c.factor > 1)
            return SubUnit{c.factor, c.toUnit};
    return std::nullopt;
}

QString unitLabelWithSub(const QString& unit, const QList<Conversion>& conversions)
{
    const QString label = unitLabel(unit);
    const auto sub = subUnitOf(unit, conversions);
    if (!sub)
        return label;
    return label + u" ("_s + toBnDigits(trimZeros(sub->factor)) + u' ' + unitLabel(sub->unit) + u')';
}

QString toBnDigits(const QString& text)
{
    QString out = text;
    for (auto& ch : out)
        if (ch >= u'0' && ch <= u'9')
            ch = QChar(char16_t(0x09E6 + (ch.unicode() - u'0')));
    return out;
}

QString fromBnDigits(const QString& text)
{
    QString out = text;
    for (auto& ch : out)
        if (ch.unicode() >= 0x09E6 && ch.unicode() <= 0x09EF)
            ch = QChar(char16_t(u'0' + (ch.unicode() - 0x09E6)));
    return out;
}

QString trimZeros(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString toMixedShorthand(double q, double f)
{
    if (q == 0)
        return {};
    const auto [w, s] = splitMixed(q, f);
    if (s > 0)
        return trimZeros(w) + u'-' + trimZeros(s);
    return trimZeros(w);
}

TypedNumber parseMixedQty(const QString& text, double f)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar ch : text)
        if (!ch.isSpace())
            compact += ch;
    if (compact.isEmpty())
        return {0.0, {}};
    const auto refused = [](const char16_t* key) { return TypedNumber{std::nullopt, QString::fromUtf16(key)}; };
    // A minus first is a minus, not the separator before a sub-unit: "-5" on a kg line
    // is never 5 grams.
    const QChar first = compact.front();
    if (first == u'-' || first == QChar(0x2212) || first == QChar(0xFF0D))
        return refused(compact.size() > 1 ? u"app.number_negative" : u"app.number_invalid");
    const qsizetype dash = compact.indexOf(u'-');
    if (dash < 0)
        return checkTypedNumber(compact, NumberRule::NonNegative);
    const QString subText = compact.mid(dash + 1);
    if (subText.contains(u'-'))
        return refused(u"app.number_invalid");
    const TypedNumber whole = checkTypedNumber(compact.left(dash), NumberRule::NonNegative);
    if (!whole.ok())
        return whole;
    const TypedNumber sub = checkTypedNumber(subText, NumberRule::NonNegative, 0.0); // "2-" is 2
    if (!sub.ok())
        return sub;
    const double result = *whole.value + (f != 0 ? *sub.value / f : 0.0);
    if (!withinTypedNumberCap(result))
        return refused(u"app.number_too_large");
    return {result, {}};
}

QString formatBaseQty(const QString& unit, const QList<Conversion>& conversions, double q)
{
    const QString label = unitLabel(unit);
    const auto sub = subUnitOf(unit, conversions);
    if (sub && !isCountUnit(unit)) {
        const auto [w, s] = splitMixed(q, sub->factor);
        const QString subLabel = unitLabel(sub->unit);
        if (s > 0 && w > 0)
            return toBnDigits(trimZeros(w)) + u' ' + label + u' ' + toBnDigits(trimZeros(s)) + u' ' + subLabel;
        if (s > 0)
            return toBnDigits(trimZeros(s)) + u' ' + subLabel;
        return toBnDigits(trimZeros(w)) + u' ' + label;
    }
    return toBnDigits(trimZeros(round3(q))) + u' ' + label;
}

QStringList dedupeUnits(const QStringList& units)
{
    QStringList out;
    QSet<QString> seen;
    for (const auto& u : units) {
        if (u.isEmpty())
            continue;
        const auto d = unitDef(u);
        const QString key = d ? d->key : u;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out << key;
    }
    return out;
}

QList<Conversion> defaultConversionsFor(const QStringList& unitKeys)
{
    QList<Conversion> out;
    for (const auto& c : defaultConversions())
        if (unitKeys.contains(c.fromUnit) && unitKeys.contains(c.toUnit))
            out << c;
    return out;
}

QList<Conversion> effectiveConversions(const QList<Conversion>& company)
{
    QSet<QString> pairs;
    for (const auto& c : company)
        pairs.insert(c.fromUnit + u"\u2192"_s + c.toUnit);
    QList<Conversion> out = company;
    for (const auto& c : defaultConversions())
        if (!pairs.contains(c.fromUnit + u"\u2192"_s + c.toUnit))
            out << c;
    return out;
}

} // namespace brovan
