/*
 * Fetches, caches and presents the electronics and EMI data, and runs the writes that change it.
 * Reads go from the repository or EmiApi through eleFetch into one RemoteValueCache per kind, with
 * entries keyed by company scope; EleListController watches one entry and rebuild turns its value
 * into rows and a summary for QML. The form controllers are coroutines that check rights and
 * input, mark themselves busy, send the write and, on success, invalidate the cached lists it
 * touches. That invalidation comes before the check that the form still exists, so open lists
 * follow the server even when the sheet was closed during the request.
 */
#include "features/electronics/providers/electronics_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_scope.h"
#include "core/l10n/localization.h"
#include "core/network/json_read.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"
#include "features/electronics/data/electronics_repository.h"
#include "platform/platform.h"
#include "platform/url_launcher.h"
#include "core/utils/business_day.h"

#include <QUrl>

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Each of these keys serves both the list's can... getters and the refusal at the start of the
// matching write, so what a screen offers and what an action accepts change together.
const QString eleSerialKey = u"electronics.serial.manage"_s;
const QString eleJobKey = u"electronics.product.manage"_s;
const QString eleCollectKey = u"electronics.installment.collect"_s;
const QString emiPayKey = u"accounting.payment.create"_s;

// The day comes from the platform clock through BusinessDay, so badges, default dates and the
// dates sent with writes all agree on what today is.
QDate eleToday()
{
    return BusinessDay::dayOf(Platform::clock().now());
}

std::optional<QString> eleNonEmpty(const QString& s)
{
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
}

// Blank parts are left out before joining, so a missing name or date leaves no stray separator:
// "Rahim", "" and "Dhaka" give "Rahim · Dhaka". Kept parts are joined as they are, not trimmed.
QString eleJoin(const QStringList& parts, const QString& sep = u" · "_s)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << p;
    return kept.join(sep);
}

QString eleT(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// The key means something different for each kind: a query with a status, a status alone, a number
// or a sale id. Both arguments are taken by value because the coroutine still needs them after it
// suspends, when a caller's reference could be gone. An unknown kind gives an invalid QVariant,
// which rebuild treats as no data.
QCoro::Task<QVariant> eleFetch(QString kind, QString key)
{
    auto& repo = ElectronicsRepository::instance();
    const auto opt = [](const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
    if (kind == u"serials") {
        // Splits the key that memberKey builds: "abc|in_stock" gives the query "abc" and the
        // status "in_stock", while "abc|" gives the same query with no status filter.
        const qsizetype bar = key.indexOf(u'|');
        co_return QVariant::fromValue(co_await repo.serials(key.left(bar), opt(key.mid(bar + 1))));
    }
    if (kind == u"products")
        co_return QVariant::fromValue(co_await repo.products());
    if (kind == u"service")
        co_return QVariant::fromValue(co_await repo.serviceJobs(opt(key)));
    if (kind == u"warranty")
        co_return QVariant::fromValue(co_await repo.warrantyExpiring(key.toInt()));
    if (kind == u"sales")
        co_return QVariant::fromValue(co_await repo.sales(opt(key)));
    if (kind == u"saleDetail")
        co_return QVariant::fromValue(co_await repo.saleById(key));
    if (kind == u"overdue")
        co_return QVariant::fromValue(co_await repo.overdue());
    if (kind == u"eleDashboard")
        co_return QVariant::fromValue(co_await repo.dashboard());
    if (kind == u"emiDashboard")
        co_return QVariant::fromValue(co_await EmiApi::dashboard());
    if (kind == u"emiContracts")
        co_return QVariant::fromValue(co_await EmiApi::contracts(opt(key)));
    if (kind == u"emiOverdue")
        co_return QVariant::fromValue(co_await EmiApi::overdue());
    co_return QVariant();
}

// Creates the cache of a kind on first use and keeps it for the life of the process. The returned
// reference stays valid while other kinds are added, because a std::map does not move its
// elements, and the fetch lambda holds its own copy of the kind because it outlives the call.
RemoteValueCache& eleCache(const QString& kind)
{
    static std::map<QString, std::unique_ptr<RemoteValueCache>> caches;
    auto& c = caches[kind];
    if (!c) {
        // The serial lists stay per (query, status) until a change or a refresh; the rest
        // go with their last watcher, so a screen that opens fetches afresh.
        const auto keep = kind == u"serials" ? RemoteValueCache::Keep::Kept : RemoteValueCache::Keep::ReleasedWhenUnwatched;
        c = std::make_unique<RemoteValueCache>(keep, [kind](QString scoped) {
            // The cache knows only scoped keys, so the scope is cut off again before fetching:
            // "<digest>#abc|in_stock" is fetched as "abc|in_stock".
            return eleFetch(kind, scoped.mid(scoped.indexOf(u'#') + 1));
        });
    }
    return *c;
}

// The company scope stands in front of the key, so the same filter in two companies makes two
// entries. Watching and invalidating must both go through here, or they would address different
// entries.
QString eleScoped(const QString& key)
{
    return currentDbScope().digest() + u'#' + key;
}

QString eleWhole(double v)
{
    return Fmt::moneyWhole(v);
}

} // namespace

namespace ElectronicsProviders {

// Only the cache of this kind is swept, and before the watch, so an entry of another scope is gone
// by the time the new one is handed out. The other kinds are swept when they are next watched.
RemoteValue* watch(const QString& kind, const QString& key, QObject* watcher)
{
    auto& cache = eleCache(kind);
    // Another company's lists never show: what another scope left is dropped.
    const QString prefix = currentDbScope().digest() + u'#';
    cache.dropWhere([&](const QString& k) { return !k.startsWith(prefix); });
    return cache.watch(eleScoped(key), watcher);
}

// The key must be spelled exactly as memberKey spells it for that kind, with an empty string for a
// list without a filter; otherwise the entry on screen is not the one refreshed. The scope is the
// one current at the time of the call.
void invalidate(const QString& kind, const QString& key)
{
    eleCache(kind).invalidate(eleScoped(key));
}

// For writes that can change a list under many filters or searches at once, where naming each key
// is not practical.
void invalidateAll(const QString& kind)
{
    eleCache(kind).invalidateAll();
}

} // namespace ElectronicsProviders

// ---- EleListController ----

EleListController::EleListController(QObject* parent) : QObject(parent)
{
    // Every keystroke restarts the single-shot timer, so the search is applied only after a pause
    // of debounceMs and the half-typed texts before it are not fetched.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        m_applied = m_searchText.trimmed();
        rewatch();
    });
    // A change of rights alters no data, but rebuild ends by emitting changed, which makes the
    // view read the can... getters again.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &EleListController::rebuild);
}

void EleListController::setKind(const QString& k)
{
    if (k == m_kind)
        return;
    m_kind = k;
    rewatch();
}

