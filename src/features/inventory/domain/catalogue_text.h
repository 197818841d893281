#pragma once

#include "core/domain/unit_library.h"

#include <QString>
#include <optional>

namespace brovan {

// Small text rules the catalogue screens share.
namespace CatalogueText {

// A whole number without decimals (5 gives "5"), any other in its shortest decimal
// form (7.5 gives "7.5"): the list's stock badge and VAT column.
QString shortNumber(double v);
// Whole numbers plain, others with exactly two decimals (2.5 gives "2.50"): the
// product view's figures.
QString viewNumber(double v);
// The shortest decimal text that reads back as the number, a whole number keeping one
// decimal place (12 gives "12.0"): the profile page and the variant editor.
QString oneDecimalNumber(double v);
// "out" (quantity 0 or less), "low" (a reorder level above 0 and the quantity not
// above it), "in", or "" for a product whose stock is not counted.
QString stockState(bool tracked, double quantity, double reorderLevel);
// A box's text as a number, read as every typed number is (Bengali digits, the two
// groupings, the cap; "1e3" is none); nothing when it does not read.
std::optional<double> readNumber(const QString& text);
// The same, anything unreadable or not finite giving 0.
double parseNumber(const QString& text);
// A product image address that may be loaded: https anywhere, or the company
// server's own scheme, host and port; anything else (file:, plain http elsewhere,
// data:) gives "".
QString loadableImageUrl(const QString& url, const QString& serverBase);
// What a price box shows for a loaded number: 0 gives an empty box.
QString boxNumber(double v);
// A unit's name in a language: the library's English name outside Bengali, its
// Bengali label in Bengali; a unit the library does not know is shown as stored.
QString unitNameIn(const QString& unit, const QString& language);
// The same in the interface's language.
QString unitName(const QString& unit);
// With its sub-unit in brackets ("Kg (1000 Gram)", "কেজি (১০০০ গ্রাম)").
QString unitNameWithSub(const QString& unit, const QList<Conversion>& conversions);

} // namespace CatalogueText

} // namespace brovan
