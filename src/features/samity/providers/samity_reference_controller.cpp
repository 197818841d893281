/*
 * Turns four live database lists into display rows for one chosen section, and turns four typed
 * forms into repository writes. A change in one of the lists runs rebuild(), which replaces the
 * rows and emits the single `changed` signal that the properties share. A create runs in a fixed
 * order: leave if a write is busy, collect the field errors, stop if one is left, ask the
 * permission, then hand the write to runWrite with the shared ending from savedEnd(). No create
 * touches the rows itself; a new record comes back through its live list.
 */
#include "features/samity/providers/samity_reference_controller.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/samity/providers/samity_controllers.h"
#include "features/samity/providers/samity_providers.h"

#include <QPointer>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace samity_reference_controller {

QString refText(const QString& key, const QVariantMap& args = {}) { return Localization::instance().t(key, args); }

// Treats an empty text like an absent one, so callers test a single case. A branch whose server id
// is "" is left out of the options just like one without an id.
std::optional<QString> present(const std::optional<QString>& s)
{
    return s && !s->isEmpty() ? s : std::nullopt;
}

// Optional form fields pass through here so that a blank is stored as absent, not as an empty
// text: "  " gives none, " 12 " gives "12".
std::optional<QString> blankToNone(const QVariant& v)
{
    const QString s = v.toString().trimmed();
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
}

QString orDash(const std::optional<QString>& s) { return present(s).value_or(u"—"_s); }

QString codeOrPending(const std::optional<QString>& code)
{
    return present(code).value_or(refText(u"ui_samity.common.code_pending"_s));
}

// A rate as shown in a row, in the page's digits: a whole rate with one zero after the point.
QString plainRate(double rate)
{
    // 12 shows as "12.0" and 12.5 as "12.5". Twelve significant digits hide binary noise, so 0.1 +
    // 0.2 reads 0.3.
    return Fmt::localiseDigits(rate == std::floor(rate) ? QString::number(rate, 'f', 1) : QString::number(rate, 'g', 12));
}

// A typed figure of the scheme forms: blank keeps `blank` (absent for none); anything
// else must be a number not below 0 (and whole when `whole`), or it is refused with its
// message, never saved as 0.
struct Typed {
    // Absent both after a refusal and for a blank without a default, so `error` is what tells the
    // two apart.
    std::optional<double> value;
    QString error;
};
// With `whole` set, "12" gives 12, "12.5" is refused as no number, and "-3" passes that test and
// is refused as negative. "0" is accepted. When `blank` holds a figure, a result without an error
// has a value; the create methods rely on that when they dereference it.
Typed readFigure(const QVariant& v, std::optional<double> blank, bool whole)
{
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return {blank, {}};
    const std::optional<double> n = readTypedNumber(t);
    // A whole count (term, grace) is stored as an integer: one too large to be one is
    // no count, not a wrapped-around figure.
    if (!n || !std::isfinite(*n) || (whole && (*n != std::floor(*n) || *n > std::numeric_limits<qint32>::max())))
        return {std::nullopt, refText(u"ui_samity.form.invalid_number"_s)};
    // Comes after the number test because it dereferences `n`, and so that a proper negative
    // number gets its own message.
    if (*n < 0)
        return {std::nullopt, refText(u"ui_samity.form.not_negative"_s)};
    return {n, {}};
}

// An empty result means no error; refuseInvalid() drops such entries afterwards. A name made of
// spaces counts as missing.
QString requiredError(const QVariant& v, const QString& labelKey)
{
    return v.toString().trimmed().isEmpty() ? refText(u"ui_samity.form.enter"_s, {{u"label"_s, refText(labelKey)}}) : QString();
}

} // namespace samity_reference_controller

namespace sref = samity_reference_controller;

struct SamityReferenceController::State {
    // Holds one of the four names that setSection() lets through.
    QString section = u"branch"_s;
    // The base type lets the four lists share one loop and selected(), but it drops the row type.
    // readyRows() casts back without a check, so each pointer must be read with the row type its
    // provider made it for.
    LiveQueryBase* branches = nullptr;
    LiveQueryBase* centers = nullptr;
    LiveQueryBase* savingsSchemes = nullptr;
    LiveQueryBase* loanSchemes = nullptr;
    QVariantList rows;
    QVariantMap errors;

    // Branches are the fallback, so "branch" needs no test of its own. The result can be null, and
    // callers check it.
    LiveQueryBase* selected() const
    {
        if (section == u"center"_s)
            return centers;
        if (section == u"savingsScheme"_s)
            return savingsSchemes;
        if (section == u"loanScheme"_s)
            return loanSchemes;
        return branches;
    }
};

