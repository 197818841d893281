/*
 * Serves the coupon and affiliate screens from live queries and sends their edits to the
 * repositories. Coupon rows are built at each call straight from the query's value. The affiliate
 * lists come from one book, whose commissions are folded into totals per affiliate before the
 * screen is told of a change. Typed forms are read field by field; the first failure is shown and
 * ends the command before anything is written.
 */
#include "features/ecommerce/providers/store_promotion_controllers.h"

#include "features/ecommerce/providers/ecommerce_controller_support.h"
#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "features/ecommerce/data/ecommerce_repositories.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace ecommerce_controllers;

// --- coupons --------------------------------------------------------------------------

struct CouponsController::Parts {
    LiveQuery<std::vector<EcommerceCoupon>>* coupons = nullptr;
};

CouponsController::CouponsController(QObject* parent) : StoreListController(parent), d(std::make_unique<Parts>())
{
    d->coupons = CouponRepository::forCurrentDatabase().watchCoupons(this);
    // No refresh is passed, as no derived rows are kept that an answer would have to rebuild.
    showList(d->coupons);
}

CouponsController::~CouponsController() = default;
int CouponsController::count() const { return int(d->coupons->value().size()); }

QVariantMap CouponsController::row(int index) const
{
    if (index < 0 || size_t(index) >= d->coupons->value().size())
        return {};
    const EcommerceCoupon& c = d->coupons->value()[size_t(index)];
    // An empty result means usable. It is judged at the time of this call, so a coupon that runs
    // out while the list is open keeps its old state on screen until the row is read again.
    const auto usable = EcommerceRules::couponUsabilityRejection(
        c.expiresAt, c.isActive, c.usageLimit, c.usedCount, QDateTime::currentDateTime());
    // Amounts go out both as numbers and as texts. The expiry text has the form saveAsync()
    // parses, and a coupon without expiry gives the empty text that saveAsync() skips.
    return {{u"id"_s, c.id}, {u"code"_s, c.code}, {u"type"_s, c.type},
        {u"typeLabel"_s, EcommerceRules::label(EcommerceRules::couponTypeLabels(), c.type)}, {u"value"_s, c.value},
        {u"valueText"_s, numberText(c.value)}, {u"minOrder"_s, c.minOrder}, {u"minOrderText"_s, numberText(c.minOrder)},
        {u"maxDiscount"_s, c.maxDiscount}, {u"maxDiscountText"_s, numberText(c.maxDiscount)},
        {u"usageLimit"_s, c.usageLimit}, {u"usedCount"_s, c.usedCount}, {u"expiresAt"_s, when(c.expiresAt)},
        {u"expiryText"_s, c.expiresAt ? BusinessDay::dayOf(*c.expiresAt).toString(u"yyyy-MM-dd"_s) : QString()},
        {u"active"_s, c.isActive}, {u"synced"_s, c.remoteId && !c.remoteId->isEmpty()},
        {u"usable"_s, !usable.has_value()}, {u"unusableReason"_s, usable ? usable->text() : QString()}};
}

double CouponsController::preview(const QString& type, const QString& value, const QString& maxDiscount) const
{
    // Unlike in a save, a text that cannot be read counts as 0 without a message, so the preview
    // can follow half-typed input. The discount is worked out on a fixed 1000.
    const double v = readTypedNumber(value.trimmed()).value_or(0);
    const double cap = readTypedNumber(maxDiscount.trimmed()).value_or(0);
    return EcommerceRules::couponDiscount(type, v, cap, 1000);
}

void CouponsController::save(qint64 couponId, const QString& code, const QString& type, const QString& value,
    const QString& minOrder, const QString& maxDiscount, const QString& usageLimit, const QString& expiry)
{
    saveAsync(couponId,
        {{u"code"_s, code}, {u"type"_s, type}, {u"value"_s, value}, {u"minOrder"_s, minOrder},
            {u"maxDiscount"_s, maxDiscount}, {u"usageLimit"_s, usageLimit}, {u"expiry"_s, expiry}});
}

