#pragma once

#include "core/database/generated/documents.g.h"
#include "core/database/live_query.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace brovan {

// The quotation list: the quotations stored here, newest first, following the shared
// live query of the current database (a quotation saved on the form shows at once; the
// list follows the database when it is replaced), filtered by number. Each
// row is ready to draw: number, date text, amount text, status in upper case and its
// colour role ("success", "destructive", "primary", "warning").
class QuotationListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY rowsChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY rowsChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
public:
    explicit QuotationListController(QObject* parent = nullptr);

    bool loading() const;
    QString loadError() const;
    QVariantList rows() const { return m_rows; }
    int totalCount() const;
    QString search() const { return m_search; }
    void setSearch(const QString& text);
    bool canCreate() const;
    Q_INVOKABLE void retry();

    // The quotations whose number contains the trimmed, lower-cased text, in order;
    // a blank text keeps them all.
    static std::vector<Quotation> applyFilter(const std::vector<Quotation>& all, const QString& search);
    // By the stored status exactly: "accepted", "rejected", "sent"; anything else warns.
    static QString statusTone(const QString& status);
    // dd-MM-yyyy.
    static QString formatDate(const QDateTime& date);

signals:
    void rowsChanged();
    void accessChanged();

private:
    // Follows the shared query of the current database.
    void watch();
    void rebuild();

    QPointer<LiveQuery<std::vector<Quotation>>> m_live;
    QString m_search;
    QVariantList m_rows;
};

} // namespace brovan