SamityReferenceController::SamityReferenceController(QObject* parent)
    : FormController(parent), d(std::make_unique<State>())
{
    d->branches = SamityProviders::samityBranchesProvider();
    d->centers = SamityProviders::samityCentersProvider();
    d->savingsSchemes = SamityProviders::samitySavingsSchemesProvider();
    d->loanSchemes = SamityProviders::samityLoanSchemesProvider();
    // All four lists are followed whatever the section, because the branches also feed the centre
    // rows and the branch options.
    for (LiveQueryBase* q : {d->branches, d->centers, d->savingsSchemes, d->loanSchemes}) {
        if (!q)
            continue;
        // New rows need the display rows built again. An error leaves them as they are, so the
        // next connection only announces that `loading` and `loadError` may read differently.
        connect(q, &LiveQueryBase::changed, this, &SamityReferenceController::rebuild);
        connect(q, &LiveQueryBase::errorChanged, this, &SamityReferenceController::changed);
    }
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &SamityReferenceController::changed);
    // The lists are shared and may have delivered before this controller existed; without this
    // call their rows would wait for the next change.
    rebuild();
}

SamityReferenceController::~SamityReferenceController() = default;

QString SamityReferenceController::section() const { return d->section; }

// An unknown name is ignored and the current section stays. No query is started on a switch: the
// four lists are already followed, so the rows come from what they hold.
void SamityReferenceController::setSection(const QString& s)
{
    static const QStringList known{u"branch"_s, u"center"_s, u"savingsScheme"_s, u"loanScheme"_s};
    if (!known.contains(s) || s == d->section)
        return;
    d->section = s;
    rebuild();
}

QVariantList SamityReferenceController::rows() const { return d->rows; }

// A list is loading only until its first rows or its first error. Once it has delivered, a later
// error makes neither `loading` nor `loadError` report anything, and the delivered rows stay on
// show.
bool SamityReferenceController::loading() const
{
    LiveQueryBase* q = d->selected();
    return q && !q->isReady() && q->error().isEmpty();
}

QString SamityReferenceController::loadError() const
{
    LiveQueryBase* q = d->selected();
    return q && !q->isReady() ? q->error() : QString();
}

// Each key matches the one that section's create method passes to refuseWithout(); change both
// together, or the button and the save would ask for different rights.
QString SamityReferenceController::addPermission() const
{
    if (d->section == u"savingsScheme"_s)
        return u"samity.savings.manage"_s;
    if (d->section == u"loanScheme"_s)
        return u"samity.loan.manage"_s;
    // Branches and centres have no key of their own.
    return u"samity.member.manage"_s;
}

// Also the check list for centres: beginCreate() needs at least one entry and createCenterAsync()
// accepts only a value found here. It is empty while the branches have not been delivered.
QVariantList SamityReferenceController::branchOptions() const
{
    QVariantList out;
    if (const auto* branches = SamityProviders::readyRows<std::vector<SamityBranch>>(d->branches))
        for (const SamityBranch& b : *branches)
            if (sref::present(b.remoteId))
                out << QVariantMap{{u"value"_s, *b.remoteId}, {u"label"_s, pageName(b.name, b.nameBn)}};
    return out;
}

// Day 0 is a real day, so "not set" needs a value outside 0 to 6; createCenterAsync() turns -1
// back into an absent day.
QVariantList SamityReferenceController::meetingDayOptions() const
{
    QVariantList out{QVariantMap{{u"value"_s, -1}, {u"label"_s, sref::refText(u"ui_samity.reference.not_set"_s)}}};
    for (int day = 0; day <= 6; ++day)
        out << QVariantMap{{u"value"_s, day}, {u"label"_s, samity::meetingDayLabel(day)}};
    return out;
}

QVariantMap SamityReferenceController::fieldErrors() const { return d->errors; }

