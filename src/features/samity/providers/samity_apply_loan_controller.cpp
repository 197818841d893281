/*
 * Drives the loan application form: it keeps the chosen member and the field errors, offers the
 * loan schemes, estimates the instalments while the user types and sends the finished application
 * to the repository. The typed texts stay with the page and are passed in on each call, so the
 * estimate stores nothing. The estimate and the submit read the term, grace and rate through the
 * same helpers. Choosing a member loads its row asynchronously, and a submit relies on that loaded
 * row, not on the id alone. Each change of state is announced through one signal, changed.
 */
#include "features/samity/providers/samity_apply_loan_controller.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_epoch.h"
#include "core/domain/installment_engine.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/samity/providers/samity_controllers.h"
#include "features/samity/providers/samity_providers.h"
#include "features/samity/providers/samity_watch.h"

#include <QLocale>
#include <QPointer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace samity_apply_loan_controller {

// The longest term a loan is applied for, in instalments: a thousand covers a daily loan
// of almost three years and a weekly one of nineteen. The estimate builds the schedule on
// every keystroke, and a term of a million froze the screen.
constexpr qint64 maxTerm = 1000;

QString applyText(const QString& key, const QVariantMap& args = {}) { return Localization::instance().t(key, args); }

// A blank text is `blank`; a number through the shared parser; anything else none.
std::optional<double> numberOr(const QString& text, double blank)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return blank;
    const auto v = readTypedNumber(t);
    // Infinity and NaN are turned away here, since they would pass through later comparisons and
    // sums unnoticed.
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

// A whole number (blank is `blank`); a fraction or no number is none.
std::optional<qint64> wholeOr(const QString& text, std::optional<qint64> blank)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return blank;
    const auto v = readTypedNumber(t);
    // The finite check comes first and the size limit before the cast, because converting a double
    // outside the integer's range is undefined. "12.0" gives 12 and "12.5" gives none; 5000 passes
    // here and is left to the caller's own limit.
    if (!v || !std::isfinite(*v) || std::floor(*v) != *v || std::fabs(*v) > 1e6)
        return std::nullopt;
    return qint64(*v);
}

} // namespace samity_apply_loan_controller

namespace sal = samity_apply_loan_controller;

struct SamityApplyLoanController::State {
    // The id the page asked for; it is set at once, before the row is loaded.
    qint64 memberId = 0;
    // The loaded row, which can lag behind memberId while the query runs. The application is made
    // from this one.
    std::optional<SamityMember> chosen;
    QString principalError, rateError, termError, graceError, serviceError;
};

SamityApplyLoanController::SamityApplyLoanController(QObject* parent)
    : FormController(parent)
    , d(std::make_unique<State>())
{
    // The scheme list arrives and changes by itself, and each change makes the page read the
    // options again.
    samity_watch::followStreams(
        this, &SamityApplyLoanController::changed, {SamityProviders::samityLoanSchemesProvider()});
    // The member chosen is a local id of the file it was read from: once its rows are gone
    // (a reset, another company's file) no loan is applied for under it.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        // The id is cleared with the row, or setting the same id afterwards would stop at the
        // equality check in setMemberId and load nothing.
        d->chosen.reset();
        d->memberId = 0;
        emit changed();
    });
}

SamityApplyLoanController::~SamityApplyLoanController() = default;

qint64 SamityApplyLoanController::memberId() const { return d->memberId; }

void SamityApplyLoanController::setMemberId(qint64 id)
{
    // Setting the same id again neither queries nor signals.
    if (id == d->memberId)
        return;
    d->memberId = id;
    // Zero or a negative id is no stored member, so there is nothing to load.
    if (id > 0)
        chooseMember(id);
    // Announces the new id at once; chooseMember signals again when the row is there.
    emit changed();
}

void SamityApplyLoanController::chooseMember(qint64 memberId)
{
    // The lambda captures nothing and takes its data as parameters: those are copied into the
    // coroutine, while captures would be gone with the lambda when this method returns.
    auto run = [](QPointer<SamityApplyLoanController> self, qint64 id) -> QCoro::Task<> {
        // Taken before the wait, so that a database switched in the meantime can be noticed
        // afterwards.
        const quint64 epoch = DbEpoch::instance().value();
        auto row = co_await databaseProvider().selectOneOrNull(SamityMembersTable(), u"WHERE id = ?"_s, {id});
        // The page may have closed during the query, which leaves the pointer null, or the data
        // may have been replaced, which makes the row one of the old file. The pointer is tested
        // before anything is touched.
        if (!self || epoch != DbEpoch::instance().value())
            co_return;
        // A member that is not here leaves the choice as it was.
        if (row)
            self->d->chosen = *row;
        emit self->changed();
    };
    run(QPointer<SamityApplyLoanController>(this), memberId);
}

