#pragma once

#include "features/samity/providers/samity_searched_list.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// The desktop loan list: every loan on this device (disbursed first), searched by loan
// number or the member's name or code, filtered by status, with the outstanding total
// of the disbursed ones. Members are looked up through one map per change of the lists,
// never one look-up per row; the filter runs over the rows in memory on each keystroke.
class SamityLoanListController : public SamitySearchedList {
    Q_OBJECT
    QML_ELEMENT
    // "" for all, else one loan status.
    Q_PROPERTY(QString statusFilter READ statusFilter WRITE setStatusFilter NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The failure's text when the loans could not be read (the list shows it in place of rows).
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY changed)
public:
    explicit SamityLoanListController(QObject* parent = nullptr);
    ~SamityLoanListController() override;

    QString statusFilter() const;
    void setStatusFilter(const QString& status);
    QString totalText() const;
    double total() const;
    bool loading() const;
    QString loadError() const;
    // The selected loan's figures, kept while the list is filtered (empty when none).
    QVariantMap selected() const;

    // The status colour's name: "primary", "success", "destructive" or "warning".
    static QString toneOf(const QString& status);

private:
    void rebuildIndex();
    void refilter() override;
    struct State;
    std::unique_ptr<State> d;
};

} // namespace brovan
