#include "core/utils/typed_number.h"

#include "core/l10n/localization.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Latin digits for Bengali ones, the Bengali and full-width minus signs as '-',
// spaces and thousands separators dropped. Returns an empty text when a separator
// stands where none can (first, last, after the point or beside another).
QString normalised(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const QString t = text.trimmed();
    bool pointSeen = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c >= 0x09E6 && c <= 0x09EF) {
            out.append(QChar(char16_t(u'0' + (c - 0x09E6))));
        } else if (c == u',' || c == 0x066C) {
            const bool digitBefore = !out.isEmpty() && out.back().isDigit();
            const bool digitAfter = i + 1 < t.size()
                && (t.at(i + 1).isDigit() || (t.at(i + 1).unicode() >= 0x09E6 && t.at(i + 1).unicode() <= 0x09EF));
            if (!digitBefore || !digitAfter || pointSeen)
                return {};
        } else if (c == 0x2212 || c == 0xFF0D) {
            out.append(u'-');
        } else if (c == 0x09F3) { // the taka sign typed before an amount
            continue;
        } else {
            if (c == u'.')
                pointSeen = true;
            out.append(QChar(c));
        }
    }
    return out;
}

bool wellFormed(const QString& s)
{
    qsizetype i = 0;
    if (i < s.size() && (s.at(i) == u'-' || s.at(i) == u'+'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digits > 0;
}

} // namespace

std::optional<double> readTypedNumber(const QString& text)
{
    const QString s = normalised(text);
    if (!wellFormed(s))
        return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v == 0 ? 0.0 : v; // never "-0"
}

TypedNumber checkTypedNumber(const QString& text, NumberRule rule, std::optional<double> emptyValue)
{
    if (text.trimmed().isEmpty()) {
        if (emptyValue)
            return {emptyValue, {}};
        return {std::nullopt, u"app.number_empty"_s};
    }
    const auto v = readTypedNumber(text);
    if (!v)
        return {std::nullopt, u"app.number_invalid"_s};
    if (rule == NumberRule::NonNegative && *v < 0)
        return {std::nullopt, u"app.number_negative"_s};
    if (rule == NumberRule::Positive && !(*v > 0))
        return {std::nullopt, u"app.number_not_positive"_s};
    return {v, {}};
}

QString TypedNumber::error(const QString& fieldName) const
{
    if (errorKey.isEmpty())
        return {};
    auto& l10n = Localization::instance();
    const QString reason = l10n.t(errorKey);
    if (fieldName.isEmpty())
        return reason;
    return l10n.t(u"app.number_field_error"_s, {{u"field"_s, fieldName}, {u"reason"_s, reason}});
}

} // namespace brovan