// What the filter holds depends on the kind: a status for the serials, the number passed to the
// warranty list, or the sale's id for saleDetail. Unlike the search text it is applied at once.
void EleListController::setFilter(const QString& f)
{
    if (f == m_filter)
        return;
    m_filter = f;
    rewatch();
}

// The typed text and the applied text are kept apart: changed is emitted at once for the field,
// while the rows stay those of m_applied until the timer fires.
void EleListController::setSearchText(const QString& t)
{
    if (t == m_searchText)
        return;
    m_searchText = t;
    m_debounce.start();
    emit changed();
}

// A scan is a complete code, so it skips the typing delay. Stopping the timer keeps an earlier
// keystroke from causing a second rewatch afterwards. A blank scan leaves the current search
// alone.
void EleListController::applyScan(const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return;
    m_debounce.stop();
    m_searchText = c;
    m_applied = c;
    rewatch();
}

// Only the serials put the search text in their key. The warranty kind needs a default here
// because eleFetch reads its key with toInt, and an empty string would become 0.
QString EleListController::memberKey() const
{
    if (m_kind == u"serials")
        return m_applied + u'|' + m_filter;
    if (m_kind == u"warranty")
        return m_filter.isEmpty() ? u"60"_s : m_filter;
    return m_filter;
}

// Moves the list to the entry for the current kind, filter and applied search. The old entry is
// disconnected first, so a late answer to an earlier search cannot rebuild the rows, and the
// closing rebuild shows a value already in the cache at once or clears the rows of the previous
// entry.
void EleListController::rewatch()
{
    if (m_value)
        m_value->disconnect(this);
    m_value = nullptr;
    // A sale's detail cannot be fetched without its id, so nothing is watched until the filter is
    // set; rebuild then leaves the rows and the summary empty.
    if (!m_kind.isEmpty() && !(m_kind == u"saleDetail" && m_filter.isEmpty())) {
        // The watcher is this object: the member is let go when the screen closes.
        m_value = ElectronicsProviders::watch(m_kind, memberKey(), this);
        connect(m_value, &RemoteValue::changed, this, &EleListController::rebuild);
    }
    rebuild();
}

// Serials and service jobs are refreshed under every filter and search, so switching the filter
// after a refresh does not bring back an older list. The other kinds refresh only the entry on
// screen.
void EleListController::refresh()
{
    if (m_kind.isEmpty())
        return;
    if (m_kind == u"serials" || m_kind == u"service")
        ElectronicsProviders::invalidateAll(m_kind);
    else
        ElectronicsProviders::invalidate(m_kind, memberKey());
}

void EleListController::call(const QString& phone)
{
    QUrl url;
    url.setScheme(u"tel"_s);
    url.setPath(phone.trimmed());
    Platform::urlLauncher().open(url);
}

// True only while there is nothing to show yet. A refetch behind an existing value does not count,
// so the rows stay visible instead of giving way to a loading state.
bool EleListController::loading() const
{
    return m_value && !m_value->hasValue() && m_value->state() != RemoteValue::State::Failed;
}

QString EleListController::loadError() const
{
    return m_value && m_value->state() == RemoteValue::State::Failed ? m_value->error() : QString();
}

bool EleListController::failedOnRequest() const
{
    return m_value && m_value->failedOnRequest();
}

// A failed state counts as no value here even if the entry still holds an older one, so at most
// one of loading, loadError's failed state and hasValue applies at a time.
bool EleListController::hasValue() const
{
    return m_value && m_value->hasValue() && m_value->state() != RemoteValue::State::Failed;
}

bool EleListController::canManageSerials() const
{
    return AccessControlProvider::instance().can(eleSerialKey);
}

bool EleListController::canManageJobs() const
{
    return AccessControlProvider::instance().can(eleJobKey);
}

// Sales and EMI contracts are collected under different rights, this one and the one in canPayEmi.
// EleCollectController::allowed picks between the same two by its mode.
bool EleListController::canCollect() const
{
    return AccessControlProvider::instance().can(eleCollectKey);
}

bool EleListController::canPayEmi() const
{
    return AccessControlProvider::instance().can(emiPayKey);
}