// Builds the whole list for the current section and swaps it in at the end, so a reader never
// meets a half-filled one. A list that is not ready gives no rows.
void SamityReferenceController::rebuild()
{
    QVariantList out;
    const auto synced = [](bool s) { return QVariant(s); };
    if (d->section == u"branch"_s) {
        if (const auto* rows = SamityProviders::readyRows<std::vector<SamityBranch>>(d->branches))
            for (const SamityBranch& b : *rows) {
                // `record` carries the stored values next to the display texts: a missing code is
                // "" here, while the row shows the pending text. A missing Bengali name stays
                // null, which keeps it apart from an empty one.
                const QVariantMap record{{u"id"_s, b.id}, {u"remoteId"_s, b.remoteId.value_or(QString())}, {u"code"_s, b.code.value_or(QString())},
                    {u"name"_s, b.name}, {u"nameBn"_s, b.nameBn ? QVariant(*b.nameBn) : QVariant()}, {u"phone"_s, b.phone.value_or(QString())},
                    {u"address"_s, b.address.value_or(QString())}, {u"isActive"_s, b.isActive}};
                out << QVariantMap{{u"id"_s, b.id}, {u"name"_s, b.nameBn ? *b.nameBn : b.name}, {u"code"_s, sref::codeOrPending(b.code)},
                    {u"phone"_s, sref::orDash(b.phone)}, {u"address"_s, sref::orDash(b.address)}, {u"synced"_s, synced(b.isSynced)},
                    {u"record"_s, record}};
            }
    } else if (d->section == u"center"_s) {
        static const std::vector<SamityBranch> none;
        const auto* branches = SamityProviders::readyRows<std::vector<SamityBranch>>(d->branches);
        // If the centres arrive before the branches, this map is empty and the centres show a
        // dash; the branches' own change signal runs rebuild() again and fills the names in.
        const QHash<QString, QString> branchNames = SamityProviders::samityBranchNames(branches ? *branches : none);
        if (const auto* rows = SamityProviders::readyRows<std::vector<SamityCenter>>(d->centers))
            for (const SamityCenter& c : *rows) {
                const QVariantMap record{{u"id"_s, c.id}, {u"remoteId"_s, c.remoteId.value_or(QString())}, {u"code"_s, c.code.value_or(QString())},
                    {u"branchRemoteId"_s, c.branchRemoteId.value_or(QString())}, {u"name"_s, c.name},
                    {u"meetingDay"_s, c.meetingDay ? QVariant(*c.meetingDay) : QVariant()}, {u"isActive"_s, c.isActive}};
                // The lookup gives an empty text for a branch that is not in the map, so a centre
                // without a branch and one with an unknown branch both end as a dash.
                const QString branch = c.branchRemoteId ? branchNames.value(*c.branchRemoteId) : QString();
                out << QVariantMap{{u"id"_s, c.id}, {u"name"_s, c.name}, {u"code"_s, sref::codeOrPending(c.code)},
                    {u"branch"_s, branch.isEmpty() ? u"—"_s : branch}, {u"meetingDay"_s, samity::meetingDayLabel(c.meetingDay)},
                    {u"synced"_s, synced(c.isSynced)}, {u"record"_s, record}};
            }
    } else if (d->section == u"savingsScheme"_s) {
        // An absent term and a minimum balance of 0 show as a dash. These rows have no `record`,
        // unlike those of branches and centres.
        if (const auto* rows = SamityProviders::readyRows<std::vector<SamitySavingsScheme>>(d->savingsSchemes))
            for (const SamitySavingsScheme& s : *rows)
                out << QVariantMap{{u"id"_s, s.id}, {u"name"_s, s.name}, {u"type"_s, samity::samityLabel(u"savings_type"_s, s.schemeType)},
                    {u"rate"_s, sref::plainRate(s.interestRate) + u"% "_s + samity::samityLabel(u"interest_interval"_s, s.interestInterval)},
                    {u"term"_s, s.termMonths ? Fmt::localiseDigits(QString::number(*s.termMonths)) : u"—"_s},
                    {u"minBalance"_s, s.minBalance > 0 ? Fmt::money(s.minBalance) : u"—"_s}, {u"synced"_s, synced(s.isSynced)}};
    } else {
        if (const auto* rows = SamityProviders::readyRows<std::vector<SamityLoanScheme>>(d->loanSchemes))
            for (const SamityLoanScheme& s : *rows)
                out << QVariantMap{{u"id"_s, s.id}, {u"name"_s, s.name}, {u"method"_s, samity::samityLabel(u"loan_method"_s, s.interestMethod)},
                    {u"rate"_s, sref::plainRate(s.interestRate) + u"%"_s},
                    {u"installmentType"_s, samity::samityLabel(u"installment_type"_s, s.installmentType)},
                    {u"defaultTerm"_s, Fmt::localiseDigits(QString::number(s.defaultTerm))}, {u"synced"_s, synced(s.isSynced)}};
    }
    d->rows = out;
    emit changed();
}

