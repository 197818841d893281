#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/generated/documents.g.h"

#include <QAbstractListModel>
#include <QDate>
#include <QHash>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace brovan {

class LiveContacts;

// The invoice list's rows over the local invoices: the filters (search on number and
// customer name, one calendar day, a status), the sort (descending is exactly the
// reverse of ascending), the sums of the shown rows in the base currency and the
// texts of each row. The search texts are folded and the text sort keys ranked once
// per delivered list, so a keystroke or a sort click costs a scan and an integer sort.
class InvoiceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filtersChanged)
    Q_PROPERTY(QDate dayFilter READ dayFilter WRITE setDayFilter NOTIFY filtersChanged)
    Q_PROPERTY(bool hasDayFilter READ hasDayFilter NOTIFY filtersChanged)
    Q_PROPERTY(QString statusFilter READ statusFilter WRITE setStatusFilter NOTIFY filtersChanged)
    Q_PROPERTY(QString sortKey READ sortKey NOTIFY filtersChanged)
    Q_PROPERTY(bool ascending READ ascending NOTIFY filtersChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY rowsChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY rowsChanged)
    Q_PROPERTY(double totalSum READ totalSum NOTIFY rowsChanged)
    Q_PROPERTY(double receivedSum READ receivedSum NOTIFY rowsChanged)
    Q_PROPERTY(double dueSum READ dueSum NOTIFY rowsChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
public:
    enum Roles {
        LocalIdRole = Qt::UserRole + 1,
        RemoteIdRole,
        NumberRole,
        DateTextRole,
        CustomerRole,
        TotalTextRole,
        ApproxBaseTextRole, // empty for an invoice in the base currency
        BalanceKindRole, // "due", "settled", "credit"
        BalanceTextRole,
        StatusRole,
        StatusLabelRole,
        StatusToneRole, // "success", "warning", "destructive", "primary", "muted"
        CanEditRole,
        CanReturnRole,
    };

    // Over the process-wide invoice stream and contacts (live = false: rows are given
    // by setRows, for tests and benchmarks).
    explicit InvoiceListModel(QObject* parent = nullptr);
    InvoiceListModel(bool live, QObject* parent);
    ~InvoiceListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(std::vector<Invoice> invoices, const std::vector<Customer>& contacts);
    void setContacts(const std::vector<Customer>& contacts);

    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    QDate dayFilter() const { return m_day; }
    bool hasDayFilter() const { return m_day.isValid(); }
    void setDayFilter(const QDate& day);
    QString statusFilter() const { return m_status; }
    void setStatusFilter(const QString& status);
    QString sortKey() const { return m_sortKey; }
    bool ascending() const { return m_ascending; }
    Q_INVOKABLE void setSort(const QString& key);
    Q_INVOKABLE void resetFilters();
    Q_INVOKABLE void retry();

    int totalCount() const { return int(m_invoices.size()); }
    double totalSum() const { return m_totalSum; }
    double receivedSum() const { return m_receivedSum; }
    double dueSum() const { return m_dueSum; }
    bool ready() const { return m_ready; }
    QString loadError() const { return m_error; }

    // The shown rows, in order (the export and the tests).
    std::vector<Invoice> shownRows() const;
    const QHash<qint64, QString>& names() const { return m_names; }
    const QHash<qint64, QString>& phones() const { return m_phones; }
    Q_INVOKABLE QVariantMap invoiceAt(int row) const;
    // The status choices in menu order: {code, labelKey}.
    Q_INVOKABLE QVariantList statusChoices() const;
    static QString statusLabelKey(const QString& status);
    static QString statusTone(const QString& status);

signals:
    void filtersChanged();
    void rowsChanged();
    void stateChanged();

private:
    struct Entry {
        QString number; // lower-cased
        QString status; // lower-cased
        double totalBase = 0;
        double paidBase = 0;
        qint64 at = 0; // the creation time's key (timeKey), for the date sort
    };
    void reindex();
    // Worked out when first needed: a text sort's ranks, the local calendar days.
    const std::vector<int>& ranks(const QString& key);
    const std::vector<QDate>& days();
    void rebuild();

    std::vector<Invoice> m_invoices;
    std::vector<Entry> m_entries;
    std::vector<QString> m_customerLower;
    QHash<QString, std::vector<int>> m_ranks;
    std::vector<QDate> m_days;
    QHash<qint64, QString> m_names, m_phones;
    std::vector<int> m_rows;
    QString m_search;
    QDate m_day;
    QString m_status = QStringLiteral("all");
    QString m_sortKey = QStringLiteral("date");
    bool m_ascending = false;
    double m_totalSum = 0, m_receivedSum = 0, m_dueSum = 0;
    bool m_ready = false;
    QString m_error;
    LiveContacts* m_contacts = nullptr;
    QObject* m_stream = nullptr;
};

} // namespace brovan