// Builds everything anew from the watched value. The type read from the QVariant must be the one
// eleFetch stored for that kind, because QVariant::value gives an empty default for a type it
// cannot convert, and the list would then look empty without an error.
void EleListController::rebuild()
{
    m_rows.clear();
    m_summary.clear();
    const QVariant v = m_value && m_value->hasValue() ? m_value->value() : QVariant();
    // Read once, so every badge in one rebuild is judged against the same day even if the day
    // changes in between.
    const QDate today = eleToday();
    if (!v.isValid()) {
        // Even without data the signal goes out, since the rows have just been cleared and the
        // loading and error getters may have changed.
        emit changed();
        return;
    }
    const QString dash = u"—"_s;
    if (m_kind == u"serials") {
        for (const EleSerial& s : v.value<QList<EleSerial>>()) {
            const QVariantMap badge = s.warranty(today).badge();
            // A returned unit cannot be returned again and a sold one cannot be deleted, so a unit
            // in stock offers both actions. The IMEI warning is worked out only for units that
            // have an IMEI.
            m_rows << QVariantMap{{u"id"_s, s.id}, {u"serialNumber"_s, s.serialNumber}, {u"status"_s, s.status},
                {u"statusLabel"_s, ElectronicsRules::serialStatusLabel(s.status)},
                {u"statusTone"_s, ElectronicsRules::serialStatusTone(s.status)}, {u"productLabel"_s, s.productLabel},
                {u"imei"_s, s.imei.value_or(QString())},
                {u"imeiWarning"_s, s.imei ? ElectronicsRules::imeiWarningText(*s.imei) : QString()},
                {u"notes"_s, s.notes.value_or(QString())},
                {u"warrantyUntil"_s, s.warrantyEnd ? eleT(u"ui_electronics_serials.warranty_until"_s, {{u"date"_s, *s.warrantyEnd}}) : QString()},
                {u"badgeLabel"_s, badge.value(u"label"_s)}, {u"badgeTone"_s, badge.value(u"tone"_s)},
                {u"canReturn"_s, s.status != u"returned"}, {u"canDelete"_s, s.status != u"sold"}};
        }
    } else if (m_kind == u"products") {
        // Inactive products are left out here only; the cached value still contains them.
        for (const EleProduct& p : v.value<QList<EleProduct>>())
            if (p.isActive)
                m_rows << QVariantMap{{u"id"_s, p.id}, {u"label"_s, p.label()}};
    } else if (m_kind == u"service") {
        for (const EleServiceJob& j : v.value<QList<EleServiceJob>>()) {
            QStringList meta{j.customerName.value_or(QString()), j.receivedDate.value_or(QString())};
            // The technician's name stands last; the wrench sign of the phone build has
            // no glyph in the bundled fonts, so the name goes without it.
            if (j.technician)
                meta << *j.technician;
            // chargeText is rounded to the taka with halves away from zero, so 850.50 reads 851,
            // and goes through qint64 because QString::number on a large double would switch to
            // exponent form. The unrounded charge travels beside it. startUpdate and runUpdate
            // read this map by its keys, so renaming one here breaks the update form.
            m_rows << QVariantMap{{u"id"_s, j.id}, {u"jobNumber"_s, j.jobNumber}, {u"status"_s, j.status},
                {u"statusLabel"_s, ElectronicsRules::serviceStatusLabel(j.status)},
                {u"statusTone"_s, ElectronicsRules::serviceStatusTone(j.status)}, {u"isWarranty"_s, j.isWarranty},
                {u"productLabel"_s, j.productLabel.value_or(QString())}, {u"issue"_s, j.issue}, {u"meta"_s, eleJoin(meta)},
                {u"chargeText"_s, j.charge > 0 ? QString::fromUtf16(Fmt::takaSign) + QString::number(qint64(Rounding::halfAway(j.charge, 0))) : QString()},
                {u"charge"_s, j.charge}, {u"technician"_s, j.technician.value_or(QString())},
                {u"phone"_s, j.customerPhone.value_or(QString())}, {u"hasDelivered"_s, j.deliveredDate.has_value()}};
        }
    } else if (m_kind == u"warranty") {
        for (const EleWarrantyRow& w : v.value<QList<EleWarrantyRow>>()) {
            // The badge is worked out from the end date alone, which may be absent; the "until"
            // text then shows a dash in place of the date.
            const QVariantMap badge = WarrantyStatus::of(w.warrantyEnd, today).badge();
            m_rows << QVariantMap{{u"id"_s, w.id}, {u"title"_s, w.customerName + u" · "_s + w.productLabel},
                {u"subline"_s, eleJoin({w.serialNumber, w.saleNumber.value_or(QString())})},
                {u"untilText"_s, eleT(u"ui_electronics_serials.warranty_until"_s, {{u"date"_s, w.warrantyEnd.value_or(dash)}})},
                {u"badgeLabel"_s, badge.value(u"label"_s)}, {u"badgeTone"_s, badge.value(u"tone"_s)},
                {u"phone"_s, w.customerPhone.value_or(QString())}, {u"saleId"_s, w.saleId.value_or(QString())}};
        }
    } else if (m_kind == u"sales") {
        for (const EleSale& s : v.value<QList<EleSale>>()) {
            // An instalment sale shows its instalment amount and number of months, any other sale
            // just the word for cash.
            const QString kindText = s.isInstallment()
                ? eleT(u"auto.installment_amount_times_duration"_s,
                      {{u"amount"_s, eleWhole(s.emiAmount)}, {u"months"_s, s.durationMonths}})
                : eleT(u"auto.cash"_s);
            // The tone follows the sum still due: anything above 0 is marked destructive, and 0 or
            // less success.
            m_rows << QVariantMap{{u"id"_s, s.id}, {u"title"_s, s.customerName + u" · "_s + s.productLabel},
                {u"subtitle"_s, s.saleNumber + u" · "_s + s.saleDate + u" · "_s + kindText},
                {u"dueText"_s, eleT(u"auto.due_amount"_s, {{u"amount"_s, eleWhole(s.totalDue)}})},
                {u"dueTone"_s, s.totalDue > 0 ? u"destructive"_s : u"success"_s},
                {u"collectedText"_s, eleT(u"auto.collected_amount"_s, {{u"amount"_s, eleWhole(s.totalCollected)}})}};
        }
    } else if (m_kind == u"saleDetail") {
        // This kind fills both outputs: the sale's head goes into m_summary and its instalments
        // into m_rows.
        const EleSaleDetail d = v.value<EleSaleDetail>();
        m_summary = QVariantMap{{u"line1"_s, d.textOr(u"customerName"_s) + u" · "_s + d.textOr(u"customerPhone"_s)},
            {u"line2"_s, d.textOr(u"productBrand"_s) + u' ' + d.textOr(u"productModel"_s) + u" · "_s + d.textOr(u"sale_number"_s)},
            {u"line3"_s, eleT(u"auto.total_collected_due_summary"_s,
                             {{u"total"_s, eleWhole(d.numberOf(u"total_payable"_s))}, {u"collected"_s, eleWhole(d.numberOf(u"total_collected"_s))},
                                 {u"due"_s, eleWhole(d.numberOf(u"total_due"_s))}})}};
        for (const EleSchedule& s : d.schedule) {
            const QString number = QString::number(s.installmentNumber);
            // Only the status "paid" sets the paid flag; "partial" gets the warning tone and other
            // statuses none. The collect text shows whole money, while remaining goes out as a
            // plain number so that the paisa are not lost to whoever fills an amount from it.
            m_rows << QVariantMap{{u"id"_s, s.id}, {u"number"_s, number},
                {u"title"_s, s.dueDate + (s.isGracePeriod ? u" ("_s + eleT(u"auto.grace_period"_s) + u')' : QString())},
                {u"subtitle"_s, s.paidAmount > 0 ? eleT(u"auto.deposited_amount"_s, {{u"amount"_s, eleWhole(s.paidAmount)}}) : QString()},
                {u"paid"_s, s.status == u"paid"}, {u"tone"_s, s.status == u"paid" ? u"success"_s : s.status == u"partial" ? u"warning"_s : QString()},
                {u"collectText"_s, eleT(u"auto.collect_amount"_s, {{u"amount"_s, eleWhole(s.remaining())}})},
                {u"remaining"_s, s.remaining()},
                {u"collectTitle"_s, eleT(u"auto.collect_installment_number"_s, {{u"number"_s, s.installmentNumber}})}};
        }
    } else if (m_kind == u"overdue") {
        for (const EleOverdueRow& o : v.value<QList<EleOverdueRow>>()) {
            QString sub = eleT(u"auto.installment_hash_number"_s, {{u"number"_s, o.installmentNumber}}) + u" · "_s
                + eleT(u"auto.date_label"_s, {{u"date"_s, o.dueDate}});
            // The area is added only when there is one, so the line does not end in a separator.
            if (o.area)
                sub += u" · "_s + *o.area;
            // A row carries two ids: its own under id, and under targetId the sale it belongs to.
            m_rows << QVariantMap{{u"id"_s, o.id}, {u"targetId"_s, o.saleId}, {u"title"_s, o.customerName + u" · "_s + o.productLabel},
                {u"subtitle"_s, sub}, {u"amountText"_s, Fmt::money(o.remaining())}, {u"hasPhone"_s, o.customerPhone.has_value()},
                {u"phone"_s, o.customerPhone.value_or(QString())}, {u"remaining"_s, o.remaining()},
                {u"collectTitle"_s, eleT(u"auto.customer_installment_number"_s,
                                        {{u"name"_s, o.customerName}, {u"number"_s, o.installmentNumber}})}};
        }
    } else if (m_kind == u"eleDashboard") {
        const EleDashboard d = v.value<EleDashboard>();
        // The overdue count goes out both as a number, for conditions in the view, and inside
        // ready translated texts.
        m_summary = QVariantMap{{u"active"_s, QString::number(d.activeSales)}, {u"totalDue"_s, Fmt::money(d.totalDue)},
            {u"month"_s, Fmt::money(d.monthCollection)}, {u"overdue"_s, d.overdueCount},
            {u"overdueText"_s, eleT(u"auto.count_unit"_s, {{u"count"_s, d.overdueCount}})},
            {u"overdueSub"_s, eleT(u"auto.installments_overdue_count"_s, {{u"count"_s, d.overdueCount}})},
            {u"warrantyExpiring"_s, d.warrantyExpiring},
            {u"warrantyLine"_s, eleT(u"auto.warranty_expiring_this_month"_s, {{u"count"_s, d.warrantyExpiring}})}};
    } else if (m_kind == u"emiDashboard") {
        const EmiDashboard d = v.value<EmiDashboard>();
        m_summary = QVariantMap{{u"active"_s, QString::number(d.activeContracts)}, {u"totalDue"_s, Fmt::money(d.totalOutstanding)},
            {u"month"_s, Fmt::money(d.monthCollected)}, {u"overdue"_s, d.overdueCount},
            {u"overdueText"_s, eleT(u"auto.count_installments_unit"_s, {{u"count"_s, d.overdueCount}})},
            {u"overdueSub"_s, eleT(u"auto.installments_past_due_count"_s, {{u"count"_s, d.overdueCount}})}};
    } else if (m_kind == u"emiContracts") {
        // The suggested amount is one instalment when the contract has an instalment amount,
        // otherwise the whole due: an instalment of 2500 with 10000 due gives 2500, and an
        // instalment of 0 gives 10000.
        for (const EmiContract& c : v.value<QList<EmiContract>>())
            m_rows << QVariantMap{{u"id"_s, c.id}, {u"title"_s, c.customerName + u" · "_s + c.itemDescription},
                {u"subtitle"_s, eleT(u"auto.contract_installment_amount"_s, {{u"number"_s, c.contractNumber}, {u"amount"_s, eleWhole(c.emiAmount)}})},
                {u"dueText"_s, eleT(u"auto.due_amount_bdt"_s, {{u"amount"_s, eleWhole(c.totalDue)}})},
                {u"dueTone"_s, c.totalDue > 0 ? u"destructive"_s : u"success"_s},
                {u"collectedText"_s, eleT(u"auto.collected_amount_bdt"_s, {{u"amount"_s, eleWhole(c.totalCollected)}})},
                {u"active"_s, c.status == u"active"}, {u"remaining"_s, c.emiAmount > 0 ? c.emiAmount : c.totalDue},
                {u"collectTitle"_s, eleT(u"auto.customer_collection_title"_s, {{u"name"_s, c.customerName}})}};
    } else if (m_kind == u"emiOverdue") {
        // Same keys as the overdue rows of sales, so a view can treat both alike, but targetId is
        // the contract here.
        for (const EmiOverdueRow& o : v.value<QList<EmiOverdueRow>>())
            m_rows << QVariantMap{{u"id"_s, o.id}, {u"targetId"_s, o.contractId}, {u"title"_s, o.customerName + u" · "_s + o.itemDescription},
                {u"subtitle"_s, eleT(u"auto.installment_number_due_date"_s, {{u"number"_s, o.installmentNumber}, {u"date"_s, o.dueDate}})},
                {u"amountText"_s, Fmt::money(o.remaining())}, {u"hasPhone"_s, o.customerPhone.has_value()},
                {u"phone"_s, o.customerPhone.value_or(QString())}, {u"remaining"_s, o.remaining()},
                {u"collectTitle"_s, eleT(u"auto.customer_installment_number_title"_s,
                                        {{u"name"_s, o.customerName}, {u"number"_s, o.installmentNumber}})}};
    }
    emit changed();
}

