#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace brovan {

// The category a server product embeds.
struct ProductCategoryRef {
    QString id;
    QString name;
    std::optional<QString> nameBn;
    static ProductCategoryRef fromJson(const QJsonObject& o);
};

// One product of the server's catalogue, read leniently where the server is lenient
// (numbers from texts) and strictly where a wrong kind means a broken answer.
struct ProductModel {
    QString id;
    QString sku;
    std::optional<QString> barcode;
    QString name;
    std::optional<QString> nameBn;
    std::optional<QString> brand;
    QString productType = QStringLiteral("goods");
    QString businessProfile = QStringLiteral("general");
    std::optional<QString> categoryId;
    std::optional<ProductCategoryRef> category;
    QString unit = QStringLiteral("pcs");
    QString baseUnit = QStringLiteral("pcs");
    QString purchaseUnit = QStringLiteral("pcs");
    QString saleUnit = QStringLiteral("pcs");
    double purchaseToBaseFactor = 1;
    double saleToBaseFactor = 1;
    double costPrice = 0;
    double salePrice = 0;
    double wholesalePrice = 0;
    double vatRate = 0;
    bool trackInventory = true;
    std::optional<bool> trackBatches;
    bool hasVariants = false;
    double reorderLevel = 0;
    std::optional<QString> description;
    QJsonObject customAttributes;
    // Whether the answer said what the map is (an object, or null for none): an answer
    // without the key says nothing about it, and the empty map above stands for nothing.
    bool customAttributesSent = false;
    bool isActive = true;
    QDateTime createdAt;

    static ProductModel fromJson(const QJsonObject& o);

    // The online-store members of the custom attributes.
    QStringList images() const;
    bool isFeatured() const;
    bool displayOnline() const;
};

} // namespace brovan
