#pragma once

#include "core/domain/unit_library.h"
#include "features/inventory/data/product_category.h"

#include <QList>
#include "core/utils/typed_number.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brovan {

// The product form's fixed tables and unit arithmetic, apart from any screen.
namespace ProductFormRules {

// Units offered by business type ("general" for a type without its own list).
QStringList unitsForBusinessType(const QString& businessType);
// True when the unit is in any business type's list.
bool inAnyBusinessList(const QString& unit);
// The custom fields of a business profile ("general" fields for an unknown one).
QList<CategoryCustomField> profileFields(const QString& profile);
// The translation key of a custom field's English label, or none.
std::optional<QString> labelKey(const QString& label);

struct UnitChoice {
    QStringList units;
    QList<Conversion> conversions;
};
// The form's unit list and conversion list from the business type, the company's
// units and conversions, the form's own units and the current base unit.
UnitChoice unitChoice(const QString& businessType, const QStringList& companyUnits,
    const QList<Conversion>& companyConversions, const QStringList& customUnits, const QString& baseUnit);
// Base units in one `unit`: 1 when equal or unknown, a direct conversion's factor, or
// the inverse of a reverse one.
double conversionFactor(const QString& unit, const QString& baseUnit, const QList<Conversion>& conversions);
// The canonical key of a unit ("pcs" gives "পিস"); the key itself when unknown.
QString canonicalUnit(const QString& unit);
// The opening quantity of the box in base units (whole and sub-unit for a measure,
// "2-500" for 2 kg 500 g); an empty box is 0. A sign, a missing whole part ("-500")
// or anything but numbers around the one dash is refused.
TypedNumber checkOpeningQuantity(const QString& text, const QString& baseUnit, const QList<Conversion>& conversions);

} // namespace ProductFormRules

} // namespace brovan