QVariantMap SamityApplyLoanController::chosenMember() const
{
    if (!d->chosen)
        return {};
    return {{u"id"_s, d->chosen->id}, {u"name"_s, d->chosen->name}, {u"code"_s, samity::memberCodeLabel(*d->chosen)}};
}

bool SamityApplyLoanController::hasActiveSchemes() const
{
    auto* s = SamityProviders::samityLoanSchemesProvider();
    // Schemes that are still loading count as none.
    if (!s || !s->isReady())
        return false;
    for (const SamityLoanScheme& x : s->value())
        if (x.isActive)
            return true;
    return false;
}

QVariantList SamityApplyLoanController::schemeOptions() const
{
    // The empty value stands for a loan without a scheme and is there even before the schemes have
    // loaded; submitAsync then leaves the scheme's id unset.
    QVariantList out{QVariantMap{{u"value"_s, QString()}, {u"label"_s, sal::applyText(u"ui_samity.apply_loan.no_scheme"_s)}}};
    auto* s = SamityProviders::samityLoanSchemesProvider();
    if (!s || !s->isReady())
        return out;
    // The option's value is the server's id, so a scheme that has none yet cannot be offered.
    for (const SamityLoanScheme& x : s->value())
        if (x.isActive && x.remoteId && !x.remoteId->isEmpty())
            out << QVariantMap{{u"value"_s, *x.remoteId}, {u"label"_s, x.name}};
    return out;
}

QString SamityApplyLoanController::decimalText(double value)
{
    // The shortest text that reads back as the same number, without an exponent: 12.5 gives
    // "12.5", and 12 gives "12", which becomes "12.0" below.
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(u'.'))
        s += u".0"_s;
    return s;
}

QVariantMap SamityApplyLoanController::schemeTerms(const QString& remoteId) const
{
    auto* s = SamityProviders::samityLoanSchemesProvider();
    if (remoteId.isEmpty() || !s || !s->isReady())
        return {};
    // Inactive schemes are found too, unlike in the options. A scheme without a server id never
    // matches, as an empty optional differs from any text.
    for (const SamityLoanScheme& x : s->value())
        if (x.remoteId == remoteId)
            return {{u"scheme"_s, remoteId}, {u"method"_s, x.interestMethod}, {u"type"_s, x.installmentType},
                {u"rate"_s, decimalText(x.interestRate)}, {u"term"_s, QString::number(x.defaultTerm)},
                {u"grace"_s, QString::number(x.gracePeriods)}, {u"service"_s, decimalText(x.serviceChargePct)}};
    return {};
}

std::optional<ScheduleResult> SamityApplyLoanController::preview(const QString& principal, const QString& rate,
    const QString& term, const QString& grace, const QString& method, const QString& type, const QDateTime& date)
{
    // The schedule is built by the flat monthly engine alone, so other methods and types get no
    // estimate, though they can be applied for.
    if (method != u"flat"_s || type != u"monthly"_s)
        return std::nullopt;
    const auto p = readTypedNumber(principal.trimmed());
    // A blank term is none and ends the estimate, while a blank grace or rate counts as zero.
    const auto months = sal::wholeOr(term, std::nullopt);
    const auto graceMonths = sal::wholeOr(grace, 0);
    const auto r = sal::numberOr(rate, 0);
    // These limits also keep the casts to int below within range. Grace must stay under the term:
    // 11 of 12 is estimated, 12 of 12 is not.
    if (!p || !std::isfinite(*p) || !(*p > 0) || !months || *months <= 0 || *months > sal::maxTerm || !graceMonths
        || *graceMonths < 0
        || *graceMonths >= *months || !r)
        return std::nullopt;
    // Input the engine refuses means no estimate, as half-typed values are normal here and must
    // not raise an error.
    try {
        return InstallmentEngine::buildFlatSchedule(int(*graceMonths), int(*months),
            date.isValid() ? date : QDateTime::currentDateTime(), *r, samity::money(*p));
    } catch (const InstallmentArgumentError&) {
    } catch (const InstallmentStateError&) {
    }
    return std::nullopt;
}

QVariantMap SamityApplyLoanController::estimate(const QString& principal, const QString& rate, const QString& term,
    const QString& grace, const QString& method, const QString& type, const QDateTime& date) const
{
    const auto s = preview(principal, rate, term, grace, method, type, date);
    // The last row is read below, so an empty schedule has to leave first.
    if (!s || s->rows.isEmpty())
        return {};
    // The last instalment is given beside the regular one because it can differ from it. Both also
    // go as plain numbers, so they can be compared without parsing the formatted texts.
    return {{u"perInstallment"_s, Fmt::money(s->instalmentAmount)}, {u"totalInterest"_s, Fmt::money(s->totalInterest)},
        {u"totalPayable"_s, Fmt::money(s->totalPayable)}, {u"lastRow"_s, Fmt::money(s->rows.last().amount)},
        {u"perInstallmentValue"_s, s->instalmentAmount}, {u"lastRowValue"_s, s->rows.last().amount}};
}

