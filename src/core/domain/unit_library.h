#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/utils/typed_number.h"

namespace brovan {

// The vocabulary of units: canonical Bengali keys with labels and kinds, English
// aliases, default conversions, and quantities written in a unit and its sub-unit
// (২ কেজি ৫০০ গ্রাম, or the short form 2-500). Quantities are kept in the product's
// base unit; these functions turn them into text and back.
enum class UnitType { count, measure };
QString toString(UnitType type); // "UnitType.count", "UnitType.measure"

struct UnitDef {
    QString key;
    QString label;
    QString labelEn;
    UnitType type = UnitType::measure;
};

// One `fromUnit` equals `factor` of `toUnit`.
struct Conversion {
    QString fromUnit;
    QString toUnit;
    double factor = 1;
    bool operator==(const Conversion&) const = default;
};

struct SubUnit {
    double factor = 1;
    QString unit;
};

const QList<UnitDef>& allUnits();
const QList<Conversion>& defaultConversions();

std::optional<UnitDef> unitDef(const QString& unit);
QString unitLabel(const QString& unit);
UnitType unitType(const QString& unit);
bool isCountUnit(const QString& unit);
std::optional<SubUnit> subUnitOf(const QString& unit, const QList<Conversion>& conversions);
QString unitLabelWithSub(const QString& unit, const QList<Conversion>& conversions);
QString toBnDigits(const QString& text);
QString fromBnDigits(const QString& text);
QString trimZeros(double value);
QString toMixedShorthand(double quantity, double subPerUnit);
// A quantity typed in a unit and its sub-unit: "2-500" is 2 and 500 sub-units, "2.5"
// one decimal number; blanks are dropped and each part is read as every typed number is
// (Bengali digits, the two groupings, the cap). The empty text is 0. What does not read
// is refused with the reason, never taken as 0: a leading "-" is a minus (negative),
// "1,5" a misplaced comma, "abc" no number, and so is a third part ("1-2-3").
TypedNumber parseMixedQty(const QString& text, double subPerUnit);
QString formatBaseQty(const QString& unit, const QList<Conversion>& conversions, double quantity);
QStringList dedupeUnits(const QStringList& units);
QList<Conversion> defaultConversionsFor(const QStringList& unitKeys);
QList<Conversion> effectiveConversions(const QList<Conversion>& company);

} // namespace brovan