// ---- EleSerialActions ----

QString EleSerialActions::imeiWarning(const QString& imei) const
{
    return ElectronicsRules::imeiWarningText(imei);
}

// Edits one unit. Returns true when the server took the change, also if the form has closed in the
// meantime; a failure is turned into text inside the catch and shown only while the form exists.
QCoro::Task<bool> EleSerialActions::runEdit(QString id, QString serialNumber, QString imei, QString notes)
{
    if (busy() || serialNumber.trimmed().isEmpty() || refuseWithout(eleSerialKey))
        co_return false;
    // The form can be destroyed while the request runs. The QPointer then becomes null, which the
    // code after the await checks before it touches busy state, messages or signals.
    QPointer guard{this};
    setBusy(true);
    QString failure;
    try {
        co_await ElectronicsRepository::instance().updateSerial(id, serialNumber, imei, notes);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // All serial lists are invalidated, since an edited serial number, IMEI or note can change
    // which searches find the unit. This stands before the guard check because the lists outlive
    // the form.
    if (failure.isEmpty())
        ElectronicsProviders::invalidateAll(u"serials"_s);
    if (!guard)
        co_return failure.isEmpty();
    setBusy(false);
    if (!failure.isEmpty()) {
        showError(failure);
        co_return false;
    }
    showSuccess(t(u"ui_electronics_serials.saved"_s));
    emit saved(id);
    co_return true;
}

// One path for two actions: markReturned true returns the unit, false deletes it. Only the
// repository call and the success text differ; busy state, guard and invalidation work as in
// runEdit.
QCoro::Task<bool> EleSerialActions::runChange(QString id, bool markReturned)
{
    if (busy() || refuseWithout(eleSerialKey))
        co_return false;
    QPointer guard{this};
    setBusy(true);
    QString failure;
    try {
        if (markReturned)
            co_await ElectronicsRepository::instance().returnSerial(id);
        else
            co_await ElectronicsRepository::instance().deleteSerial(id);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Returning or deleting a unit moves it out of one status list and perhaps into another, so
    // every filter is refreshed.
    if (failure.isEmpty())
        ElectronicsProviders::invalidateAll(u"serials"_s);
    if (!guard)
        co_return failure.isEmpty();
    setBusy(false);
    if (!failure.isEmpty()) {
        showError(failure);
        co_return false;
    }
    showSuccess(t(markReturned ? u"ui_electronics_serials.returned_done"_s : u"ui_electronics_serials.deleted_done"_s));
    co_return true;
}

// ---- AddSerialsController ----

AddSerialsController::AddSerialsController(QObject* parent) : FormController(parent)
{
    // The form starts with one blank row, and removeRow refuses to take away the last one, so
    // there is always a row to type or scan into.
    m_rows << Row{};
}

QVariantList AddSerialsController::rows() const
{
    QVariantList out;
    for (const Row& r : m_rows)
        out << QVariantMap{{u"serial"_s, r.serial}, {u"imei"_s, r.imei}, {u"warning"_s, ElectronicsRules::imeiWarningText(r.imei)}};
    return out;
}

// One text per row, empty where there is nothing to warn about, so the index of a warning is the
// index of its row.
QStringList AddSerialsController::warnings() const
{
    QStringList out;
    for (const Row& r : m_rows)
        out << ElectronicsRules::imeiWarningText(r.imei);
    return out;
}

// A row counts as a unit when either field has text. pasteBulk and runSave use the same test, so
// the number shown matches the units that are sent.
int AddSerialsController::unitCount() const
{
    int n = 0;
    for (const Row& r : m_rows)
        n += r.serial.trimmed().isEmpty() && r.imei.trimmed().isEmpty() ? 0 : 1;
    return n;
}

void AddSerialsController::setProductId(const QString& id)
{
    if (id == m_productId)
        return;
    m_productId = id;
    emit textsChanged();
}

// Both signals are sent because the set of rows changes and so do the values worked out from their
// texts. Plain typing sends textsChanged only.
void AddSerialsController::addRow()
{
    m_rows << Row{};
    emit rowsChanged();
    emit textsChanged();
}

void AddSerialsController::removeRow(int index)
{
    if (m_rows.size() <= 1 || index < 0 || index >= m_rows.size())
        return;
    m_rows.removeAt(index);
    emit rowsChanged();
    emit textsChanged();
}

// Setting an equal text is ignored, so a field writing back what it was given causes no signal
// loop. rowsChanged is not sent, because a view that rebuilds its rows on that signal would lose
// the focus of the field being typed in.
void AddSerialsController::setSerial(int index, const QString& text)
{
    if (index < 0 || index >= m_rows.size() || m_rows[index].serial == text)
        return;
    m_rows[index].serial = text;
    emit textsChanged();
}

void AddSerialsController::setImei(int index, const QString& text)
{
    if (index < 0 || index >= m_rows.size() || m_rows[index].imei == text)
        return;
    m_rows[index].imei = text;
    emit textsChanged();
}

// Writes a scanned code into one field; any field name other than "imei" means the serial.
// rowsChanged is sent here, unlike in setSerial and setImei, because the text did not come from
// the input field itself.
void AddSerialsController::scanned(int index, const QString& field, const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty() || index < 0 || index >= m_rows.size())
        return;
    (field == u"imei" ? m_rows[index].imei : m_rows[index].serial) = c;
    // A scan into the last row opens a fresh one below it, so units can be scanned one after
    // another without adding rows by hand.
    if (index == m_rows.size() - 1)
        m_rows << Row{};
    emit rowsChanged();
    emit textsChanged();
}

// Adds the units found in the pasted text after the rows already filled, drops blank rows in
// between and ends with one blank row. One typed row, one blank row and three pasted units become
// five rows, and 3 is returned. If no unit is found, 0 is returned and the rows stay untouched.
int AddSerialsController::pasteBulk(const QString& text)
{
    const QList<EleSerialInput> units = parseBulkSerials(text);
    if (units.isEmpty())
        return 0;
    QList<Row> kept;
    for (const Row& r : m_rows)
        if (!(r.serial.trimmed().isEmpty() && r.imei.trimmed().isEmpty()))
            kept << r;
    for (const EleSerialInput& u : units)
        kept << Row{u.serialNumber, u.imei.value_or(QString())};
    kept << Row{};
    m_rows = kept;
    emit rowsChanged();
    emit textsChanged();
    return int(units.size());
}

// Saves in stages: local checks first, then the question about IMEI warnings, then a look at the
// stock, then the write. A false result can also mean that a confirmation is awaited; the caller
// then runs it again with confirmed set, and all the checks are made afresh.
QCoro::Task<bool> AddSerialsController::runSave(bool confirmed)
{
    if (busy() || refuseWithout(eleSerialKey))
        co_return false;
    if (m_productId.isEmpty()) {
        showError(t(u"ui_electronics_serials.pick_product"_s));
        co_return false;
    }
    QList<EleSerialInput> inputs;
    for (const Row& r : m_rows) {
        if (r.serial.trimmed().isEmpty() && r.imei.trimmed().isEmpty())
            continue;
        // A unit with only an IMEI uses it as its serial number too, so each input has one. Rows
        // blank in both fields were skipped above.
        inputs << EleSerialInput{r.serial.trimmed().isEmpty() ? r.imei.trimmed() : r.serial, r.imei};
    }
    const auto refuse = [this](const BatchRefusal& refusal) {
        showError(refusal.value.isEmpty() ? t(refusal.key) : t(refusal.key, {{u"value"_s, refusal.value}}));
    };
    // The batch is first checked on its own, which needs no request; the check against the units
    // in stock follows only once everything else has passed.
    if (const auto refusal = refuseBatch(inputs)) {
        refuse(*refusal);
        co_return false;
    }
    // A unit cost is a typed number: text that is none is refused, not dropped unseen.
    std::optional<double> cost;
    // The old error is cleared before reading, and textsChanged follows on both outcomes, so a
    // corrected cost loses its message. A blank cost is allowed and is sent as none.
    m_unitCostError.clear();
    if (!m_unitCost.trimmed().isEmpty()) {
        const TypedNumber n = checkTypedNumber(m_unitCost.trimmed(), NumberRule::NonNegative);
        if (!n.ok()) {
            m_unitCostError = n.error(t(u"ui_electronics_serials.unit_cost"_s));
            emit textsChanged();
            co_return false;
        }
        cost = n.value;
    }
    emit textsChanged();
    // Warnings do not forbid saving. The first run reports their number and stops before anything
    // is sent; only a confirmed run goes on.
    const int warnings = imeiWarningCount(inputs);
    if (warnings > 0 && !confirmed) {
        emit confirmWarnings(warnings);
        co_return false;
    }
    QPointer guard{this};
    setBusy(true);
    QString failure;
    int added = 0;
    // A refusal is not an exception, so it has its own variable: it is shown through refuse with
    // its translated key and must not be mistaken for a failed request.
    std::optional<BatchRefusal> heldRefusal;
    try {
        // The units in stock now, read before the write: an IMEI already held is refused.
        const QList<EleSerial> held = co_await ElectronicsRepository::instance().serials(QString(), u"in_stock"_s);
        heldRefusal = refuseBatch(inputs, held);
        if (!heldRefusal)
            added = co_await ElectronicsRepository::instance().addSerials(m_productId, inputs, m_purchaseRef, cost);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Nothing was written in this case, so the serial lists are not invalidated.
    if (heldRefusal) {
        if (guard) {
            setBusy(false);
            refuse(*heldRefusal);
        }
        co_return false;
    }
    if (failure.isEmpty())
        ElectronicsProviders::invalidateAll(u"serials"_s);
    if (!guard)
        co_return failure.isEmpty();
    setBusy(false);
    if (!failure.isEmpty()) {
        showError(failure);
        co_return false;
    }
    // The number shown is the one the repository returned, not the number of rows sent.
    showSuccess(t(u"ui_electronics_serials.added_done"_s, {{u"count"_s, added}}));
    emit saved(added);
    co_return true;
}

// ---- EleLookupController ----

EleLookupController::EleLookupController(QObject* parent) : FormController(parent) { }
// Defaulted here, where EleWarrantyLookup is a complete type, as destroying the object held in
// m_lookup requires.
EleLookupController::~EleLookupController() = default;

bool EleLookupController::found() const
{
    return m_lookup != nullptr;
}

// Takes its own copy, so the result does not depend on how long the source lives. A null pointer
// clears the result but still counts as a search made.
void EleLookupController::setLookup(const EleWarrantyLookup* l)
{
    m_lookup = l ? std::make_unique<EleWarrantyLookup>(*l) : nullptr;
    m_searched = true;
    emit lookupChanged();
}

// Turns the held look-up into texts for the view, and gives an empty map when there is none. The
// warranty is judged against today at each call and not stored.
QVariantMap EleLookupController::result() const
{
    if (!m_lookup)
        return {};
    const EleSerial& u = m_lookup->unit;
    const WarrantyStatus w = u.warranty(eleToday());
    // inWarranty has three cases: unset gives "none", true gives "in" and false gives "ended".
    // Headline and badge label follow from this one state.
    const QString state = !w.inWarranty ? u"none"_s : *w.inWarranty ? u"in"_s : u"ended"_s;
    const QVariantMap badge = w.badge();
    QVariantList lines;
    // An empty value is shown as a dash, so a label never stands alone. Lines whose data may be
    // missing altogether are guarded by the conditions below instead.
    const auto line = [&](const QString& key, const QString& value) {
        lines << QVariantMap{{u"label"_s, t(key)}, {u"value"_s, value.isEmpty() ? u"—"_s : value}};
    };
    line(u"ui_electronics_serials.serial_number"_s, u.serialNumber);
    if (u.imei)
        line(u"ui_electronics_serials.imei"_s, *u.imei);
    line(u"ui_electronics_serials.product"_s, u.productLabel);
    line(u"ui_electronics_serials.status"_s, ElectronicsRules::serialStatusLabel(u.status));
    // One known end of the period is enough to show the line; the other is then a dash, as in "— →
    // " followed by the end date.
    if (u.warrantyStart || u.warrantyEnd)
        line(u"ui_electronics_serials.warranty_period"_s, u.warrantyStart.value_or(u"—"_s) + u" → "_s + u.warrantyEnd.value_or(u"—"_s));
    if (m_lookup->sale) {
        // saleValue is given both spellings of a field name, so either form of the sale's data is
        // read. Only the date part of the sale date is shown, and if there is none eleJoin drops
        // it.
        line(u"ui_electronics_serials.sale"_s,
            eleJoin({m_lookup->saleValue(u"sale_number"_s, u"saleNumber"_s).value_or(QString()),
                JsonRead::datePart(m_lookup->saleValue(u"sale_date"_s, u"saleDate"_s).value_or(QString())).value_or(QString())}));
        line(u"ui_electronics_serials.customer"_s, eleJoin({m_lookup->saleValue(u"customerName"_s).value_or(QString()),
                                                        m_lookup->saleValue(u"customerPhone"_s).value_or(QString())}));
    }
    return QVariantMap{{u"state"_s, state},
        {u"headline"_s, t(state == u"in" ? u"ui_electronics_serials.in_warranty"_s
                              : state == u"ended" ? u"ui_electronics_serials.out_of_warranty"_s
                                                  : u"ui_electronics_serials.no_warranty_info"_s)},
        {u"badgeLabel"_s, state == u"none" ? QString() : badge.value(u"label"_s).toString()}, {u"badgeTone"_s, badge.value(u"tone"_s)},
        {u"lines"_s, lines}, {u"saleId"_s, u.saleId.value_or(QString())}, {u"productLabel"_s, u.productLabel},
        {u"serialNumber"_s, u.serialNumber}, {u"imei"_s, u.imei.value_or(QString())},
        {u"customerName"_s, m_lookup->saleValue(u"customerName"_s).value_or(QString())}};
}

// Looks up one unit by the trimmed text. Returns true only when a unit was found; an answer
// without a match and a failed request both give false and are told apart by errorText.
QCoro::Task<bool> EleLookupController::runFind(QString text)
{
    const QString q = text.trimmed();
    // A look-up already running is not doubled, also from the field's submit.
    if (q.isEmpty() || busy())
        co_return false;
    QPointer guard{this};
    setBusy(true);
    setErrorText(QString());
    std::optional<EleWarrantyLookup> found;
    QString failure;
    try {
        found = co_await ElectronicsRepository::instance().lookupSerial(q);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Nothing was changed on the server, so with the form gone there is no outcome worth
    // reporting.
    if (!guard)
        co_return false;
    // Only an answer replaces the held result: no match clears it, while a failed request leaves
    // the previous one in place. ServiceJobController::runFind relies on this to keep its link
    // after an error.
    if (failure.isEmpty()) {
        m_lookup = found ? std::make_unique<EleWarrantyLookup>(*found) : nullptr;
        m_searched = true;
    }
    setErrorText(failure);
    setBusy(false);
    emit lookupChanged();
    co_return failure.isEmpty() && found;
}

// ---- ServiceJobController ----

ServiceJobController::ServiceJobController(QObject* parent) : FormController(parent), m_unit(this)
{
    m_receivedDate = eleToday();
    // The look-up is a controller of its own with its own busy state; passing its signal on lets
    // the view of this form follow it.
    connect(&m_unit, &FormController::busyChanged, this, &ServiceJobController::formChanged);
}

QDate ServiceJobController::lastDate() const
{
    return BusinessDay::dayOf(Platform::clock().now()).addDays(1);
}

QVariantList ServiceJobController::statuses() const
{
    QVariantList out;
    for (const QString& s : ElectronicsRules::serviceStatuses())
        out << QVariantMap{{u"value"_s, s}, {u"label"_s, ElectronicsRules::serviceStatusLabel(s)}};
    return out;
}

// Both conditions are needed: m_linked says whether the job uses the unit, while m_unit may hold a
// result regardless of that.
QString ServiceJobController::linkedLine() const
{
    const EleWarrantyLookup* l = m_linked ? m_unit.lookup() : nullptr;
    if (!l)
        return {};
    return eleJoin({l->unit.productLabel, l->saleValue(u"customerName"_s).value_or(QString())});
}

QVariantMap ServiceJobController::linkedBadge() const
{
    const EleWarrantyLookup* l = m_linked ? m_unit.lookup() : nullptr;
    return l ? l->unit.warranty(eleToday()).badge() : QVariantMap{};
}

// Copies the found unit into the form: field text, product label and warranty mark. Without a
// look-up only the link is dropped, and the texts already in the form stay.
void ServiceJobController::link()
{
    const EleWarrantyLookup* l = m_unit.lookup();
    m_linked = l != nullptr;
    if (!l) {
        emit formChanged();
        return;
    }
    // The IMEI is preferred for the field, with the serial number used when the unit has none.
    m_unitText = l->unit.imei.value_or(l->unit.serialNumber);
    m_productLabel = eleJoin({l->unit.productLabel, l->unit.serialNumber});
    // An unknown warranty counts as not under warranty, so the mark is set only when the dates
    // support it.
    m_underWarranty = l->unit.warranty(eleToday()).inWarranty.value_or(false);
    emit formChanged();
}

// Starts a job from a look-up already made elsewhere, without asking the server again. The result
// is copied into m_unit, so the other controller may go away afterwards.
void ServiceJobController::prefillFrom(EleLookupController* lookup)
{
    if (!lookup || !lookup->lookup())
        return;
    m_unit.setLookup(lookup->lookup());
    link();
}

// Searches for the given text, or for the field's own text when it is empty, and links the unit
// found. The result says whether a unit is linked at the end; after a failed request that can be
// the one linked before.
QCoro::Task<bool> ServiceJobController::runFind(QString text)
{
    const QString q = (text.isEmpty() ? m_unitText : text).trimmed();
    if (q.isEmpty() || m_unit.busy())
        co_return false;
    QPointer guard{this};
    m_unitMessage.clear();
    emit formChanged();
    // Remembered so that a failed request leaves the link as it was before the search; a network
    // error says nothing about the unit.
    const bool had = m_linked;
    // The returned bool is not used because it is false both for an error and for no match, and
    // the two need different messages and treatment of the link.
    co_await m_unit.runFind(q);
    if (!guard)
        co_return false;
    if (!m_unit.errorText().isEmpty()) {
        m_unitMessage = m_unit.errorText();
        m_linked = had;
    } else if (!m_unit.found()) {
        // The server answered that there is no such unit, so an earlier link must not stay beside
        // the new text; runCreate would otherwise send the old unit's ids.
        m_linked = false;
        m_unitMessage = t(u"ui_electronics_serials.not_found"_s);
    } else {
        link();
    }
    emit formChanged();
    co_return m_linked;
}

// Reads the charge field for both create and update. A blank field is valid and leaves out empty;
// a false result means the text was refused and its reason is in m_chargeError. formChanged is
// sent on both outcomes, so an old error disappears as well.
bool ServiceJobController::readCharge(std::optional<double>& out)
{
    m_chargeError.clear();
    out.reset();
    const QString c = m_charge.trimmed();
    if (!c.isEmpty()) {
        const TypedNumber n = checkTypedNumber(c, NumberRule::NonNegative);
        if (!n.ok()) {
            m_chargeError = n.error(t(u"ui_electronics_serials.charge"_s));
            emit formChanged();
            return false;
        }
        out = n.value;
    }
    emit formChanged();
    return true;
}

// Checks the right, the issue and the charge before anything is sent, since none of these needs
// the server. The service lists are invalidated under all statuses because a new job can appear in
// more than one.
QCoro::Task<bool> ServiceJobController::runCreate()
{
    if (busy() || refuseWithout(eleJobKey))
        co_return false;
    if (m_issue.trimmed().isEmpty()) {
        showError(t(u"ui_electronics_serials.issue_required"_s));
        co_return false;
    }
    ElectronicsRepository::NewJob job;
    if (!readCharge(job.charge))
        co_return false;
    job.issue = m_issue;
    job.receivedDate = m_receivedDate.toString(u"yyyy-MM-dd"_s);
    job.isWarranty = m_underWarranty;
    // The unit, sale and customer ids are sent only for a linked unit; text merely typed into the
    // unit field adds none. The product label below goes along in either case.
    if (const EleWarrantyLookup* l = m_linked ? m_unit.lookup() : nullptr) {
        job.serialId = eleNonEmpty(l->unit.id);
        job.saleId = l->unit.saleId;
        job.customerId = l->saleValue(u"customer_id"_s, u"customerId"_s);
    }
    job.productLabel = m_productLabel;
    job.technician = m_technician;
    job.notes = m_notes;
    QPointer guard{this};
    setBusy(true);
    QString failure;
    try {
        co_await ElectronicsRepository::instance().createServiceJob(job);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (failure.isEmpty())
        ElectronicsProviders::invalidateAll(u"service"_s);
    if (!guard)
        co_return failure.isEmpty();
    setBusy(false);
    if (!failure.isEmpty()) {
        showError(failure);
        co_return false;
    }
    showSuccess(t(u"ui_electronics_serials.job_created"_s));
    emit saved(QVariant());
    co_return true;
}

// Takes a row map as rebuild makes it for the service kind. A status not among the known ones is
// shown as "open", so the selection always has a valid value, and a charge of 0 leaves the field
// blank.
void ServiceJobController::startUpdate(const QVariantMap& job)
{
    m_job = job;
    const QString status = job.value(u"status"_s).toString();
    m_status = ElectronicsRules::serviceStatuses().contains(status) ? status : u"open"_s;
    const double charge = job.value(u"charge"_s).toDouble();
    m_charge = charge > 0 ? QString::number(qint64(Rounding::halfAway(charge, 0))) : QString();
    // Kept to tell an untouched field from an edited one: a stored 850.50 is shown as 851, and
    // while the field still reads 851 runUpdate sends no charge.
    m_loadedCharge = m_charge;
    m_technician = job.value(u"technician"_s).toString();
    emit formChanged();
}

QCoro::Task<bool> ServiceJobController::runUpdate()
{
    if (busy() || refuseWithout(eleJobKey))
        co_return false;
    std::optional<double> charge;
    if (!readCharge(charge))
        co_return false;
    // The field shows the stored charge rounded to the taka: left as it was, the stored
    // figure (850.50, say) is not overwritten with the rounded one.
    if (m_charge.trimmed() == m_loadedCharge)
        charge.reset();
    const QString id = m_job.value(u"id"_s).toString();
    std::optional<QString> delivered;
    // Today becomes the delivery date only when the job is delivered and had no such date when
    // loaded. Editing a job delivered earlier sends no date, so its first delivery day is not
    // replaced.
    if (m_status == u"delivered" && !m_job.value(u"hasDelivered"_s).toBool())
        delivered = eleToday().toString(u"yyyy-MM-dd"_s);
    QPointer guard{this};
    setBusy(true);
    QString failure;
    try {
        co_await ElectronicsRepository::instance().updateServiceJob(id, charge, delivered, m_status, m_technician);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (failure.isEmpty())
        ElectronicsProviders::invalidateAll(u"service"_s);
    if (!guard)
        co_return failure.isEmpty();
    setBusy(false);
    if (!failure.isEmpty()) {
        showError(failure);
        co_return false;
    }
    showSuccess(t(u"ui_electronics_serials.saved"_s));
    emit saved(id);
    co_return true;
}

// ---- EleCollectController ----

EleCollectController::EleCollectController(QObject* parent) : FormController(parent)
{
    // The right to collect can change while the sheet is open; formChanged makes the view read
    // allowed again.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &EleCollectController::formChanged);
}

// The labels are translated while the values are the fixed codes that end up in m_method. Rocket
// is offered for EMI payments only.
QVariantList EleCollectController::methods() const
{
    QVariantList out;
    const auto add = [&](const QString& key, const QString& value) { out << QVariantMap{{u"label"_s, t(key)}, {u"value"_s, value}}; };
    add(u"auto.cash"_s, u"cash"_s);
    add(u"auto.bkash"_s, u"bkash"_s);
    add(u"auto.nagad_app"_s, u"nagad"_s);
    if (m_mode == u"emi")
        add(u"auto.rocket"_s, u"rocket"_s);
    add(u"auto.bank"_s, u"bank_transfer"_s);
    return out;
}

// Names the collection for MoneyWrites, as in "emi-collect|C1|S3", or "emi-collect|C1|" for the
// contract as a whole. The amount and method are not part of it, so a retry finds the held write
// by action and target even if those fields were changed.
QString EleCollectController::key() const
{
    return (m_mode == u"emi" ? u"emi-collect|"_s : u"ele-collect|"_s) + m_targetId + u'|' + m_scheduleId;
}

// Without a target the key would name no real collection, so the held writes are not asked.
bool EleCollectController::inDoubt() const
{
    return !m_targetId.isEmpty() && MoneyWrites::inDoubt(key());
}

bool EleCollectController::allowed() const
{
    return AccessControlProvider::instance().can(m_mode == u"emi" ? emiPayKey : eleCollectKey);
}

// Values that are not finite and negative ones become 0: 1500 fills "1500", 42.5 fills "42.50" and
// -3 fills "0". A 0 only fills the field; runCollect accepts positive amounts alone.
void EleCollectController::setDefaultAmount(double amount)
{
    // The amount owed to the paisa: a due of 42.37 fills 42.37 (a whole taka would leave
    // 0.37 owing, or collect 1 for a due of 0.50). A whole amount reads without ".00".
    QString text = Fmt::fixed(std::max(Rounding::finiteOr0(amount), 0.0));
    if (text.endsWith(u".00"_s))
        text.chop(3);
    m_amount = text;
    emit formChanged();
}

// Checks right and amount, sends the payment through MoneyWrites and then refreshes the lists
// behind the sheet. Mode decides the right, the body, the endpoint, the failure text and which
// lists are refreshed.
QCoro::Task<bool> EleCollectController::runCollect()
{
    if (busy() || refuseWithout(m_mode == u"emi" ? emiPayKey : eleCollectKey))
        co_return false;
    // Typed through the shared reader: a text that is no amount is refused with its
    // reason, never sent nor taken as 0.
    const TypedNumber n = checkTypedNumber(m_amount.trimmed(), NumberRule::Positive);
    // Set on both outcomes, so a valid amount also clears the error of the attempt before.
    m_amountError = n.ok() ? QString() : n.error(t(u"auto.amount_taka"_s));
    emit formChanged();
    if (!n.ok())
        co_return false;
    const double amount = *n.value;
    const bool emi = m_mode == u"emi";
    // Copied before the request, because the fields may change or the sheet may be gone when the
    // answer comes, and the refresh below must concern the collection that was sent.
    const QString targetId = m_targetId, scheduleId = m_scheduleId, from = m_from, filter = m_refreshFilter;
    // An empty schedule id becomes none for EMI, which makes it a payment on the contract as a
    // whole. EMI takes the current moment from the clock, a sale the business day as text.
    const QJsonObject body = emi ? EmiApi::paymentBody(eleNonEmpty(scheduleId), Platform::clock().now(), amount, m_method)
                                 : ElectronicsRepository::collectBody(targetId, scheduleId, amount, m_method,
                                       eleToday().toString(u"yyyy-MM-dd"_s));
    QPointer guard{this};
    setBusy(true);
    QString failure;
    try {
        // The senders pass on the body that MoneyWrites hands them and not the local one, so that
        // what goes out is the write held under the key. The target is captured by value because
        // the coroutine's caller may have moved on.
        if (emi)
            co_await MoneyWrites::send<bool>(key(), body, [targetId](QJsonObject b) { return EmiApi::sendPayment(targetId, std::move(b)); });
        else
            co_await MoneyWrites::send<bool>(key(), body, [](QJsonObject b) { return ElectronicsRepository::instance().sendCollect(std::move(b)); });
    } catch (...) {
        failure = emi ? EmiApi::paymentFailureText(std::current_exception()) : failureText(std::current_exception());
    }
    if (failure.isEmpty()) {
        // What the sheet's opener shows again, also when the sheet has closed meanwhile.
        if (emi) {
            // The contracts list is refreshed under the filter it had when the sheet opened, since
            // that is the entry on screen. Any other origin in EMI mode means the overdue list,
            // and the EMI dashboard is refreshed in both cases because its totals include the
            // payment.
            if (from == u"contracts")
                ElectronicsProviders::invalidate(u"emiContracts"_s, filter);
            else
                ElectronicsProviders::invalidate(u"emiOverdue"_s, QString());
            ElectronicsProviders::invalidate(u"emiDashboard"_s, QString());
        } else if (from == u"detail") {
            ElectronicsProviders::invalidate(u"saleDetail"_s, targetId);
        } else {
            // Every origin other than "detail" is treated as the overdue list of sales, whose key
            // is empty.
            ElectronicsProviders::invalidate(u"overdue"_s, QString());
        }
    }
    if (!guard)
        co_return failure.isEmpty();
    setBusy(false);
    // Sent on success and failure alike, because the write may have changed inDoubt, which has no
    // signal of its own.
    emit formChanged();
    if (!failure.isEmpty()) {
        showError(failure);
        co_return false;
    }
    showSuccess(t(emi ? u"auto.amount_collected_success"_s : u"auto.collection_success"_s, {{u"amount"_s, eleWhole(amount)}}));
    // Passes on the amount collected, where the other forms pass an id, a count or nothing.
    emit saved(amount);
    co_return true;
}

} // namespace brovan
