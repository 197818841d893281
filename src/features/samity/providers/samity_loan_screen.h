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
struct SamityLoanInstallment;
class SamityLoanRepository;

// A screen of one loan, chosen by its local id: the loan's row and its schedule followed
// as live queries, made again on each change of its queries, of the members and of the
// page's language. `state` is "loading", "error" or "gone" until the loan is here, then the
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
    // The screen's own queries of the loan beside its row and schedule: drops those of
    // the loan shown before and, given the repository (an id above 0), makes and follows
    // the new one's. None by default.
    virtual void watchMore(const SamityLoanRepository* repo);
    virtual void rebuild() = 0;

    LiveQuery<std::vector<SamityLoan>>* m_loan = nullptr;
    LiveQuery<std::vector<SamityLoanInstallment>>* m_schedule = nullptr;
    QVariantMap m_loanMap;

private:
    // Drops the queries of the loan shown before and, for an id above 0, makes the new
    // one's; then rebuilds.
    void watch();

    qint64 m_loanId = 0;
    // The loan was let go with the file it was read from.
    bool m_released = false;
};

} // namespace brovan
