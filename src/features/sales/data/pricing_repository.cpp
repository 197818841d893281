/*
 * Keeps price lists with their quantity slabs, promotions and monthly sales targets in the local
 * database, and queues changes to lists, promotions and targets for sync. Such a write changes the
 * row and adds its outbox entry in one transaction, so neither is stored without the other; slabs
 * are written without an entry. Edits and deletes by id read the row again and use its stored
 * server id rather than the caller's copy. Live queries and one-shot reads share the same static
 * read functions, and active promotions pass a further filter by day.
 */
#include "features/sales/data/pricing_repository.h"

#include "core/database/app_database.h"
#include "core/database/row_edit.h"
#include "core/sync/local_row_queue.h"
#include "core/sync/push/sync_helpers.h"
#include "features/sales/data/pricing_rules.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QTimer>
#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The queue's entity types. A record's CREATE, UPDATE and DELETE must carry the same string, or a
// delete would not find the unsent CREATE it is meant to withdraw.
const QString kPriceListType = u"PriceList"_s;
const QString kPromotionType = u"Promotion"_s;
const QString kTargetType = u"SalesTarget"_s;

// An update or delete names the server id once the record has one; before that the
// engine holds the row back until the record's CREATE has brought the id.
QJsonObject withServerId(const std::optional<QString>& remoteId, QJsonObject payload = {})
{
    if (remoteId && !remoteId->isEmpty())
        payload.insert(u"remoteId"_s, *remoteId);
    return payload;
}

// How long until the promotions in force may change by the date alone: the company's next
// midnight, looked at every ten minutes at least, since a timer does not run while the
// machine sleeps and the clock may be set.
int msUntilDayCheck(const QDateTime& now)
{
    const QDateTime nextMidnight = BusinessDay::endOf(BusinessDay::dayOf(now));
    // The extra millisecond puts the check past midnight and not on it. Two minutes before
    // nextMidnight gives 120001 ms, three hours before is cut to 600000, and a moment already past
    // gives 1; the clamp also keeps the value within int.
    return int(std::clamp<qint64>(now.msecsTo(nextMidnight) + 1, 1, 10 * 60 * 1000));
}

// Run inside the caller's transaction and before the new default is flagged, so that one list at
// most holds the flag; the other way round would clear the new one too.
void clearDefaultFlags(DbConnection& c)
{
    c.execute(u"UPDATE price_lists SET is_default = 0 WHERE is_default = 1"_s);
}

// Deletes a record by id (its dependants first) and queues its DELETE, which withdraws
// an unsent CREATE instead; a row gone already deletes and queues nothing.
template <class Table>
int deletePricingRecord(DbConnection& c, const QString& type, qint64 id, const QStringList& dependants = {})
{
    // Read before the delete, since the server id for the queued DELETE is gone with the row.
    const auto row = c.selectOneOrNull(Table(), u"WHERE id = ?"_s, {id});
    if (!row)
        return 0;
    for (const QString& sql : dependants)
        c.execute(sql, {id});
    const int deleted = c.execute(u"DELETE FROM "_s + Table().actualTableName() + u" WHERE id = ?"_s, {id});
    SyncHelpers::enqueueDelete(c, type, id, withServerId(row->remoteId));
    return deleted;
}

} // namespace

QJsonObject PricingRepository::priceListCreatePayload(const PriceList& list)
{
    QJsonObject p{{u"name"_s, list.name}};
    if (list.notes && !list.notes->isEmpty())
        p.insert(u"notes"_s, *list.notes);
    p.insert(u"isDefault"_s, list.isDefault);
    return p;
}

QJsonObject PricingRepository::promotionCreatePayload(const Promotion& promotion)
{
    QJsonObject p{{u"name"_s, promotion.name}, {u"type"_s, promotion.type}};
    // A figure of 0 or less is left out, so a buy 2 get 1 promotion sends buyQty 2 and getQty 1
    // beside its name and type, without value or minAmount.
    const auto positive = [&p](const QString& key, double v) {
        if (v > 0)
            p.insert(key, v);
    };
    positive(u"buyQty"_s, promotion.buyQty);
    positive(u"getQty"_s, promotion.getQty);
    positive(u"value"_s, promotion.value);
    positive(u"minAmount"_s, promotion.minAmount);
    return p;
}

QCoro::Task<qint64> PricingRepository::createPriceList(bool isDefault, QString name, std::optional<QString> notes) const
{
    return m_db->transaction([isDefault, name, notes](DbConnection& c) {
        if (isDefault)
            clearDefaultFlags(c);
        PriceListsCompanion rest;
        rest.notes = notes;
        rest.nameBn = std::optional<QString>();
        rest.isDefault = isDefault;
        return insertAndQueueCreate<PriceListsTable>(
            c, PriceListsCompanion::insert(name, rest), kPriceListType, priceListCreatePayload);
    });
}