QString SamityApplyLoanController::principalError() const { return d->principalError; }
QString SamityApplyLoanController::rateError() const { return d->rateError; }
QString SamityApplyLoanController::termError() const { return d->termError; }
QString SamityApplyLoanController::graceError() const { return d->graceError; }
QString SamityApplyLoanController::serviceError() const { return d->serviceError; }

void SamityApplyLoanController::submit(const QVariantMap& values)
{
    // The result is dropped here; a caller that needs it awaits submitAsync itself.
    submitAsync(values);
}

// The values are taken by copy because a coroutine can outlive the caller's map. The result is
// false whenever a check stops the application before the write.
QCoro::Task<bool> SamityApplyLoanController::submitAsync(QVariantMap values)
{
    // A second press during a running write is ignored before it can change the errors on show.
    if (busy())
        co_return false;
    const QString invalid = sal::applyText(u"ui_samity.form.invalid_number"_s);
    const QString principalText = values.value(u"principal"_s).toString();
    // An empty error text means the field is good; every field is checked before leaving, so all
    // errors show at once.
    d->principalError = samityAmountError(principalText, sal::applyText(u"ui_samity.apply_loan.principal"_s), false);
    const auto rate = sal::numberOr(values.value(u"rate"_s).toString(), 0);
    d->rateError = rate ? QString() : invalid;
    const auto service = sal::numberOr(values.value(u"service"_s).toString(), 0);
    d->serviceError = !service ? invalid : *service < 0 ? sal::applyText(u"ui_samity.form.not_negative"_s) : QString();
    const auto term = sal::wholeOr(values.value(u"term"_s).toString(), std::nullopt);
    // A blank, fractional or unreadable term gets the same message as one below 1. The order
    // matters: the value is read only once it is known to exist.
    d->termError = !term || *term < 1 ? sal::applyText(u"ui_samity.apply_loan.min_one"_s)
        : *term > sal::maxTerm            ? sal::applyText(u"ui_samity.apply_loan.term_max"_s, {{u"max"_s, Fmt::count(double(sal::maxTerm))}})
                                          : QString();
    const auto grace = sal::wholeOr(values.value(u"grace"_s).toString(), 0);
    // Grace is compared with the term only when the term itself is usable, so a bad term does not
    // bring a second message on the grace field.
    if (!grace)
        d->graceError = invalid;
    else if (*grace < 0)
        d->graceError = sal::applyText(u"ui_samity.form.not_negative"_s);
    else if (term && *term >= 1 && *grace >= *term)
        d->graceError = sal::applyText(u"ui_samity.apply_loan.grace_lt_term"_s);
    else
        d->graceError.clear();
    // Sent before the early return, so that new errors appear and corrected ones disappear either
    // way.
    emit changed();
    if (!d->principalError.isEmpty() || !d->rateError.isEmpty() || !d->serviceError.isEmpty() || !d->termError.isEmpty()
        || !d->graceError.isEmpty())
        co_return false;
    // Asked after the fields, so the message comes only when the rest of the form is in order.
    if (!d->chosen) {
        showInfo(sal::applyText(u"ui_samity.common.choose_member"_s));
        co_return false;
    }
    if (refuseWithout(u"samity.loan.manage"_s))
        co_return false;
    // The optionals are read without a check from here on, as an empty one has set its field's
    // error and left above.
    SamityLoanInput in;
    in.memberId = d->chosen->id;
    // The center comes from the member's row and not from the form.
    in.centerRemoteId = d->chosen->centerRemoteId;
    in.principal = readTypedNumber(principalText.trimmed()).value_or(0);
    in.interestMethod = values.value(u"method"_s, u"flat"_s).toString();
    in.interestRate = *rate;
    in.term = *term;
    in.installmentType = values.value(u"type"_s, u"monthly"_s).toString();
    in.gracePeriods = *grace;
    in.serviceChargePct = *service;
    const QString scheme = values.value(u"scheme"_s).toString();
    if (!scheme.isEmpty())
        in.schemeRemoteId = scheme;
    in.applicationDate = values.value(u"date"_s).toDateTime();
    // Empty texts go as they are: the repository leaves them out of the row and payload.
    in.guarantorName = values.value(u"guarantorName"_s).toString().trimmed();
    in.guarantorMobile = values.value(u"guarantorMobile"_s).toString().trimmed();
    in.notes = values.value(u"notes"_s).toString().trimmed();
    // Busy stays set while the page closes: one application per press.
    co_return co_await runWrite([in] { return SamityProviders::samityLoanRepositoryProvider().applyForLoan(in); },
        samity_controllers::closingWriteEnd(this, sal::applyText(u"ui_samity.apply_loan.submitted"_s)));
}

} // namespace brovan
