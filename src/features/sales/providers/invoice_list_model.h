#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/generated/documents.g.h"
#include "core/database/list_window.h"
#include "core/database/live_query.h"
#include "features/sales/data/invoice_list_query.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace brovan {

class AppDatabase;
class LiveContacts;

// The invoice list over the local invoices, read a page at a time: the filters (search
// on number and customer name, one calendar day, a status), the sort (descending is
// exactly the reverse of ascending) and the sums of the shown rows in the base
// currency are statements (InvoiceListQuery); the model holds the first rows in order
// (a window that grows by a page when the view asks for a row near its end), how many
// rows pass and the figures, each read again when a write touches what it read.
class InvoiceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filtersChanged)
    // The day as the calendar controls carry a day, the machine's midnight of that date:
    // a date alone reaches the page as UTC's midnight, the day before west of UTC.
    Q_PROPERTY(QDateTime dayFilter READ dayFilterValue WRITE setDayFilterValue NOTIFY filtersChanged)
    Q_PROPERTY(bool hasDayFilter READ hasDayFilter NOTIFY filtersChanged)
    Q_PROPERTY(QString statusFilter READ statusFilter WRITE setStatusFilter NOTIFY filtersChanged)
    Q_PROPERTY(QString sortKey READ sortKey NOTIFY filtersChanged)
    Q_PROPERTY(bool ascending READ ascending NOTIFY filtersChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY rowsChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY figuresChanged)
    Q_PROPERTY(double totalSum READ totalSum NOTIFY figuresChanged)
    Q_PROPERTY(double receivedSum READ receivedSum NOTIFY figuresChanged)
    Q_PROPERTY(double dueSum READ dueSum NOTIFY figuresChanged)
    // The due sum is owed as it shows, at the paisa: a binary residue or a rest under half
    // a paisa shows as 0.00 and is nothing owed (the tile's colour).
    Q_PROPERTY(bool dueOwed READ dueOwed NOTIFY figuresChanged)
    // False until the first sums are in (the list's first count comes before them): the
    // view then shows no sums rather than zeros.
    Q_PROPERTY(bool sumsShown READ sumsShown NOTIFY figuresChanged)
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

    // Over the process-wide database and its contacts.
    // The rows read at first and added each time the view nears the end of them.
    static constexpr int kPageRows = 50;

    explicit InvoiceListModel(QObject* parent = nullptr);
    InvoiceListModel(AppDatabase& db, QObject* parent);
    ~InvoiceListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setContacts(const std::vector<Customer>& contacts);

    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    QDate dayFilter() const { return m_day; }
    bool hasDayFilter() const { return m_day.isValid(); }
    void setDayFilter(const QDate& day);
    QDateTime dayFilterValue() const;
    // No day (an invalid value) lists every day.
    void setDayFilterValue(const QDateTime& day);
    QString statusFilter() const { return m_status; }
    void setStatusFilter(const QString& status);
    QString sortKey() const { return m_sortKey; }
    bool ascending() const { return m_ascending; }
    Q_INVOKABLE void setSort(const QString& key);
    Q_INVOKABLE void resetFilters();
    Q_INVOKABLE void retry();

    int totalCount() const { return m_figures.all; }
    double totalSum() const { return m_figures.total; }
    double receivedSum() const { return m_figures.received; }
    double dueSum() const { return m_figures.due; }
    bool dueOwed() const;
    bool ready() const { return m_ready; }
    QString loadError() const { return m_error; }
    // The page and the figures of the current filter and order are in.
    bool settled() const { return m_fresh; }
    bool sumsShown() const { return m_sumsShown; }
    // The rows read so far (the window), in order; readShownRows gives every shown row
    // (the export).
    const std::vector<Invoice>& loadedRows() const { return m_page.rows; }
    QCoro::Task<std::vector<Invoice>> readShownRows() const;
    const QHash<qint64, QString>& names() const { return m_names; }
    const QHash<qint64, QString>& phones() const { return m_phones; }
    // The row's texts, or an empty map for a row not read yet (asking for it widens the
    // window): a row's menu and actions capture its invoice's ids from here.
    Q_INVOKABLE QVariantMap invoiceAt(int row) const;
    // The status choices in menu order: {code, labelKey}.
    Q_INVOKABLE QVariantList statusChoices() const;
    static QString statusLabelKey(const QString& status);
    static QString statusTone(const QString& status);

signals:
    void filtersChanged();
    void rowsChanged();
    void figuresChanged();
    void stateChanged();

private:
    // Reads again from the first page: the figures too unless only the order changed.
    void requery(bool figures);
    void takePage();
    void reachFor(int row) const;
    InvoiceListFilter filter() const;

    AppDatabase* m_db;
    LiveQuery<InvoiceListPage>* m_pageQuery = nullptr;
    // What the next run reads of the figures (InvoiceListFiguresRead): a new order or a
    // longer window of the same rows none (unless something was written since they
    // were read), an open without a filter (and no sums shown yet) the count first;
    // every other run reads them all. With the held figures' write count and row count,
    // shared with the worker.
    struct SharedFigures {
        std::atomic<int> next{0};
        std::atomic<qint64> changes{-1};
        std::atomic<int> count{0};
    };
    std::shared_ptr<SharedFigures> m_shared = std::make_shared<SharedFigures>();
    int m_filterRound = 0; // counts the filters asked for
    int m_figuresRound = -1; // the filter whose figures are held
    qint64 m_figuresChanges = -1; // InvoiceListPage::changes of the figures held
    mutable ListWindow m_window{kPageRows};
    mutable bool m_widening = false;
    InvoiceListPage m_page;
    InvoiceListFigures m_figures;
    bool m_fresh = false;
    bool m_sumsShown = false; // sums were read once: a later count is read with its sums
    QHash<qint64, QString> m_names, m_phones;
    std::vector<std::pair<qint64, QString>> m_lowerNames;
    QString m_search;
    QDate m_day;
    QString m_status = QStringLiteral("all");
    QString m_sortKey = QStringLiteral("date");
    bool m_ascending = false;
    bool m_ready = false;
    QString m_error;
    LiveContacts* m_contacts = nullptr;
};

} // namespace brovan