// Clearing is announced before the branch test, so old messages vanish even when the form is then
// refused.
bool SamityReferenceController::beginCreate()
{
    d->errors.clear();
    emit changed();
    if (d->section == u"center"_s && branchOptions().isEmpty()) {
        // A centre is tied to its branch by the server's id: an unsent branch has none.
        showInfo(sref::refText(u"ui_samity.reference.branch_first"_s));
        return false;
    }
    return true;
}

// Runs only the selected list again. That list is shared, so its other readers get the outcome
// too.
void SamityReferenceController::retry()
{
    if (LiveQueryBase* q = d->selected())
        q->refresh();
}

// Each form enters all its checked fields, with an empty text for those that passed. Those are
// removed here, so {name: "", interestRate: "invalid"} keeps only interestRate and gives true,
// meaning stop.
bool SamityReferenceController::refuseInvalid()
{
    // erase() returns the next entry; advancing an erased iterator instead would be undefined.
    for (auto it = d->errors.begin(); it != d->errors.end();)
        it = it.value().toString().isEmpty() ? d->errors.erase(it) : std::next(it);
    // Emitted also when nothing is left, so messages from an earlier try disappear once the fields
    // are right.
    emit changed();
    return !d->errors.isEmpty();
}

WriteEnd SamityReferenceController::savedEnd()
{
    // `done` captures this controller, so it must not run after the controller is gone.
    return {.wordFailure = samity_controllers::samityFailureText, .saved = QVariant(true), .done = [this] {
                syncControllerProvider().syncNowFromView();
                showSuccess(sref::refText(u"ui_samity.common.saved"_s));
            }};
}

// The plain versions drop the returned task. A QCoro task starts at once and runs on without its
// handle, so the write still completes.
void SamityReferenceController::createBranch(const QVariantMap& values) { createBranchAsync(values); }
void SamityReferenceController::createCenter(const QVariantMap& values) { createCenterAsync(values); }
void SamityReferenceController::createSavingsScheme(const QVariantMap& values) { createSavingsSchemeAsync(values); }
void SamityReferenceController::createLoanScheme(const QVariantMap& values) { createLoanSchemeAsync(values); }

// `values` is taken by copy because a reference parameter could dangle once the coroutine
// suspends.
QCoro::Task<bool> SamityReferenceController::createBranchAsync(QVariantMap values)
{
    // Tested before the errors are touched, so a second tap during a write leaves the form's
    // messages alone.
    if (busy())
        co_return false;
    d->errors = {{u"name"_s, sref::requiredError(values.value(u"name"_s), u"ui_samity.reference.name_en"_s)}};
    if (refuseInvalid())
        co_return false;
    const QString name = values.value(u"name"_s).toString().trimmed();
    const auto nameBn = sref::blankToNone(values.value(u"nameBn"_s));
    const auto address = sref::blankToNone(values.value(u"address"_s));
    const auto phone = sref::blankToNone(values.value(u"phone"_s));
    // Asked after the field checks, so a form with mistakes shows those first.
    if (refuseWithout(u"samity.member.manage"_s))
        co_return false;
    // The captures live in the lambda object, not in its coroutine's frame, so runWrite must keep
    // the lambda until the inner task ends.
    co_return co_await runWrite(
        [name, nameBn, address, phone]() -> QCoro::Task<> {
            co_await SamityProviders::samityReferenceRepositoryProvider().createBranch(name, nameBn, address, phone);
        },
        savedEnd());
}

QCoro::Task<bool> SamityReferenceController::createCenterAsync(QVariantMap values)
{
    if (busy())
        co_return false;
    d->errors = {{u"name"_s, sref::requiredError(values.value(u"name"_s), u"ui_samity.reference.center_name"_s)}};
    if (refuseInvalid())
        co_return false;
    // Only a branch the server knows: the form offers no other, and a stale choice
    // (the branch gone meanwhile) is refused rather than sent without its branch.
    const QString branch = values.value(u"branch"_s).toString();
    // The options are read again at save time. They hold no empty id, so a form sent without a
    // choice ("") matches nothing and is refused too.
    bool known = false;
    for (const QVariant& v : branchOptions())
        known = known || v.toMap().value(u"value"_s).toString() == branch;
    if (!known) {
        showInfo(sref::refText(u"ui_samity.reference.branch_first"_s));
        co_return false;
    }
    bool dayOk = false;
    // A missing day reads as -1 and a text that is no number clears `dayOk`; both become an absent
    // day, as does 7. Day 0 is kept as a day.
    const qint64 day = values.value(u"meetingDay"_s, -1).toLongLong(&dayOk);
    const std::optional<qint64> meetingDay = dayOk && day >= 0 && day <= 6 ? std::optional<qint64>(day) : std::nullopt;
    const QString name = values.value(u"name"_s).toString().trimmed();
    if (refuseWithout(u"samity.member.manage"_s))
        co_return false;
    co_return co_await runWrite(
        [branch, name, meetingDay]() -> QCoro::Task<> {
            co_await SamityProviders::samityReferenceRepositoryProvider().createCenter(branch, name, meetingDay);
        },
        savedEnd());
}

