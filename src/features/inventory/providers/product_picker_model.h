#pragma once

#include "core/database/generated/catalogue.g.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

namespace brovan {

// The product picker's rows: the active products of the stream, filtered by one
// substring of name, SKU or barcode. The lower-case search texts are made once per
// delivered list, so a keystroke costs one pass of substring tests over 100,000
// products and the view builds only the rows it shows.
class ProductPickerModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the picker's controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Roles { LocalIdRole = Qt::UserRole + 1, NameRole, SkuRole, BarcodeRole, UnitRole, StockRole, SalePriceRole, StockLineRole, CostPriceRole };

    explicit ProductPickerModel(QObject* parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A new list from the stream; the current filter is applied again.
    void setProducts(std::vector<Product> products);
    // The same, kept shared with the live list it came from (no copy).
    void setProducts(std::shared_ptr<const std::vector<Product>> products);
    void setFilter(const QString& text);
    const Product* at(int row) const;
    // The first product whose barcode or SKU equals the code exactly, over the whole list.
    const Product* findByCode(const QString& code) const;
    size_t total() const { return m_products->size(); }

signals:
    void countChanged();

private:
    void refilter();

    std::shared_ptr<const std::vector<Product>> m_products = std::make_shared<const std::vector<Product>>();
    std::vector<QString> m_haystacks; // "name\x1fsku\x1fbarcode", lower case
    std::vector<int> m_rows;
    QString m_query;
};

} // namespace brovan
