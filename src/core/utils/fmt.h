#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace brovan {

// The one place where numbers, money and dates become display text: Indian digit
// grouping (12,34,567.89), the taka sign, the company's money decimals and Bengali
// digits while the interface runs in Bengali. Grouping is done here by hand, since
// QLocale does not group in lakhs; rounding is half up through Rounding::halfUp.
class Fmt {
public:
    static constexpr auto emptyMark = u"\u2014";  // "—"
    static constexpr auto takaSign = u"\u09F3";   // "৳"

    // Process-wide money settings, read on every call. Until the server's settings
    // arrive: two decimals, symbol shown (what the regional settings assume too).
    static int moneyDecimals();
    static void setMoneyDecimals(int decimals); // 0 selects whole amounts, anything else 2
    static bool showCurrencySymbol();
    static void setShowCurrencySymbol(bool show);

    static QString count(double value);
    static QString money(double value);
    static QString moneyAbs(double value);
    static QString moneyWhole(double value);
    static QString amount(double value);
    static QString qty(double value);
    // Plain fixed-point text with Latin digits and no grouping or sign of money, rounded
    // as every shown figure is (half up on the magnitude, never "-0.00"): the text a
    // number field is filled with, a figure in a document's table, a value put in a body.
    // fixed(2.675) is "2.68" where QString::number(2.675, 'f', 2) gives "2.67".
    static QString fixed(double value, int decimals = 2);

    static QString date(const QDateTime& t);    // "dd-MM-yyyy", null gives "—"
    static QString date(const QDate& d);
    static QString isoDate(const QDateTime& t); // "yyyy-MM-dd", ASCII digits always
    static QString isoDate(const QDate& d);
    static QString dateTime(const QDateTime& t);
    static QString dateLong(const QDateTime& t); // Bengali month names and digits always
    static QString dateShort(const QDateTime& t);
    static QString ago(const QDateTime& t);
    static QDateTime parse(const QVariant& value);

    static bool bengali();
    static QString localiseDigits(const QString& text);
    static QString toBengaliDigits(const QString& text);
    // A code's stored form (account codes, BIN, TIN): Latin digits whichever were typed.
    // Shown through localiseDigits, kept, sent, searched and exported through this.
    static QString latinDigits(const QString& text);

    // Indian grouping of a non-negative value with exactly `decimals` places
    // (0 to 6), after rounding half up: grouped(1234567.891, 2) is "12,34,567.89".
    static QString grouped(double absValue, int decimals);

    // Applies a settings document ({"priceDecimals": n, "showCurrencySymbol": b}, or
    // an envelope whose "data" holds it); values of another type leave a setting alone.
    static void applySettings(const QVariant& body);
};

} // namespace brovan
