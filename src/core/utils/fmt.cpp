#include "core/utils/fmt.h"

#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "core/sync/apply/json_coerce.h"
#include "core/utils/rounding.h"
#include "platform/platform.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QTimeZone>
#include <atomic>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
std::atomic<int> g_moneyDecimals{2};
std::atomic<bool> g_showSymbol{true};

QString groupIndian(const QString& digits)
{
    const int n = int(digits.size());
    if (n <= 3)
        return digits;
    QString head = digits.left(n - 3);
    QString out;
    out.reserve(n + n / 2);
    const int first = int(head.size()) % 2;
    for (int i = 0; i < head.size(); ++i) {
        if (i > 0 && (i - first) % 2 == 0)
            out += u',';
        out += head.at(i);
    }
    out += u',';
    out += digits.right(3);
    return out;
}
} // namespace

int Fmt::moneyDecimals() { return g_moneyDecimals.load(); }
void Fmt::setMoneyDecimals(int decimals) { g_moneyDecimals.store(decimals == 0 ? 0 : 2); }
bool Fmt::showCurrencySymbol() { return g_showSymbol.load(); }
void Fmt::setShowCurrencySymbol(bool show) { g_showSymbol.store(show); }

bool Fmt::bengali()
{
    const QString lang = Localization::instance().language();
    return lang.section(u'_', 0, 0) == u"bn"_s;
}

QString Fmt::toBengaliDigits(const QString& text)
{
    QString out = text;
    for (auto& ch : out) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9')
            ch = QChar(char16_t(0x09E6 + (c - u'0')));
    }
    return out;
}

QString Fmt::latinDigits(const QString& text)
{
    QString out = text;
    for (auto& ch : out) {
        const char16_t c = ch.unicode();
        if (c >= 0x09E6 && c <= 0x09EF)
            ch = QChar(char16_t(u'0' + (c - 0x09E6)));
    }
    return out;
}

QString Fmt::localiseDigits(const QString& text)
{
    return bengali() ? toBengaliDigits(text) : text;
}

QString Fmt::grouped(double absValue, int decimals)
{
    double v = Rounding::halfUp(Rounding::finiteOr0(std::abs(absValue)), decimals);
    // Fixed-point text of the already rounded value; 'f' does not round again in a
    // way that matters because v sits on the grid already.
    QString text = QString::number(v, 'f', decimals);
    const qsizetype dot = text.indexOf(u'.');
    const QString intPart = dot < 0 ? text : text.left(dot);
    const QString frac = dot < 0 ? QString() : text.mid(dot);
    return groupIndian(intPart) + frac;
}

QString Fmt::count(double value)
{
    const double v = Rounding::halfAway(Rounding::finiteOr0(value), 0);
    const QString sign = v < 0 ? u"-"_s : QString();
    return localiseDigits(sign + grouped(std::abs(v), 0));
}

namespace {
// The value rounded the one way every figure is rounded (half up on its magnitude, after
// the snap), and its sign taken from the rounded value: -0.004 is "0.00", never "-0.00".
struct Rounded {
    bool negative;
    double magnitude;
};
Rounded roundedMoney(double value, int decimals)
{
    value = Rounding::finiteOr0(value);
    const double magnitude = Rounding::halfUp(std::abs(value), decimals);
    return {value < 0 && magnitude != 0, magnitude};
}
} // namespace

QString Fmt::money(double value)
{
    const Rounded r = roundedMoney(value, moneyDecimals() != 0 ? 2 : 0);
    const QString sign = r.negative ? u"-"_s : QString();
    const QString symbol = showCurrencySymbol() ? QString::fromUtf16(takaSign) : QString();
    return sign + symbol + localiseDigits(grouped(r.magnitude, moneyDecimals() != 0 ? 2 : 0));
}

QString Fmt::moneyAbs(double value)
{
    return money(std::abs(Rounding::finiteOr0(value)));
}

QString Fmt::moneyWhole(double value)
{
    const Rounded r = roundedMoney(value, 0);
    const QString sign = r.negative ? u"-"_s : QString();
    const QString symbol = showCurrencySymbol() ? QString::fromUtf16(takaSign) : QString();
    return sign + symbol + localiseDigits(grouped(r.magnitude, 0));
}

QString Fmt::amount(double value)
{
    const Rounded r = roundedMoney(value, moneyDecimals() != 0 ? 2 : 0);
    const QString sign = r.negative ? u"-"_s : QString();
    return sign + localiseDigits(grouped(r.magnitude, moneyDecimals() != 0 ? 2 : 0));
}

QString Fmt::fixed(double value, int decimals)
{
    const Rounded r = roundedMoney(value, decimals);
    return (r.negative ? u"-"_s : QString()) + QString::number(r.magnitude, 'f', decimals);
}