QCoro::Task<void> PricingRepository::setDefault(PriceList list) const
{
    return m_db->transaction([id = list.id](DbConnection& c) {
        const auto row = c.selectOneOrNull(PriceListsTable(), u"WHERE id = ?"_s, {id});
        // Checked before the flags are cleared: a list deleted meanwhile leaves the present
        // default in place and queues nothing.
        if (!row)
            return;
        clearDefaultFlags(c);
        c.execute(u"UPDATE price_lists SET is_default = 1 WHERE id = ?"_s, {id});
        SyncHelpers::enqueueUpdate(c, kPriceListType, id, withServerId(row->remoteId, {{u"isDefault"_s, true}}));
    });
}

QCoro::Task<int> PricingRepository::deletePriceList(PriceList list) const
{
    return m_db->transaction([id = list.id](DbConnection& c) {
        // The list's slabs go first, in the same transaction, so none is left pointing at a
        // missing list.
        return deletePricingRecord<PriceListsTable>(
            c, kPriceListType, id, {u"DELETE FROM price_list_items WHERE price_list_id = ?"_s});
    });
}

QCoro::Task<qint64> PricingRepository::addSlab(
    qint64 priceListId, qint64 productId, QString productName, double minQty, double unitPrice) const
{
    return m_db->transaction([=](DbConnection& c) {
        // One price per list, product and minimum quantity: saving 10 at 90 over 10 at 95 leaves a
        // single row at 90, while a slab from 20 stands beside it.
        c.execute(u"DELETE FROM price_list_items WHERE price_list_id = ? AND product_id = ? AND min_qty = ?"_s,
            {priceListId, productId, minQty});
        PriceListItemsCompanion rest;
        rest.productName = productName;
        rest.minQty = minQty;
        rest.unitPrice = unitPrice;
        return c.insert(PriceListItemsCompanion::insert(priceListId, productId, rest));
    });
}

QCoro::Task<int> PricingRepository::removeSlab(qint64 slabId) const
{
    return m_db->execute(u"DELETE FROM price_list_items WHERE id = ?"_s, {slabId});
}

QCoro::Task<qint64> PricingRepository::createPromotion(
    QString name, QString type, double buyQty, double getQty, double minAmount, double value) const
{
    return m_db->transaction([=](DbConnection& c) {
        PromotionsCompanion rest;
        rest.type = type;
        rest.buyQty = buyQty;
        rest.getQty = getQty;
        rest.minAmount = minAmount;
        rest.value = value;
        return insertAndQueueCreate<PromotionsTable>(
            c, PromotionsCompanion::insert(name, rest), kPromotionType, promotionCreatePayload);
    });
}

QCoro::Task<void> PricingRepository::setPromotionActive(Promotion promotion, bool active) const
{
    return m_db->transaction([id = promotion.id, active](DbConnection& c) {
        // The row is read for its current server id; the promotion passed in may date from before
        // the CREATE was pushed.
        const auto row = c.selectOneOrNull(PromotionsTable(), u"WHERE id = ?"_s, {id});
        if (!row)
            return;
        c.execute(u"UPDATE promotions SET is_active = ? WHERE id = ?"_s, {active, id});
        SyncHelpers::enqueueUpdate(c, kPromotionType, id, withServerId(row->remoteId, {{u"isActive"_s, active}}));
    });
}

QCoro::Task<int> PricingRepository::deletePromotion(Promotion promotion) const
{
    return m_db->transaction(
        [id = promotion.id](DbConnection& c) { return deletePricingRecord<PromotionsTable>(c, kPromotionType, id); });
}

QCoro::Task<qint64> PricingRepository::setTarget(QString periodMonth, QString salespersonName, double amount) const
{
    // This method is no coroutine, so a bad month throws at the call itself, before there is a
    // task to await.
    if (!isPeriodMonth(periodMonth))
        throw std::invalid_argument("a target month is a year and a month 01 to 12 (yyyy-MM)");
    // No name is the empty name (a null text is refused by the typed write), whether the
    // month's target is made or edited.
    if (salespersonName.isNull())
        salespersonName = QStringLiteral("");
    return m_db->transaction([=](DbConnection& c) {
        // Only the month's target without an employee is matched, and the name plays no part:
        // saving the same month under another name edits that row instead of adding a second.
        const auto found = c.selectOneOrNull(
            SalesTargetsTable(), u"WHERE period_month = ? AND employee_id IS NULL LIMIT 1"_s, {periodMonth});
        const QJsonObject figures{{u"periodMonth"_s, periodMonth}, {u"targetAmount"_s, amount}};
        if (!found) {
            SalesTargetsCompanion rest;
            rest.employeeId = std::optional<qint64>();
            rest.salespersonName = salespersonName;
            rest.targetAmount = amount;
            const qint64 id = c.insert(SalesTargetsCompanion::insert(periodMonth, rest));
            SyncHelpers::enqueueCreate(c, kTargetType, id, figures);
            return id;
        }
        // The month's target edited through the shared edit: only what changed is
        // written, never the row's sync columns, and an unchanged save queues nothing.
        SalesTarget edited = *found;
        edited.salespersonName = salespersonName;
        edited.targetAmount = amount;
        const auto edit = writeRowEdit(c, *found, edited);
        if (edit && !edit->changed.isEmpty())
            SyncHelpers::enqueueUpdate(c, kTargetType, found->id, withServerId(edit->row.remoteId, figures));
        return found->id;
    });
}

