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

// What the form's two pickers share: the text typed into the box and the rows that
// match it, each the position of one of the picker's items. `count` and `query` read
// them; `matchesChanged` is told with each new list of matches. A new query asks the
// picker's own rule (`recompute`) for its matches.
class MatchListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY matchesChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY matchesChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QString query() const { return m_query; }
    void setQuery(const QString& text);
    // The positions among the picker's items that match (the rows' order).
    const std::vector<int>& matches() const { return m_matches; }

signals:
    void matchesChanged();

protected:
    virtual void recompute() = 0;
    // The position of the item a row shows; -1 for a row that is not shown.
    int matchAt(int row) const;
    // Shows `next` as the rows, in one reset of the model within which `alongside()`
    // changes what goes with them; then tells matchesChanged.
    template <class Alongside>
    void takeMatches(std::vector<int> next, Alongside&& alongside)
    {
        beginResetModel();
        m_matches = std::move(next);
        alongside();
        endResetModel();
        emit matchesChanged();
    }
    void takeMatches(std::vector<int> next)
    {
        takeMatches(std::move(next), [] {});
    }
    // The `roles` of every row shown are to be read again.
    void refreshShown(const QList<int>& roles);

private:
    QString m_query;
    std::vector<int> m_matches;
};

// The matches of the sale's product search box over the active products: an empty
// query lists the first 50 in catalogue order, a query the first 8 whose name, SKU or
// barcode contains it (lower-cased, trimmed). A product whose SKU or barcode is the
// query itself is listed first and named by `exactIndex`, so a scanned code picks
// that product and not the first whose name happens to hold the digits. The texts are
// folded once per delivered list, so a keystroke costs substring tests only.
class ProductSearchModel : public MatchListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int exactIndex READ exactIndex NOTIFY matchesChanged)
public:
    enum Roles { ProductIdRole = Qt::UserRole + 1, NameRole, SubtitleRole, PriceTextRole };
    static constexpr int kQueryLimit = 8;
    static constexpr int kEmptyLimit = 50;

    explicit ProductSearchModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setProducts(std::vector<Product> products);
    // The unit price the form would charge now, shown on each row.
    void setPriceFunction(std::function<double(const Product&)> price);
    // The prices shown again (the customer changed).
    void refreshPrices();
    int exactIndex() const { return m_exact; }
    const Product* productAt(int row) const;

protected:
    void recompute() override;

private:
    std::vector<Product> m_products;
    std::vector<QString> m_names, m_skus, m_barcodes; // folded once per list
    QHash<QString, int> m_byCode; // lower-cased SKU and barcode → first position
    std::function<double(const Product&)> m_price;
    int m_exact = -1;
};

// The customer picker's rows: customers and contacts of both kinds, the first 20 that
// match a query or the first 50 without one, each with its due (the resolved dues,
// else the opening balance). The walk-in row is the view's and is never a match. The
// purchase form's supplier picker is the same model over suppliers (setPartyType).
class CustomerPickerModel : public MatchListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Roles { LocalIdRole = Qt::UserRole + 1, NameRole, SubtitleRole, WholesaleRole, DueRole, DueTextRole };
    static constexpr int kQueryLimit = 20;
    static constexpr int kEmptyLimit = 50;

    explicit CustomerPickerModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setContacts(const std::vector<Customer>& contacts);
    void setDues(const DueMap& dues);
    // "customer" (the default: customers and both) or "supplier" (suppliers and both).
    void setPartyType(const QString& type);
    const Customer* customerAt(int row) const;
    double dueOf(const Customer& c) const { return dueFigure(c, &m_dues); }

    // Place (area, else address) and phone, the empty ones dropped, joined by " · ".
    static QString subtitleOf(const Customer& c);
    // Nothing within 0.005 of 0; otherwise the absolute amount.
    static QString dueText(double due);

protected:
    void recompute() override;

private:
    PartyFilterIndex m_index;
    DueMap m_dues;
    QString m_partyType = QStringLiteral("customer");
};

} // namespace brovan
