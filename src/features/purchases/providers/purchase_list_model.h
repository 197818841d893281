#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/generated/documents.g.h"
#include "core/utils/search_text.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace brovan {

class LiveContacts;
template <class T> class LiveQuery;

// The purchase list over the local purchases: the search on purchase number and
// supplier name, the two base-currency sums of the listed rows and each row's texts.
// Purchase numbers and supplier names are folded once per delivered list (and once per
// contact), so a keystroke costs one scan.
class PurchaseListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY rowsChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY rowsChanged)
    Q_PROPERTY(double totalSum READ totalSum NOTIFY rowsChanged)
    Q_PROPERTY(double dueSum READ dueSum NOTIFY rowsChanged)
    Q_PROPERTY(QString totalSumText READ totalSumText NOTIFY rowsChanged)
    Q_PROPERTY(QString dueSumText READ dueSumText NOTIFY rowsChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
public:
    enum Roles {
        LocalIdRole = Qt::UserRole + 1,
        SupplierRole,
        NumberRole,
        DateTextRole,
        TotalTextRole,
        ApproxBaseTextRole, // empty for a purchase in the base currency
        PaidOffRole,
        DueTextRole, // empty when paid off
    };

    // Over the process-wide purchase stream and contacts (live = false: rows come from
    // setRows, for tests and benchmarks).
    explicit PurchaseListModel(QObject* parent = nullptr);
    PurchaseListModel(bool live, QObject* parent);
    ~PurchaseListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(std::vector<Purchase> purchases);
    void setContacts(const std::vector<Customer>& contacts);

    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    bool searching() const { return !m_search.trimmed().isEmpty(); }
    int totalCount() const { return int(m_purchases.size()); }
    double totalSum() const { return m_totalSum; }
    double dueSum() const { return m_dueSum; }
    QString totalSumText() const;
    QString dueSumText() const;
    bool ready() const { return m_ready; }
    QString loadError() const { return m_error; }
    bool canCreate() const;

    // The listed purchases, in order.
    std::vector<Purchase> shownRows() const;
    // {purchaseId} of a listed row, for the purchase view.
    Q_INVOKABLE QVariantMap purchaseAt(int row) const;
    // Every role of a listed row by its role name (the table's cells).
    Q_INVOKABLE QVariantMap row(int row) const;
    Q_INVOKABLE void retry();
    // The supplier's name, or "supplier #id" when the contact is not known here.
    QString supplierText(const Purchase& p) const;

signals:
    void searchChanged();
    void rowsChanged();
    void stateChanged();
    void accessChanged();

private:
    void reindex();
    void rebuild();

    std::vector<Purchase> m_purchases;
    // The purchases' numbers in lower case, in the purchases' order.
    LoweredTexts m_numbersLower;
    // Each purchase's supplier as an index into m_suppliersLower, -1 when not known here.
    std::vector<int> m_supplierOf;
    std::vector<QString> m_suppliersLower;
    QHash<qint64, QString> m_names;
    std::vector<int> m_rows;
    QString m_search;
    double m_totalSum = 0;
    double m_dueSum = 0;
    bool m_ready = false;
    QString m_error;
    LiveContacts* m_contacts = nullptr;
};

} // namespace brovan
