#pragma once

#include <QString>
#include <optional>

namespace brovan {

// The one reader of numbers a user types: Bengali and Latin digits alike, an optional
// leading sign, one decimal point and thousands separators in one of the two groupings
// people here write ("10,00,000" or "1,000,000"). Anything else ("abc", "1e5", "inf",
// "1.2.3", "--5", "1,5", "10,00") is no number: it is refused with a reason and never
// read as 0.

// The largest magnitude a typed amount or quantity may have. A double holds every paisa
// exactly up to about 9e13 taka; this cap sits well below that, so a typed figure, and
// the sums and products of a few of them, stay exact to the paisa and finite.
inline constexpr double kTypedNumberMax = 1e12;
enum class NumberRule {
    Signed,      // any finite number
    NonNegative, // amounts, prices, quantities: 0 or more
    Positive,    // more than 0
    Percent,     // a rate: from 0 to 100
};

struct TypedNumber {
    std::optional<double> value; // set when the text is an acceptable number
    QString errorKey;            // a translation key saying why, when it is not

    bool ok() const { return value.has_value(); }
    // The reason in the user's language, with the field named when one is given.
    QString error(const QString& fieldName = {}) const;
};

// The text as a number, or nothing when it is none (the empty text is none).
std::optional<double> readTypedNumber(const QString& text);

// A figure worked out from typed numbers (a line total, a running balance) is fit to
// store and send: finite and within the cap.
bool withinTypedNumberCap(double v);

// The text checked against a rule. A number past the cap is refused with
// "app.number_too_large". An empty text is refused with "app.number_empty",
// unless `emptyValue` says what it stands for (an empty discount field is 0, say).
TypedNumber checkTypedNumber(const QString& text, NumberRule rule,
                             std::optional<double> emptyValue = std::nullopt);

} // namespace brovan
