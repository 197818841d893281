#pragma once

#include "features/samity/providers/samity_loan_screen.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// One collection on a disbursed loan: the loan, its schedule and members watched, the
// open part of the next unpaid instalment suggested (never above the due), the amount
// and penalty read through the shared parser, then the repository's write of the
// collection, the loan's totals and the outbox entry in one transaction; a sync after.
class SamityCollectController : public SamityLoanScreen {
    Q_OBJECT
    QML_ELEMENT
    // no, dateText, amountText, fill (the amount field's text, "১,০৩৩.৩৪" on Bengali
    // pages, as the shared reader reads it); empty when nothing to suggest.
    Q_PROPERTY(QVariantMap suggestion READ suggestion NOTIFY changed)
    Q_PROPERTY(QString amountError READ amountError NOTIFY changed)
    Q_PROPERTY(QString penaltyError READ penaltyError NOTIFY changed)
public:
    explicit SamityCollectController(QObject* parent = nullptr);
    ~SamityCollectController() override;

    QVariantMap suggestion() const;
    double suggested() const; // -1 when nothing is suggested
    QString amountError() const;
    QString penaltyError() const;

    Q_INVOKABLE void collect(const QString& amount, const QString& penalty, const QDateTime& date, const QString& notes);
    QCoro::Task<bool> collectAsync(QString amount, QString penalty, QDateTime date, QString notes);

private:
    // "not_disbursed" or "form".
    QString loanState(const SamityLoan& loan) const override;
    void rebuild() override;
    struct State;
    std::unique_ptr<State> d;
};

} // namespace brovan