// Every step runs only while `failure` is empty, so the message shown belongs to the first wrong
// field and no later one replaces it.
QCoro::Task<void> CouponsController::saveAsync(qint64 couponId, QVariantMap form)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        co_return;
    QString failure;
    EcommerceRules::CouponDraft draft;
    draft.code = form.value(u"code"_s).toString();
    draft.type = form.value(u"type"_s).toString();
    // The 0 passed to typed() stands for a blank field. The one in value_or() only fills the draft
    // after a refusal, and that draft is dropped below.
    draft.value = typed(form.value(u"value"_s).toString(), NumberRule::NonNegative, 0, &failure).value_or(0);
    if (failure.isEmpty())
        draft.minOrder = typed(form.value(u"minOrder"_s).toString(), NumberRule::NonNegative, 0, &failure).value_or(0);
    if (failure.isEmpty())
        draft.maxDiscount = typed(form.value(u"maxDiscount"_s).toString(), NumberRule::NonNegative, 0, &failure).value_or(0);
    if (failure.isEmpty()) {
        const double limit = typed(form.value(u"usageLimit"_s).toString(), NumberRule::NonNegative, 0, &failure).value_or(0);
        // 2.5 differs from its floor 2 and is refused; 3 passes, and so does the upper bound
        // itself.
        if (failure.isEmpty() && (limit != std::floor(limit) || limit > 1e9))
            failure = t(u"ui_ecommerce.error.usage_limit_whole"_s);
        draft.usageLimit = qint64(limit);
    }
    const QString expiry = form.value(u"expiry"_s).toString().trimmed();
    if (failure.isEmpty() && !expiry.isEmpty()) {
        // Another format, or a day that does not exist such as 30 February, gives an invalid date.
        // A valid day is kept as its first moment, 00:00 local time. A blank field skips this and
        // leaves expiresAt as the draft had it.
        const QDate day = QDate::fromString(expiry, u"yyyy-MM-dd"_s);
        if (!day.isValid())
            failure = t(u"ui_ecommerce.error.expiry_invalid"_s);
        else
            draft.expiresAt = QDateTime(day, QTime(0, 0));
    }
    if (!failure.isEmpty()) {
        showError(failure);
        co_return;
    }
    const auto repo = CouponRepository::forCurrentDatabase();
    // An edit hands over the id and the whole draft without looking the coupon up in the list, so
    // blank fields are sent as well, as 0.
    co_await saveNewOrEdit(couponId == 0, [repo, draft] { return repo.createCoupon(draft); },
        [repo, couponId, draft] { return repo.replaceCoupon(couponId, draft); }, t(u"ui_ecommerce.coupons.saved"_s),
        rejectionOr<CouponRejected>);
}

void CouponsController::toggle(qint64 couponId)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        return;
    // Only the id is passed: the new state is worked out by the repository, not from the row on
    // screen.
    runRefusableWrite([repo = CouponRepository::forCurrentDatabase(), couponId] { return repo.toggleCoupon(couponId); },
        {.success = t(u"ui_ecommerce.coupons.updated"_s), .saved = QVariant()});
}

void CouponsController::remove(qint64 couponId)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        return;
    runRefusableWrite([repo = CouponRepository::forCurrentDatabase(), couponId] { return repo.deleteCoupon(couponId); },
        {.success = t(u"ui_ecommerce.coupons.deleted"_s), .saved = QVariant()});
}

// --- affiliates -----------------------------------------------------------------------

struct AffiliateController::Parts {
    // Affiliates, commissions and withdrawals arrive in one answer, so names and amounts are
    // matched within the same read.
    LiveQuery<AffiliateBook>* book = nullptr;
    // The inner optional is empty while no store row is there; hasStore() is asked before the
    // value is used.
    LiveQuery<std::optional<EcommerceStore>>* store = nullptr;
    // Keyed by the affiliate's remote id and folded again at each answer of the book.
    std::map<QString, EcommerceRules::AffiliateTotals> totals;
    QString nameOf(const std::optional<QString>& id) const
    {
        // Two empty optionals compare equal, so without this test a commission with no affiliate
        // id would take the name of the first affiliate that has no remote id. An id that matches
        // nobody falls through to the "unknown" text.
        if (id && !id->isEmpty())
            for (const StoreCustomer& a : book->value().affiliates)
                if (a.remoteId == id)
                    return a.name.isEmpty() ? a.phone : a.name;
        return Localization::instance().t(u"ui_ecommerce.common.unknown"_s);
    }
};

AffiliateController::AffiliateController(QObject* parent) : StoreFormController(parent), d(std::make_unique<Parts>())
{
    d->book = AffiliateRepository::forCurrentDatabase().watchAffiliateBook(this);
    d->store = StoreRepository::forCurrentDatabase().watchStore(this);
    connect(d->book, &LiveQueryBase::changed, this, [this] {
        // Folded before the signal, since the totals are read again in answer to it.
        d->totals = EcommerceRules::foldCommissions(d->book->value().commissions);
        emit changed();
    });
    // The settings are read straight from the query, so nothing has to be rebuilt first.
    connect(d->store, &LiveQueryBase::changed, this, &AffiliateController::changed);
}

AffiliateController::~AffiliateController() = default;
bool AffiliateController::hasStore() const { return d->store->value().has_value(); }
// The order matters: hasStore() stops the read of an empty optional. Without a store the program
// counts as off, and rate and minimum as 0.
bool AffiliateController::programEnabled() const { return hasStore() && d->store->value()->affiliateEnabled; }
double AffiliateController::rate() const { return hasStore() ? d->store->value()->affiliateRate : 0; }
double AffiliateController::minWithdrawal() const { return hasStore() ? d->store->value()->affiliateMinWithdrawal : 0; }
// The namespace is needed: a bare numberText(v) would find this method and call itself without
// end.
QString AffiliateController::numberText(double v) const { return ecommerce_controllers::numberText(v); }

