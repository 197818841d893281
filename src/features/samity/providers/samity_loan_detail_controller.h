#pragma once

#include "features/samity/providers/samity_loan_screen.h"

#include <QCoroTask>
#include <QDate>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// One loan: who borrowed, its figures and terms, the server's schedule and the
// collections taken, all following the local rows; and the server's decisions on it
// (approve, reject, disburse), online, one at a time, each followed by a sync that
// brings the server's new loan row and schedule home through the appliers. Nothing is
// written locally here.
class SamityLoanDetailController : public SamityLoanScreen {
    Q_OBJECT
    QML_ELEMENT
    // `loan`, the loan's header and flags: member, numberLine, status, statusLabel, tone,
    // principal, secondLabel, secondValue, due, remoteId, canDecide (pending),
    // canDisburse (approved), disbursed, confirmText ("LN-1 — ৳ 10,000.00"), and
    // heldDisbursement (the note of a disbursement in doubt, with the date it carries).
    // [{label, value}] in the order shown; the conditional rows only when they hold.
    Q_PROPERTY(QVariantList terms READ terms NOTIFY changed)
    // [{no, date, overdue, grace, amount, paidText, statusLabel, tone}] by number.
    Q_PROPERTY(QVariantList installments READ installments NOTIFY changed)
    // [{date, penaltyText, amount, synced}], newest first.
    Q_PROPERTY(QVariantList collections READ collections NOTIFY changed)
public:
    explicit SamityLoanDetailController(QObject* parent = nullptr);
    ~SamityLoanDetailController() override;

    QVariantList terms() const;
    QVariantList installments() const;
    QVariantList collections() const;

    // Before asking to confirm: false, with "not synced" shown, while the server does
    // not know the loan yet (nothing is asked, nothing sent).
    Q_INVOKABLE bool readyToAct();
    Q_INVOKABLE void approve();
    Q_INVOKABLE void reject();
    Q_INVOKABLE void disburse(const QDateTime& date);
    // "approve", "reject" or "disburse" (with the date); true when the server took it.
    QCoro::Task<bool> runAsync(QString action, QDate date = {});

    // The shortest decimal text of a rate, "% " and per month (flat) or per year.
    static QString rateText(double rate, const QString& method);

private:
    // "loan".
    QString loanState(const SamityLoan& loan) const override;
    // The loan's collections and the collections the server refused.
    void watchMore(const SamityLoanRepository* repo) override;
    void rebuild() override;
    struct State;
    std::unique_ptr<State> d;
};

} // namespace brovan
