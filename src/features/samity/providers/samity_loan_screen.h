#pragma once

#include "core/ui/form_controller.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace brovan {

template <class T>
class LiveQuery;
struct SamityLoan;

// A screen of one loan, chosen by its local id: the loan's row followed as a live
// query, made again on each change of its queries, of the members and of the page's
// language. `state` is "loading", "error" or "gone" until the loan is here, then the
// screen's own word for it.
class SamityLoanScreen : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qint64 loanId READ loanId WRITE setLoanId NOTIFY changed)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QVariantMap loan READ loan NOTIFY changed)
public:
    qint64 loanId() const { return m_loanId; }
    void setLoanId(qint64 id);
    QString state() const;
    QString loadError() const;
    QVariantMap loan() const { return m_loanMap; }

    Q_INVOKABLE void retry();

signals:
    void changed();

protected:
    explicit SamityLoanScreen(QObject* parent);

    // The state of a loan that is here.
    virtual QString loanState(const SamityLoan& loan) const = 0;
    // Drops the queries of the loan shown before and, for an id above 0, makes the new
    // one's (`m_loan` among them); then rebuilds.
    virtual void watch() = 0;
    virtual void rebuild() = 0;

    LiveQuery<std::vector<SamityLoan>>* m_loan = nullptr;
    QVariantMap m_loanMap;

private:
    qint64 m_loanId = 0;
};

} // namespace brovan
