#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace brovan {

// A custom product field that a category (or a business profile) defines.
struct CategoryCustomField {
    QString key;
    QString label;
    QString type = QStringLiteral("text");
    bool required = false;
    static CategoryCustomField fromJson(const QJsonObject& o);
    // "required" is written only when true.
    QJsonObject toJson() const;
    bool operator==(const CategoryCustomField&) const = default;
};

// One category of the server's category tree; `path` lists the ids of its branch.
struct ProductCategory {
    QString id;
    std::optional<QString> parentId;
    QString name;
    std::optional<QString> nameBn;
    std::optional<QString> description;
    std::optional<QString> defaultUnit;
    std::optional<double> defaultVatRate;
    std::optional<QString> productProfile;
    QList<CategoryCustomField> customFields;
    std::optional<QString> imageUrl;
    qint64 position = 0;
    std::optional<qint64> depth;
    QString path;
    std::optional<bool> isActive;
    static ProductCategory fromJson(const QJsonObject& o);
};

} // namespace brovan
