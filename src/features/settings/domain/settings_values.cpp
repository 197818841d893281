/*
 * Turns loosely typed settings values into usable ones, and computes the texts, checks and column
 * layout of the settings pages. The SettingsRead functions keep no state: readers answer a wrong
 * kind with a fallback, and list editors return a changed copy. SettingsValues offers them to QML,
 * converting variants to JSON on the way in and results back on the way out. An invalid QVariant
 * there means no result.
 */
#include "features/settings/domain/settings_values.h"

#include "core/l10n/localization.h"
#include "core/network/json_read.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"

#include <QJsonDocument>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace SettingsRead {

double num(const QJsonValue& v)
{
    if (v.isUndefined() || v.isNull())
        return 0;
    if (v.isDouble())
        return std::isfinite(v.toDouble()) ? v.toDouble() : 0;
    if (!v.isString())
        return 0;
    bool ok = false;
    // QString reads numbers in the C locale, so "7.5" gives 7.5 and "7,5" gives 0. It also accepts
    // "inf" and "nan", hence the finite check after it.
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

int integer(const QJsonValue& v, int fallback)
{
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The bound keeps the cast within int's range: 3.0 gives 3, while 3.5 and 1e9 give the
        // fallback.
        return std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e9 ? int(d) : fallback;
    }
    if (v.isString()) {
        bool ok = false;
        // "12" reads as 12; "12.0" and a text beyond int's range give the fallback.
        const int n = v.toString().trimmed().toInt(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

QString text(const QJsonValue& v, const QString& fallback)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return JsonRead::textForm(v);
    return fallback;
}

bool featureFlagDefaultsOn(const QString& key)
{
    return key == u"creditAndDueDate" || key == u"vatTax" || key == u"lowStockAlert";
}

bool featureFlagOn(const QJsonObject& flags, const QString& key)
{
    const QJsonValue v = flags.value(key);
    // Only an absent key takes the default. A stored null goes on to onlyTrue and is off, even for
    // a default-on flag.
    if (v.isUndefined())
        return featureFlagDefaultsOn(key);
    return onlyTrue(v);
}

Columns settingsLayout(const QList<bool>& isHeader)
{
    QList<QList<int>> groups;
    for (int i = 0; i < isHeader.size(); ++i) {
        // The first child opens a group whether or not it is a header, so last() below always has
        // a group to add to.
        if (groups.isEmpty() || isHeader[i])
            groups.append(QList<int>());
        groups.last().append(i);
    }
    Columns out;
    for (const QList<int>& g : groups) {
        // Headers at 0, 3 and 5 of six children make groups of 3, 2 and 1. The first goes left on
        // the 0-0 tie, the second right (3 against 0), the third right too (3 against 2).
        if (out.left.size() <= out.right.size())
            out.left += g;
        else
            out.right += g;
    }
    return out;
}

QString wholeText(double v)
{
    if (!std::isfinite(v))
        return u"0"_s;
    // Halves go up, not away from zero: 2.5 gives "3" and -2.5 gives "-2". The 'f' format keeps
    // large values out of exponent form.
    return QString::number(std::floor(v + 0.5), 'f', 0);
}

QString rateText(double v)
{
    if (!std::isfinite(v))
        return u"15"_s;
    // Fifteen significant digits drop trailing zeros and binary noise: 0.1 + 0.2 shows as "0.3".
    return QString::number(v, 'g', 15);
}

TypedNumber rateToWrite(const QString& typed, const QString& startText, double storedRate)
{
    // An untouched field gives back the stored double itself, so digits rateText rounded away
    // survive a save. The text is compared untrimmed; an added blank sends it to the check below.
    if (typed == startText && std::isfinite(storedRate) && storedRate >= 0 && storedRate <= 100)
        return {storedRate, {}};
    return checkTypedNumber(typed.trimmed(), NumberRule::Percent);
}

QString lengthError(const QString& text, int max)
{
    // Counts UTF-16 units, so a character outside the basic plane, such as most emoji, counts as
    // two.
    if (text.trimmed().size() <= max)
        return {};
    return Localization::instance().t(u"app.text_too_long"_s, {{u"max"_s, Fmt::count(max)}});
}

QJsonArray fieldsOf(const QJsonValue& v)
{
    QJsonArray out;
    // Skipped members close up: [{a}, 3, {b}] gives [{a}, {b}], so an index into the result may
    // differ from one into the stored list.
    for (const QJsonValue& e : v.toArray())
        if (e.isObject())
            out.append(e);
    return out;
}

std::optional<QJsonArray> withField(const QJsonArray& list, int index, const QString& key, const QString& label,
    const QString& type, bool required)
{
    const QString k = key.trimmed();
    const QString l = label.trimmed();
    if (k.isEmpty() || l.isEmpty())
        return std::nullopt;
    // Built afresh from these four members, so a replaced definition keeps no other member it had.
    const QJsonObject def{{u"key"_s, k}, {u"label"_s, l}, {u"type"_s, type.isEmpty() ? u"text"_s : type},
        {u"required"_s, required}};
    QJsonArray out = list;
    // An index past the end appends, just as a negative one does.
    if (index < 0 || index >= out.size())
        out.append(def);
    else
        out[index] = def;
    return out;
}

QJsonArray withoutField(const QJsonArray& list, int index)
{
    QJsonArray out = list;
    // An index outside the list leaves the copy as it was.
    if (index >= 0 && index < out.size())
        out.removeAt(index);
    return out;
}

} // namespace SettingsRead

// The QML engine gets the singleton through this factory, since the constructor is private.
SettingsValues* SettingsValues::create(QQmlEngine*, QJSEngine*)
{
    return new SettingsValues();
}

QVariantMap SettingsValues::layout(const QStringList& kinds) const
{
    QList<bool> headers;
    for (const QString& k : kinds)
        headers.append(k == u"header");
    const SettingsRead::Columns c = SettingsRead::settingsLayout(headers);
    QVariantList left, right;
    for (int i : c.left)
        left << i;
    for (int i : c.right)
        right << i;
    return {{u"left"_s, left}, {u"right"_s, right}};
}

double SettingsValues::num(const QVariant& v) const
{
    return SettingsRead::num(QJsonValue::fromVariant(v));
}

QVariant SettingsValues::typedNumber(const QString& text) const
{
    const std::optional<double> n = readTypedNumber(text.trimmed());
    return n ? QVariant(*n) : QVariant();
}

QVariant SettingsValues::typedWhole(const QString& text) const
{
    const std::optional<double> n = readTypedNumber(text.trimmed());
    // The size test comes before the cast below, which is undefined for a value int cannot hold.
    if (!n || *n != std::trunc(*n) || std::abs(*n) >= 1e9)
        return QVariant();
    return QVariant(int(*n));
}

QVariantList SettingsValues::fieldTypes() const
{
    auto& l = Localization::instance();
    // These three values are also the ones fieldSubtitle translates; a new type needs adding in
    // both places.
    return {QVariantMap{{u"value"_s, u"text"_s}, {u"label"_s, l.t(u"auto.field_type_text"_s)}},
        QVariantMap{{u"value"_s, u"number"_s}, {u"label"_s, l.t(u"auto.field_type_number"_s)}},
        QVariantMap{{u"value"_s, u"date"_s}, {u"label"_s, l.t(u"auto.field_type_date"_s)}}};
}

QString SettingsValues::fieldSubtitle(const QVariantMap& field) const
{
    auto& l = Localization::instance();
    const QJsonObject f = QJsonObject::fromVariantMap(field);
    const QString type = SettingsRead::text(f.value(u"type"_s));
    QString typeLabel = type;
    // Only known types have a translation key to build; another type is shown as stored.
    if (type == u"text" || type == u"number" || type == u"date")
        typeLabel = l.t(u"auto.field_type_"_s + type);
    QString out = SettingsRead::text(f.value(u"key"_s)) + u" · "_s + typeLabel;
    if (SettingsRead::onlyTrue(f.value(u"required"_s)))
        out += u" · "_s + l.t(u"auto.required"_s);
    return out;
}

QVariant SettingsValues::withField(const QVariantList& list, int index, const QString& key, const QString& label,
    const QString& type, bool required) const
{
    const auto out = SettingsRead::withField(QJsonArray::fromVariantList(list), index, key, label, type, required);
    return out ? QVariant(out->toVariantList()) : QVariant();
}

QVariantList SettingsValues::withoutField(const QVariantList& list, int index) const
{
    return SettingsRead::withoutField(QJsonArray::fromVariantList(list), index).toVariantList();
}

} // namespace brovan
