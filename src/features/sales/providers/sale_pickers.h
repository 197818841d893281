#pragma once

#include "core/database/generated/catalogue.g.h"
#include "features/contacts/presentation/party_filter.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <vector>

namespace brovan {

// The matches of the sale's product search box over the active products: an empty
// query lists the first 50 in catalogue order, a query the first 8 whose name, SKU or
// barcode contains it (lower-cased, trimmed). A product whose SKU or barcode is the
// query itself is listed first and named by `exactIndex`, so a scanned code picks
// that product and not the first whose name happens to hold the digits. The texts are
// folded once per delivered list, so a keystroke costs substring tests only.
class ProductSearchModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY matchesChanged)
    Q_PROPERTY(int exactIndex READ exactIndex NOTIFY matchesChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY matchesChanged)
public:
    enum Roles { ProductIdRole = Qt::UserRole + 1, NameRole, SubtitleRole, PriceTextRole };
    static constexpr int kQueryLimit = 8;
    static constexpr int kEmptyLimit = 50;

    explicit ProductSearchModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setProducts(std::vector<Product> products);
    // The unit price the form would charge now, shown on each row.
    void setPriceFunction(std::function<double(const Product&)> price);
    // The prices shown again (the customer changed).
    void refreshPrices();
    QString query() const { return m_query; }
    void setQuery(const QString& text);
    int exactIndex() const { return m_exact; }
    const Product* productAt(int row) const;
    // The positions in the product list that match (the rows' order).
    const std::vector<int>& matches() const { return m_matches; }

signals:
    void matchesChanged();

private:
    void recompute();
    std::vector<Product> m_products;
    std::vector<QString> m_names, m_skus, m_barcodes; // folded once per list
    QHash<QString, int> m_byCode; // lower-cased SKU and barcode → first position
    std::function<double(const Product&)> m_price;
    QString m_query;
    std::vector<int> m_matches;
    int m_exact = -1;
};

// The customer picker's rows: customers and contacts of both kinds, the first 20 that
// match a query or the first 50 without one, each with its due (the resolved dues,
// else the opening balance). The walk-in row is the view's and is never a match. The
// purchase form's supplier picker is the same model over suppliers (setPartyType).
class CustomerPickerModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY matchesChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY matchesChanged)
public:
    enum Roles { LocalIdRole = Qt::UserRole + 1, NameRole, SubtitleRole, WholesaleRole, DueRole, DueTextRole };
    static constexpr int kQueryLimit = 20;
    static constexpr int kEmptyLimit = 50;

    explicit CustomerPickerModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setContacts(const std::vector<Customer>& contacts);
    void setDues(const DueMap& dues);
    // "customer" (the default: customers and both) or "supplier" (suppliers and both).
    void setPartyType(const QString& type);
    QString query() const { return m_query; }
    void setQuery(const QString& text);
    const Customer* customerAt(int row) const;
    double dueOf(const Customer& c) const { return dueFigure(c, &m_dues); }

    // Place (area, else address) and phone, the empty ones dropped, joined by " · ".
    static QString subtitleOf(const Customer& c);
    // Nothing within 0.005 of 0; otherwise the absolute amount.
    static QString dueText(double due);

signals:
    void matchesChanged();

private:
    void recompute();
    PartyFilterIndex m_index;
    DueMap m_dues;
    QString m_partyType = QStringLiteral("customer");
    QString m_query;
    std::vector<int> m_matches;
};

} // namespace brovan