double AffiliateController::totalEarned() const
{
    // Sums the folded totals, not the listed affiliates: with totals of 30 and 20 of which only
    // the first belongs to a listed affiliate, the rows show 30 and this gives 50.
    double sum = 0;
    for (const auto& [id, t] : d->totals)
        sum += t.earned;
    return sum;
}

double AffiliateController::totalPending() const
{
    double sum = 0;
    for (const auto& [id, t] : d->totals)
        sum += t.pending;
    return sum;
}

QVariantList AffiliateController::affiliates() const
{
    QVariantList out;
    for (const StoreCustomer& a : d->book->value().affiliates) {
        // Keeps its defaults for an affiliate without a remote id or without commissions.
        EcommerceRules::AffiliateTotals t;
        if (a.remoteId)
            if (const auto it = d->totals.find(*a.remoteId); it != d->totals.end())
                t = it->second;
        out << QVariantMap{{u"name"_s, a.name.isEmpty() ? a.phone : a.name}, {u"code"_s, optionalText(a.affiliateCode)},
            {u"referrals"_s, t.referrals}, {u"earned"_s, t.earned}, {u"pending"_s, t.pending}};
    }
    return out;
}

QVariantList AffiliateController::commissions() const
{
    QVariantList out;
    for (const AffiliateCommission& c : d->book->value().commissions) {
        // Only the first 20 in the book's order are listed. The totals are folded from all of
        // them.
        if (out.size() == 20)
            break;
        out << QVariantMap{{u"affiliate"_s, d->nameOf(c.affiliateRemoteId)}, {u"amount"_s, c.commissionAmount},
            {u"status"_s, c.status}};
    }
    return out;
}

// Only pending withdrawals are listed, so a decided one leaves with a later answer. The id is the
// one decide() takes. Method "bank" with detail "12" reads "bank • 12"; without a detail the
// method stands alone.
QVariantList AffiliateController::requests() const
{
    QVariantList out;
    for (const AffiliateWithdrawal& w : d->book->value().withdrawals)
        if (w.status == u"pending"_s)
            out << QVariantMap{{u"id"_s, w.id}, {u"affiliate"_s, d->nameOf(w.affiliateRemoteId)}, {u"amount"_s, w.amount},
                {u"method"_s, w.accountDetail && !w.accountDetail->isEmpty() ? w.method + u" • "_s + *w.accountDetail : w.method}};
    return out;
}

void AffiliateController::decide(qint64 withdrawalId, const QString& decision, const QString& note)
{
    decideAsync(withdrawalId, decision, note);
}

QCoro::Task<void> AffiliateController::decideAsync(qint64 withdrawalId, QString decision, QString note)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        co_return;
    co_await runRefusableWrite(
        [repo = AffiliateRepository::forCurrentDatabase(), withdrawalId, decision, note] {
            return repo.processWithdrawal(withdrawalId, decision, note);
        },
        {.done = [this, decision] {
            // Told here because the words depend on the decision: "paid" has its own message, and
            // any other text is reported as rejected.
            showInfo(t(decision == u"paid"_s ? u"ui_ecommerce.affiliate.marked_paid"_s : u"ui_ecommerce.affiliate.rejected"_s));
        }});
}

void AffiliateController::saveSettings(bool enabled, const QString& rate, const QString& minWithdrawal)
{
    saveSettingsAsync(enabled, rate, minWithdrawal);
}

QCoro::Task<void> AffiliateController::saveSettingsAsync(bool enabled, QString rate, QString minWithdrawal)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        co_return;
    // Has to come before the write is built, which reads the store's id from the optional.
    if (!hasStore()) {
        showError(t(u"ui_ecommerce.affiliate.store_not_synced"_s));
        co_return;
    }
    // Empty is 0; a text that is no number is refused with its reason (the repository
    // refuses a value out of range or not finite).
    QString failure;
    const double r = typed(rate, NumberRule::Signed, 0, &failure).value_or(0);
    // Skipped after a refused rate, so the rate's message is the one shown.
    const double m = failure.isEmpty() ? typed(minWithdrawal, NumberRule::Signed, 0, &failure).value_or(0) : 0;
    if (!failure.isEmpty()) {
        showError(failure);
        co_return;
    }
    // The store's id is copied now, so a later answer of the query does not change which store is
    // written.
    co_await runRefusableWrite(
        [repo = AffiliateRepository::forCurrentDatabase(), storeId = d->store->value()->id, enabled, r, m] {
            return repo.updateSettings(storeId, enabled, r, m);
        },
        {.success = t(u"ui_ecommerce.affiliate_settings.saved"_s), .saved = QVariant()});
}

} // namespace brovan