QCoro::Task<int> PricingRepository::deleteTarget(SalesTarget target) const
{
    return m_db->transaction(
        [id = target.id](DbConnection& c) { return deletePricingRecord<SalesTargetsTable>(c, kTargetType, id); });
}

LiveQuery<std::vector<PriceList>>* PricingRepository::watchPriceLists(QObject* parent) const
{
    return m_db->watch(PriceListsTable(), u"ORDER BY name, id"_s, {}, parent);
}

LiveQuery<std::vector<PriceListItem>>* PricingRepository::watchItems(qint64 priceListId, QObject* parent) const
{
    return m_db->watch(PriceListItemsTable(), u"WHERE price_list_id = ? ORDER BY min_qty, id"_s, {priceListId}, parent);
}

LiveQuery<std::vector<Promotion>>* PricingRepository::watchPromotions(QObject* parent) const
{
    return m_db->watch(PromotionsTable(), u"ORDER BY id DESC"_s, {}, parent);
}

LiveQuery<std::vector<SalesTarget>>* PricingRepository::watchTargets(QObject* parent) const
{
    return m_db->watch(SalesTargetsTable(), u"ORDER BY period_month DESC, id"_s, {}, parent);
}

LiveQuery<std::vector<PriceListItem>>* PricingRepository::watchDefaultListItems(QObject* parent) const
{
    // A custom query, as the result takes two reads: which list is the default, then its slabs.
    return m_db->watchQuery<std::vector<PriceListItem>>([](DbConnection& c) { return readDefaultListItems(c); }, parent);
}

LiveQuery<std::vector<Promotion>>* PricingRepository::watchActivePromotions(QObject* parent) const
{
    // The table is read for the switched-on ones; which of them are in force is decided
    // here, on delivery, by the day of that moment, and again when the day changes.
    using Query = LiveQuery<std::vector<Promotion>>;
    auto* q = new Query(m_db, [](DbConnection& c) { return readSwitchedOnPromotions(c); }, parent);
    // The company day of the last delivery, shared by the hook that sets it and the timer that
    // compares with it; null until something has been delivered.
    auto day = std::make_shared<QDate>();
    q->setDeliveryHook([q, day](std::vector<Promotion>&& switchedOn) {
        const QDateTime now = Platform::clock().now();
        *day = BusinessDay::dayOf(now);
        q->mutableValue() = PreparedPromotions(std::move(switchedOn)).activeOn(now);
    });
    // A child of the query, so it is destroyed with it and cannot fire on a query that is gone.
    auto* dayCheck = new QTimer(q);
    dayCheck->setSingleShot(true);
    // A coarse timer may be off by 5 percent, up to half a minute on a ten-minute wait, which
    // could keep yesterday's promotions past midnight.
    dayCheck->setTimerType(Qt::PreciseTimer);
    QObject::connect(dayCheck, &QTimer::timeout, q, [q, day, dayCheck] {
        const QDateTime now = Platform::clock().now();
        // Compared with != so that a clock set back refreshes as well. Before the first delivery
        // there is nothing to correct, as that delivery reads the clock itself.
        if (!day->isNull() && BusinessDay::dayOf(now) != *day)
            q->refresh();
        dayCheck->start(msUntilDayCheck(now));
    });
    dayCheck->start(msUntilDayCheck(Platform::clock().now()));
    // Started last, once the hook is in place, so that the first result is filtered by day as
    // well.
    q->start();
    return q;
}

std::vector<PriceListItem> PricingRepository::readDefaultListItems(DbConnection& c)
{
    // If several active lists carry the flag, the lowest id wins, so the answer does not vary
    // between reads. A default list that is switched off counts as no default and gives no slabs.
    const auto list
        = c.selectOneOrNull(PriceListsTable(), u"WHERE is_default = 1 AND is_active = 1 ORDER BY id LIMIT 1"_s);
    if (!list)
        return {};
    return c.select(PriceListItemsTable(), u"WHERE price_list_id = ? ORDER BY min_qty, id"_s, {list->id});
}

std::vector<Promotion> PricingRepository::readSwitchedOnPromotions(DbConnection& c)
{
    return c.select(PromotionsTable(), u"WHERE is_active = 1 ORDER BY id"_s);
}

std::vector<Promotion> PricingRepository::readActivePromotions(DbConnection& c, const QDateTime& at)
{
    // The same filter as the live query, but for the moment the caller names instead of the
    // clock's, and on the connection given, so it can run as part of the caller's own database
    // work.
    return PreparedPromotions(readSwitchedOnPromotions(c)).activeOn(at);
}

QCoro::Task<std::vector<PriceListItem>> PricingRepository::defaultListItems() const
{
    return m_db->run([](DbConnection& c) { return readDefaultListItems(c); });
}

QCoro::Task<std::vector<Promotion>> PricingRepository::activePromotions(QDateTime at) const
{
    return m_db->run([at](DbConnection& c) { return readActivePromotions(c, at); });
}

} // namespace brovan
