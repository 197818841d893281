#pragma once

#include "core/domain/unit_library.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace brovan {

// The product form's switches from the settings' "productSettings".
struct ProductSettings {
    bool inventoryTrackingEnabled = true;
    bool multipleUnitsEnabled = true;
    bool customUnitsEnabled = true;
    bool productTaxEnabled = true;
    bool businessFieldsEnabled = true;
    bool barcodeEnabled = true;
    bool bilingualNameEnabled = false;
    bool wholesalePriceEnabled = true;
    bool brandEnabled = true;
    bool skuEnabled = true;
    bool reorderLevelEnabled = true;
    bool statusEnabled = true;
    static ProductSettings fromJson(const QJsonObject& o);
};

// The company's own units and conversions ("unitSettings").
struct UnitSettingsData {
    QStringList units;
    QList<Conversion> conversions;
    static UnitSettingsData fromJson(const QJsonValue& v);
    QJsonObject toJson() const;
};

// Everything the product form and the taxonomy screen read from "/settings".
struct ProductFormSettings {
    ProductSettings productSettings;
    UnitSettingsData unitSettings;
    QString businessType = QStringLiteral("general");
    QStringList businessProfiles;
    bool taxEnabled = true;
    double defaultVatRate = 0;
    // The unwrapped answer of GET /settings.
    static ProductFormSettings fromAnswer(const QJsonValue& unwrapped);
};

} // namespace brovan
