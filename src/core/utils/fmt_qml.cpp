/*
 * Passes the views' formatting calls on to the static Fmt functions, so pages and C++ code show
 * the same text. Date arguments arrive as variants and go through Fmt::parse first. The money
 * settings are read from Fmt's process-wide values, with no copy kept here. Field rewriting,
 * calendar days and file sizes are worked out in this code.
 */
#include "core/utils/fmt_qml.h"

#include "core/utils/business_day.h"
#include "core/utils/fmt.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// Text that cannot be read becomes an invalid moment, which Fmt shows as its empty mark, or as
// empty text from isoDate.
QDateTime toTime(const QVariant& v)
{
    return Fmt::parse(v);
}
} // namespace

FmtQml& FmtQml::instance()
{
    static auto* f = new FmtQml();
    return *f;
}

int FmtQml::moneyDecimals() const { return Fmt::moneyDecimals(); }
bool FmtQml::showCurrencySymbol() const { return Fmt::showCurrencySymbol(); }
QString FmtQml::money(double v) const { return Fmt::money(v); }
QString FmtQml::moneyAbs(double v) const { return Fmt::moneyAbs(v); }
QString FmtQml::moneyWhole(double v) const { return Fmt::moneyWhole(v); }
QString FmtQml::amount(double v) const { return Fmt::amount(v); }
QString FmtQml::qty(double v) const { return Fmt::qty(v); }
QString FmtQml::fixed(double v, int decimals) const { return Fmt::fixed(v, decimals); }
QString FmtQml::count(double v) const { return Fmt::count(v); }
QString FmtQml::date(const QVariant& t) const { return Fmt::date(toTime(t)); }
QString FmtQml::isoDate(const QVariant& t) const { return Fmt::isoDate(toTime(t)); }
QString FmtQml::dateTime(const QVariant& t) const { return Fmt::dateTime(toTime(t)); }
QString FmtQml::dateShort(const QVariant& t) const { return Fmt::dateShort(toTime(t)); }
QString FmtQml::dateLong(const QVariant& t) const { return Fmt::dateLong(toTime(t)); }
QString FmtQml::ago(const QVariant& t) const { return Fmt::ago(toTime(t)); }
QString FmtQml::localiseDigits(const QString& text) const { return Fmt::localiseDigits(text); }

QString FmtQml::latinDigits(const QString& text) const { return Fmt::latinDigits(text); }

QString FmtQml::typedDigits(const QString& text) const
{
    return Fmt::bengali() ? Fmt::toBengaliDigits(text) : Fmt::latinDigits(text);
}

void FmtQml::showTypedDigits(QObject* field) const
{
    // A form's own field type (a label over a box) is told by its box, which keeps the caret.
    if (field && !field->inherits("QQuickTextInput"))
        for (QObject* child : field->findChildren<QObject*>())
            if (child->inherits("QQuickTextInput") && child->property("text") == field->property("text")) {
                // The box must hold the outer field's text, so an inner input with other text is
                // passed over; with no match the outer field itself is rewritten.
                field = child;
                break;
            }
    if (!field)
        return;
    const QString text = field->property("text").toString();
    const QString shown = typedDigits(text);
    // Converted text converts to itself, so a text handler that calls this again after the write
    // below stops here.
    if (shown == text)
        return;
    // Read before the write, which can move the caret.
    const QVariant caret = field->property("cursorPosition");
    field->setProperty("text", shown);
    if (caret.isValid())
        field->setProperty("cursorPosition", caret);
}

QDateTime FmtQml::today() const
{
    return BusinessDay::pickerValue(BusinessDay::today());
}

QDateTime FmtQml::tomorrow() const
{
    // The step is made on the date, not by adding 24 hours to a moment.
    return BusinessDay::pickerValue(BusinessDay::today().addDays(1));
}

QString FmtQml::fileSize(double bytes) const
{
    if (!std::isfinite(bytes) || bytes < 0)
        return {};
    if (bytes < 1024)
        return QString::number(qint64(bytes)) + u" B"_s;
    // Halves round up: 1536 bytes is 1.5, shown as "2 KB".
    if (bytes < 1048576)
        return QString::number(qint64(std::lround(bytes / 1024))) + u" KB"_s;
    return QString::number(bytes / 1048576, 'f', 1) + u" MB"_s;
}

} // namespace brovan
