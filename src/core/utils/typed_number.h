#pragma once

#include <QString>
#include <optional>

namespace brovan {

// The one reader of numbers a user types: Bengali and Latin digits alike, an optional
// leading sign, one decimal point and thousands separators ("1,00,000" or "1,000,000").
// Anything else ("abc", "1e5", "inf", "1.2.3", "--5") is no number: it is refused with
// a reason and never read as 0.
// The cap of every typed amount and quantity: the largest amount a double still holds to
// the paisa (2^53 paisa). A larger number would be stored as another one.
inline constexpr double largestTypedAmount = 90'071'992'547'409.91;

enum class NumberRule {
    Signed,      // any finite number
    NonNegative, // amounts, prices, quantities: 0 or more
    Positive,    // more than 0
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

// The text checked against a rule. An empty text is refused with "app.number_empty",
// unless `emptyValue` says what it stands for (an empty discount field is 0, say).
TypedNumber checkTypedNumber(const QString& text, NumberRule rule,
                             std::optional<double> emptyValue = std::nullopt);

} // namespace brovan
