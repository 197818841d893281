#include "core/utils/typed_number.h"

#include "core/l10n/localization.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

bool bengaliDigit(char16_t c) { return c >= 0x09E6 && c <= 0x09EF; }

// The digit groups of an integer part written with separators are one of the two
// groupings: 1,000,000 (threes) or 10,00,000 (a three last, twos before it). The first
// group is never longer than the others and never empty.
bool groupingAccepted(const QList<qsizetype>& groups)
{
    if (groups.size() < 2)
        return true;
    if (groups.back() != 3)
        return false;
    const auto inner = [&](qsizetype width) {
        for (qsizetype i = 1; i + 1 < groups.size(); ++i)
            if (groups.at(i) != width)
                return false;
        return groups.front() >= 1 && groups.front() <= width;
    };
    return inner(3) || inner(2);
}

// Latin digits for Bengali ones, the Bengali and full-width minus signs as '-',
// spaces and thousands separators dropped. Returns an empty text when a separator
// stands where none can (first, last, after the point, beside another, or in a grouping
// that is neither of the two).
QString normalised(const QString& text)
{
    QString out;
    out.reserve(text.size());
    QString t = text.trimmed();
    // The taka sign marks an amount only before or after it ("৳500", "500৳"); inside
    // ("5৳50") it is no number, not one to read with the sign left out.
    if (t.startsWith(QChar(0x09F3)))
        t = t.mid(1).trimmed();
    else if (t.endsWith(QChar(0x09F3)))
        t = t.chopped(1).trimmed();
    bool pointSeen = false;
    bool separatorSeen = false;
    QList<qsizetype> groups; // lengths of the integer part's digit runs between separators
    qsizetype run = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (bengaliDigit(c)) {
            out.append(QChar(char16_t(u'0' + (c - 0x09E6))));
            if (!pointSeen)
                ++run;
        } else if (c == u',' || c == 0x066C) {
            const bool digitBefore = !out.isEmpty() && out.back().isDigit();
            const bool digitAfter = i + 1 < t.size() && (t.at(i + 1).isDigit() || bengaliDigit(t.at(i + 1).unicode()));
            if (!digitBefore || !digitAfter || pointSeen)
                return {};
            separatorSeen = true;
            groups.append(run);
            run = 0;
        } else if (c == 0x2212 || c == 0xFF0D) {
            out.append(u'-');
        } else {
            if (c == u'.') {
                if (!pointSeen)
                    groups.append(run);
                pointSeen = true;
            } else if (c >= u'0' && c <= u'9' && !pointSeen) {
                ++run;
            }
            out.append(QChar(c));
        }
    }
    if (!pointSeen)
        groups.append(run);
    if (separatorSeen && !groupingAccepted(groups))
        return {};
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
    if (!ok || !std::isfinite(v) || std::abs(v) > kTypedNumberMax)
        return std::nullopt;
    return v == 0 ? 0.0 : v; // never "-0"
}

bool withinTypedNumberCap(double v)
{
    return std::isfinite(v) && std::abs(v) <= kTypedNumberMax;
}

TypedNumber checkTypedNumber(const QString& text, NumberRule rule, std::optional<double> emptyValue)
{
    if (text.trimmed().isEmpty()) {
        if (emptyValue)
            return {emptyValue, {}};
        return {std::nullopt, u"app.number_empty"_s};
    }
    const auto v = readTypedNumber(text);
    if (!v) {
        // A well-formed number past the cap gets its own reason: the user typed digits,
        // just too many of them.
        const QString s = normalised(text);
        if (wellFormed(s))
            return {std::nullopt, u"app.number_too_large"_s};
        // Digits that would be a number without their commas: the commas stand where
        // neither grouping puts them ("1,5" is most often a decimal comma).
        QString bare = text;
        bare.remove(u',').remove(QChar(0x066C));
        if (bare != text && wellFormed(normalised(bare)))
            return {std::nullopt, u"app.number_grouping"_s};
        return {std::nullopt, u"app.number_invalid"_s};
    }
    if ((rule == NumberRule::NonNegative || rule == NumberRule::Percent) && *v < 0)
        return {std::nullopt, u"app.number_negative"_s};
    if (rule == NumberRule::Percent && *v > 100)
        return {std::nullopt, u"app.number_over_100"_s};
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
