#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace brovan {

struct ScheduleResult;

// A member's loan application: the member (preloaded or picked), the active loan
// schemes the server knows to copy terms from, the flat monthly estimate recomputed from
// the typed figures on every keystroke, and the save, stored here as "pending" and
// queued for the server (it works offline); a sync after it. Numbers go through the
// shared parser: a rate, term, grace or charge that is no number is refused under its
// field, never saved as 0; a blank rate, grace or charge is 0.
class SamityApplyLoanController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 memberId READ memberId WRITE setMemberId NOTIFY changed)
    Q_PROPERTY(QVariantMap chosenMember READ chosenMember NOTIFY changed)
    // At least one scheme is active (the drop-down shows, perhaps with the empty choice only).
    Q_PROPERTY(bool hasActiveSchemes READ hasActiveSchemes NOTIFY changed)
    // [{value, label}]: the empty choice, then the active schemes with a server id.
    Q_PROPERTY(QVariantList schemeOptions READ schemeOptions NOTIFY changed)
    Q_PROPERTY(QString principalError READ principalError NOTIFY changed)
    Q_PROPERTY(QString rateError READ rateError NOTIFY changed)
    Q_PROPERTY(QString termError READ termError NOTIFY changed)
    Q_PROPERTY(QString graceError READ graceError NOTIFY changed)
    Q_PROPERTY(QString serviceError READ serviceError NOTIFY changed)
public:
    explicit SamityApplyLoanController(QObject* parent = nullptr);
    ~SamityApplyLoanController() override;

    qint64 memberId() const;
    // Reads the member once; a missing one leaves the field empty.
    void setMemberId(qint64 id);
    QVariantMap chosenMember() const;
    bool hasActiveSchemes() const;
    QVariantList schemeOptions() const;
    QString principalError() const;
    QString rateError() const;
    QString termError() const;
    QString graceError() const;
    QString serviceError() const;

    Q_INVOKABLE void chooseMember(qint64 memberId);
    // The texts a scheme puts into the form: method, type, rate, term, grace, service
    // (rates always with a decimal point); empty when no such scheme is here.
    Q_INVOKABLE QVariantMap schemeTerms(const QString& remoteId) const;
    // The estimate card's texts (perInstallment, totalInterest, totalPayable, lastRow)
    // and figures; empty when there is none to show.
    Q_INVOKABLE QVariantMap estimate(const QString& principal, const QString& rate, const QString& term,
        const QString& grace, const QString& method, const QString& type, const QDateTime& date) const;
    // values: principal, rate, term, grace, service, method, type, scheme, date,
    // guarantorName, guarantorMobile, notes.
    Q_INVOKABLE void submit(const QVariantMap& values);
    QCoro::Task<bool> submitAsync(QVariantMap values);

    // Flat and monthly only, with a principal above 0 and 0 <= grace < term; none when
    // the figures are not numbers or the engine refuses them.
    static std::optional<ScheduleResult> preview(const QString& principal, const QString& rate, const QString& term,
        const QString& grace, const QString& method, const QString& type, const QDateTime& date);
    // The shortest decimal text of the number, always with a point: 2 gives "2.0".
    static QString decimalText(double value);

signals:
    void changed();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace brovan