QString Fmt::qty(double value)
{
    value = Rounding::finiteOr0(value);
    QString text = grouped(std::abs(value), 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    const bool negative = value < 0 && text != u"0"_s;
    return localiseDigits((negative ? u"-"_s : QString()) + text);
}

QString Fmt::date(const QDateTime& t)
{
    // The business day of an invalid moment is an invalid day: the same empty mark.
    return date(BusinessDay::dayOf(t));
}

QString Fmt::date(const QDate& d)
{
    if (!d.isValid())
        return QString::fromUtf16(emptyMark);
    return localiseDigits(d.toString(u"dd-MM-yyyy"_s));
}

QString Fmt::isoDate(const QDateTime& t)
{
    return t.isValid() ? BusinessDay::dayOf(t).toString(u"yyyy-MM-dd"_s) : QString();
}

QString Fmt::isoDate(const QDate& d)
{
    if (!d.isValid())
        return QString();
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return d.toString(u"yyyy-MM-dd"_s);
    // The digits written straight: lists of thousands of entries write a day each, and a
    // date format is parsed and run through the locale's machinery on every call.
    QString out(10, u'-');
    QChar* p = out.data();
    const auto two = [](QChar* at, int v) {
        at[0] = QChar(u'0' + v / 10);
        at[1] = QChar(u'0' + v % 10);
    };
    two(p, year / 100);
    two(p + 2, year % 100);
    two(p + 5, month);
    two(p + 8, day);
    return out;
}

QString Fmt::dateTime(const QDateTime& t)
{
    if (!t.isValid())
        return QString::fromUtf16(emptyMark);
    return localiseDigits(BusinessDay::wallTime(t).toString(u"dd-MM-yyyy HH:mm"_s));
}

QString Fmt::dateLong(const QDateTime& t)
{
    // A valid moment can still have no business day (one at the very end of the range
    // that Qt holds, read from a damaged stored number, leaves it when moved into the
    // zone): the day is what is shown, so the day is what is checked.
    const QDate d = BusinessDay::dayOf(t);
    if (!d.isValid())
        return QString::fromUtf16(emptyMark);
    const QLocale bn(QLocale::Bengali, QLocale::Bangladesh);
    const QString text = u"%1 %2 %3"_s.arg(d.day(), 2, 10, QLatin1Char('0')).arg(bn.monthName(d.month(), QLocale::LongFormat)).arg(d.year());
    return toBengaliDigits(text);
}

QString Fmt::dateShort(const QDateTime& t)
{
    // The day, not the moment, is checked (see dateLong): an invalid day's month is 0,
    // which names no month of the tables below.
    const QDate d = BusinessDay::dayOf(t);
    if (!d.isValid())
        return QString::fromUtf16(emptyMark);
    static const char16_t* bnMonths[] = {u"জানু", u"ফেব", u"মার্চ", u"এপ্রিল", u"মে", u"জুন",
        u"জুলাই", u"আগ", u"সেপ্ট", u"অক্টো", u"নভে", u"ডিসে"};
    static const char* enMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QString month = bengali() ? QString::fromUtf16(bnMonths[d.month() - 1]) : QString::fromLatin1(enMonths[d.month() - 1]);
    return localiseDigits(u"%1 %2, %3"_s.arg(d.day()).arg(month).arg(d.year()));
}

QString Fmt::ago(const QDateTime& t)
{
    if (!t.isValid())
        return QString::fromUtf16(emptyMark);
    const qint64 elapsedMs = t.msecsTo(Platform::clock().now());
    if (elapsedMs < 0)
        return date(t);
    const qint64 minutes = elapsedMs / 60000;
    const auto& l10n = Localization::instance();
    if (minutes < 1)
        return l10n.t(u"auto.just_now"_s);
    if (minutes < 60)
        return l10n.t(u"auto.minutes_ago"_s, {{u"count"_s, minutes}});
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return l10n.t(u"auto.hours_ago"_s, {{u"count"_s, hours}});
    const qint64 days = hours / 24;
    if (days <= 7)
        return l10n.t(u"auto.days_ago"_s, {{u"count"_s, days}});
    return date(t);
}

QDateTime Fmt::parse(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toLocalTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            t = d.startOfDay();
        return t;
    }
    // A time written without an offset is the company's wall time, as the server writes it.
    return BusinessDay::fromWallTime(t).toLocalTime();
}

void Fmt::applySettings(const QVariant& body)
{
    QVariantMap map = body.toMap();
    if (body.metaType().id() != QMetaType::QVariantMap && body.metaType().id() != QMetaType::QJsonObject)
        return;
    if (map.value(u"data"_s).metaType().id() == QMetaType::QVariantMap)
        map = map.value(u"data"_s).toMap();
    const QVariant decimals = map.value(u"priceDecimals"_s);
    switch (decimals.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        // Through the one checked conversion: a figure past an int (1e300) is refused and
        // the decimals stay as they were.
        if (const auto n = coerceInt32(QJsonValue::fromVariant(decimals)))
            setMoneyDecimals(*n != 0 ? 2 : 0);
        break;
    }
    default:
        break;
    }
    const QVariant symbol = map.value(u"showCurrencySymbol"_s);
    if (symbol.metaType().id() == QMetaType::Bool)
        setShowCurrencySymbol(symbol.toBool());
}

} // namespace brovan