QCoro::Task<bool> SamityReferenceController::createSavingsSchemeAsync(QVariantMap values)
{
    if (busy())
        co_return false;
    // A blank rate means 0, while a blank term means no term at all, so the two pass different
    // defaults.
    const sref::Typed rate = sref::readFigure(values.value(u"interestRate"_s), 0.0, false);
    const sref::Typed term = sref::readFigure(values.value(u"termMonths"_s), std::nullopt, true);
    const QString minText = values.value(u"minBalance"_s).toString();
    d->errors = {{u"name"_s, sref::requiredError(values.value(u"name"_s), u"ui_samity.common.scheme_name"_s)},
        {u"interestRate"_s, rate.error}, {u"termMonths"_s, term.error},
        {u"minBalance"_s, samityAmountError(minText, sref::refText(u"ui_samity.reference.min_balance"_s), true)}};
    if (refuseInvalid())
        co_return false;
    const QString name = values.value(u"name"_s).toString().trimmed();
    // The default applies only when the form sends no such key; an empty text that was sent stays
    // empty.
    const QString type = values.value(u"schemeType"_s, u"regular"_s).toString();
    const QString interval = values.value(u"interestInterval"_s, u"yearly"_s).toString();
    const double minBalance = readTypedNumber(minText.trimmed()).value_or(0);
    // Has a value here: a blank gave 0.0, and a refused figure left an error that stopped the
    // method above.
    const double interestRate = *rate.value;
    // The cast loses nothing, since readFigure() let through only whole numbers within the 32-bit
    // range.
    const std::optional<qint64> termMonths = term.value ? std::optional<qint64>(qint64(*term.value)) : std::nullopt;
    if (refuseWithout(u"samity.savings.manage"_s))
        co_return false;
    co_return co_await runWrite(
        [name, type, interestRate, interval, minBalance, termMonths]() -> QCoro::Task<> {
            co_await SamityProviders::samityReferenceRepositoryProvider().createSavingsScheme(
                name, type, interestRate, interval, minBalance, termMonths);
        },
        savedEnd());
}

QCoro::Task<bool> SamityReferenceController::createLoanSchemeAsync(QVariantMap values)
{
    if (busy())
        co_return false;
    const sref::Typed rate = sref::readFigure(values.value(u"interestRate"_s), 0.0, false);
    // A blank term becomes 12, so unlike the savings term it always ends as a number.
    const sref::Typed term = sref::readFigure(values.value(u"defaultTerm"_s), 12.0, true);
    const sref::Typed charge = sref::readFigure(values.value(u"serviceCharge"_s), 0.0, false);
    const sref::Typed grace = sref::readFigure(values.value(u"gracePeriods"_s), 0.0, true);
    d->errors = {{u"name"_s, sref::requiredError(values.value(u"name"_s), u"ui_samity.common.scheme_name"_s)},
        {u"interestRate"_s, rate.error}, {u"defaultTerm"_s, term.error}, {u"serviceCharge"_s, charge.error},
        {u"gracePeriods"_s, grace.error}};
    if (refuseInvalid())
        co_return false;
    const QString name = values.value(u"name"_s).toString().trimmed();
    const QString method = values.value(u"interestMethod"_s, u"flat"_s).toString();
    const QString installmentType = values.value(u"installmentType"_s, u"monthly"_s).toString();
    const double interestRate = *rate.value, serviceCharge = *charge.value;
    // All four figures were read with a default, so each has a value once refuseInvalid() has let
    // the form pass.
    const qint64 defaultTerm = qint64(*term.value), gracePeriods = qint64(*grace.value);
    if (refuseWithout(u"samity.loan.manage"_s))
        co_return false;
    co_return co_await runWrite(
        [name, method, interestRate, serviceCharge, defaultTerm, installmentType, gracePeriods]() -> QCoro::Task<> {
            co_await SamityProviders::samityReferenceRepositoryProvider().createLoanScheme(
                name, method, interestRate, serviceCharge, defaultTerm, installmentType, gracePeriods);
        },
        savedEnd());
}

} // namespace brovan
