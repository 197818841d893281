/*
 * Reads and changes the shop's orders, variants, coupons, reviews, profile, brands and affiliate
 * data in the local database, and queues the matching upload for the server. Writes come in pairs:
 * a function taking a DbConnection checks and does the work, and a member of the same name hands
 * it to the database with run(). Creates return the new id and throw when refused; the other
 * writes return a refusal, which translated() turns into text. A local change and its queue entry
 * share one transaction, so neither is kept without the other. Reads for the pages are live
 * queries.
 */
#include "features/ecommerce/data/ecommerce_repositories.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/row_edit.h"
#include "core/database/statement.h"
#include "core/network/json_put.h"
#include "core/sync/local_row_queue.h"
#include "core/sync/push/refused_rows.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/business_day.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace ecommerce_repositories {

// Carries a translation key and its arguments instead of finished text, since the wording is
// looked up later in translated(). A MaybeRefusal without a value means the write was accepted.
MaybeRefusal refuse(const QString& key, QVariantMap args = {})
{
    return StoreRefusal{key, std::move(args)};
}

// The translated text of a worker's refusal, on the calling (UI) thread.
// A create refused inside an edit (a coupon's replacement) rolls the whole edit back by
// throwing; it is a refusal all the same.
QCoro::Task<std::optional<QString>> translated(QCoro::Task<MaybeRefusal> task)
{
    MaybeRefusal r;
    try {
        // `task` is a by-value parameter, so it lives in this coroutine's frame for the whole wait
        // and callers can pass a temporary, as the repositories below do.
        r = co_await std::move(task);
    } catch (const StoreRejected& e) {
        r = e.refusal();
    }
    if (!r)
        co_return std::nullopt;
    co_return r->text();
}

// A null id and an empty one both count as not yet on the server. Callers dereference remoteId on
// the strength of this test, so it has to stay ahead of each `*row->remoteId`.
bool hasServerId(const std::optional<QString>& remoteId)
{
    return remoteId && !remoteId->isEmpty();
}

// Deletes a row the server holds and queues its delete there with `payload(row)`. A row
// the server has not got yet is refused with `notSynced` (its create is still on its way);
// one gone meanwhile is no failure.
template <class Table, class Payload>
MaybeRefusal deleteServerRow(DbConnection& c, qint64 id, const QString& entityType, const QString& notSynced, Payload payload)
{
    // The lookup, the queue entry and the delete share a transaction: a failure between them
    // cannot leave a row deleted here with nothing queued for the server. The refusal is returned
    // before anything is written.
    return c.transaction([&](DbConnection& t) -> MaybeRefusal {
        const auto row = t.selectOneOrNull(Table(), u"WHERE id = ?"_s, {id});
        if (!row)
            return std::nullopt;
        if (!hasServerId(row->remoteId))
            return refuse(notSynced);
        // The payload comes from the row as read above, because after the delete the remote id is
        // no longer in the table. hasServerId has passed by this point, which is why the payload
        // functions dereference remoteId without a test of their own.
        SyncHelpers::enqueueDelete(t, entityType, id, payload(*row));
        t.deleteWhere(Table(), u"id = ?"_s, {id});
        return std::nullopt;
    });
}

// An optional text of a form: trimmed, blank is none.
std::optional<QString> orNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Used by updates, where a field the user cleared has to be sent as an explicit null. A key left
// out of an update payload stands for a field the edit did not change.
QJsonValue jsonOrNull(const std::optional<QString>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonOrNull(const std::optional<double>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Collects the local ids of rows with an upload of this type still to go. Failed entries count as
// unsent too, and the set folds several queue entries for one row into a single id.
QSet<qint64> unsentIds(DbConnection& c, const QString& entityType)
{
    QSet<qint64> out;
    for (const SqlRow& r : c.query(u"SELECT local_id FROM sync_queues WHERE entity_type = ? AND is_synced = 0 "
                                   u"AND status IN ('pending','syncing','failed')"_s,
             {entityType}))
        out.insert(r.at(0).toLongLong());
    return out;
}

} // namespace ecommerce_repositories

using namespace ecommerce_repositories;

// --- orders ---------------------------------------------------------------------------

EcommerceOrderRepository EcommerceOrderRepository::forCurrentDatabase()
{
    return EcommerceOrderRepository(databaseProvider());
}

// Reads the orders together with the state of their status uploads, so a page gets both in one
// value. Orders without a server date fall back to the local id for their order among themselves.
OrderBook EcommerceOrderRepository::readOrders(DbConnection& c)
{
    OrderBook book;
    book.orders = c.select(EcommerceOrdersTable(), u"ORDER BY server_created_at DESC, id DESC"_s);
    book.pendingStatus = unsentIds(c, u"EcommerceOrderStatus"_s);
    book.refusedStatus = RefusedRows::byRecord(c, u"EcommerceOrderStatus"_s);
    // A refused upload can still be among the unsent ids. Such an order leaves pendingStatus
    // unless hasPendingUpload still reports an upload for it, so a plain refusal is not shown as
    // waiting, while a newer change made after a refusal is.
    for (auto it = book.refusedStatus.cbegin(); it != book.refusedStatus.cend(); ++it)
        if (!SyncHelpers::hasPendingUpload(c, {u"EcommerceOrderStatus"_s}, it.key(), true))
            book.pendingStatus.remove(it.key());
    return book;
}

LiveQuery<OrderBook>* EcommerceOrderRepository::watchOrders(QObject* parent) const
{
    return m_db->watchQuery<OrderBook>([](DbConnection& c) { return readOrders(c); }, parent);
}

LiveQuery<std::vector<EcommerceOrderItem>>* EcommerceOrderRepository::watchItems(qint64 orderId, QObject* parent) const
{
    return m_db->watch(EcommerceOrderItemsTable(), u"WHERE order_id = ? ORDER BY id ASC"_s, {orderId}, parent);
}

// Changes the status here at once and queues it for the server. The tests run on the order as
// stored now, not as the page last showed it, and each refusal comes before the first write, so a
// refused change leaves the order as it was.
MaybeRefusal EcommerceOrderRepository::setStatus(DbConnection& c, qint64 orderId, const QString& next)
{
    return c.transaction([&](DbConnection& t) -> MaybeRefusal {
        const auto order = t.selectOneOrNull(EcommerceOrdersTable(), u"WHERE id = ?"_s, {orderId});
        if (!order)
            return refuse(u"ui_ecommerce.order_detail.gone"_s);
        // The allowed steps from one status to the next are decided in EcommerceRules; this
        // function adds just the tests that need the database.
        if (auto r = EcommerceRules::orderStatusRejection(order->status, next))
            return r;
        if (!hasServerId(order->remoteId))
            return refuse(u"ui_ecommerce.error.order_not_linked"_s);
        t.execute(u"UPDATE ecommerce_orders SET status = ? WHERE id = ?"_s, {next, orderId});
        SyncHelpers::enqueueUpdate(t, u"EcommerceOrderStatus"_s, orderId,
            QJsonObject{{u"remoteId"_s, *order->remoteId}, {u"status"_s, next}});
        return std::nullopt;
    });
}

bool EcommerceOrderRepository::hasPendingDispatch(DbConnection& c, qint64 orderId)
{
    return SyncHelpers::hasPendingUpload(c, {u"OrderDispatch"_s}, orderId);
}

// Queues a request to hand the order to delivery and leaves the local order row untouched. A
// repeated press is refused while the earlier request is still waiting, which keeps one order from
// being dispatched twice.
MaybeRefusal EcommerceOrderRepository::dispatchToDelivery(DbConnection& c, qint64 orderId)
{
    return c.transaction([&](DbConnection& t) -> MaybeRefusal {
        const auto order = t.selectOneOrNull(EcommerceOrdersTable(), u"WHERE id = ?"_s, {orderId});
        if (!order)
            return refuse(u"ui_ecommerce.order_detail.gone"_s);
        if (order->status == u"cancelled"_s)
            return refuse(u"ui_ecommerce.error.cancelled_no_dispatch"_s);
        if (!hasServerId(order->remoteId))
            return refuse(u"ui_ecommerce.error.order_not_linked"_s);
        // Asked through the transaction's own connection, so the answer and the entry queued below
        // belong together and no other dispatch can slip in between them.
        if (hasPendingDispatch(t, orderId))
            return refuse(u"ui_ecommerce.error.dispatch_pending"_s);
        SyncHelpers::enqueueUpdate(t, u"OrderDispatch"_s, orderId, QJsonObject{{u"remoteId"_s, *order->remoteId}});
        return std::nullopt;
    });
}

QCoro::Task<std::optional<QString>> EcommerceOrderRepository::setStatus(qint64 orderId, QString next) const
{
    // The lambda holds copies of the arguments because it runs after this call has returned. This
    // member is not a coroutine, so the repository object may be a temporary that is gone before
    // the task finishes.
    return translated(m_db->run([orderId, next](DbConnection& c) { return setStatus(c, orderId, next); }));
}

QCoro::Task<std::optional<QString>> EcommerceOrderRepository::dispatchToDelivery(qint64 orderId) const
{
    return translated(m_db->run([orderId](DbConnection& c) { return dispatchToDelivery(c, orderId); }));
}

// --- variants -------------------------------------------------------------------------

ProductVariantRepository ProductVariantRepository::forCurrentDatabase()
{
    return ProductVariantRepository(databaseProvider());
}

// Lists just the products that have a server id. A variant's upload names its product by that id,
// so a product without one could not be given variants yet.
LiveQuery<std::vector<VariantableProduct>>* ProductVariantRepository::watchVariantableProducts(QObject* parent) const
{
    return m_db->watchQuery<std::vector<VariantableProduct>>(
        [](DbConnection& c) {
            std::vector<VariantableProduct> out;
            for (const SqlRow& r : c.query(u"SELECT id, remote_id, name, sale_price FROM products "
                                           u"WHERE remote_id IS NOT NULL AND remote_id <> '' ORDER BY name ASC"_s))
                out.push_back({r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toString(), r.at(3).toDouble()});
            return out;
        },
        parent);
}

LiveQuery<std::vector<ProductVariant>>* ProductVariantRepository::watchVariants(
    const QString& productRemoteId, QObject* parent) const
{
    return m_db->watch(ProductVariantsTable(), u"WHERE product_remote_id = ? ORDER BY id ASC"_s, {productRemoteId}, parent);
}

namespace {

// Turns the name and value pairs into one JSON object for the upload. QJsonObject::insert replaces
// an existing key, so a name given twice would keep its last value.
QJsonObject variantAttributesJson(const EcommerceRules::Attributes& attributes)
{
    QJsonObject o;
    for (const auto& [name, value] : attributes)
        o.insert(name, value);
    return o;
}

// Prices are typed numbers already; one that is not finite or negative never reaches a row.
MaybeRefusal variantPriceRefusal(const ProductVariantRepository::VariantInput& in)
{
    // An unset price is accepted, as is 0. With a sale price of 250 and a cost price of -1 the
    // loop passes the first and refuses on the second.
    for (const auto& price : {in.salePrice, in.costPrice})
        if (price && (!std::isfinite(*price) || *price < 0))
            return refuse(u"ui_ecommerce.error.price_negative"_s);
    return std::nullopt;
}

} // namespace

// Inserts a variant and queues its create, returning the new local id. The id takes up the return
// value, so a refusal is thrown as VariantRejected, and a throw inside the transaction also undoes
// the insert.
qint64 ProductVariantRepository::createVariant(DbConnection& c, const QString& productRemoteId, const VariantInput& in)
{
    const QString sku = in.sku.trimmed();
    if (sku.isEmpty())
        throw VariantRejected({u"ui_ecommerce.error.variant_sku_required"_s, {}});
    if (productRemoteId.isEmpty())
        throw VariantRejected({u"ui_ecommerce.error.product_not_synced"_s, {}});
    // The tests up to here need nothing but the input, so they run before a transaction is opened.
    if (auto r = variantPriceRefusal(in))
        throw VariantRejected(*r);
    return c.transaction([&](DbConnection& t) {
        // The sku has to be free across the whole variants table, not just within this product.
        // Testing inside the transaction keeps another write from taking the sku between the test
        // and the insert.
        if (t.scalar(u"SELECT EXISTS(SELECT 1 FROM product_variants WHERE sku = ?)"_s, {sku}).toBool())
            throw VariantRejected({u"ui_ecommerce.error.sku_exists"_s, {{u"sku"_s, sku}}});
        ProductVariantsCompanion rest;
        rest.productRemoteId = std::optional<QString>(productRemoteId);
        rest.sku = sku;
        rest.barcode = in.barcode;
        rest.attributesJson = EcommerceRules::attributesText(in.attributes);
        rest.salePrice = in.salePrice;
        rest.costPrice = in.costPrice;
        const qint64 id = t.insert(ProductVariantsCompanion::insert(rest));
        // `_parentRemoteId` ties the variant to its product by the product's server id. The
        // attributes go up as a JSON object, while the local row stores them as text from
        // attributesText.
        QJsonObject p{{u"_parentRemoteId"_s, productRemoteId}, {u"sku"_s, sku},
            {u"attributes"_s, variantAttributesJson(in.attributes)}};
        insertIfSet(p, u"barcode"_s, in.barcode);
        insertIfSet(p, u"salePrice"_s, in.salePrice);
        insertIfSet(p, u"costPrice"_s, in.costPrice);
        SyncHelpers::enqueueCreate(t, u"ProductVariant"_s, id, p);
        return id;
    });
}

// Saves a form's edit of a variant and uploads just the fields that changed. `loaded` is the row
// as the form got it; comparing the edit with it is what tells a changed field from one that was
// merely shown.
MaybeRefusal ProductVariantRepository::updateVariant(DbConnection& c, const ProductVariant& loaded, const VariantInput& in)
{
    const QString sku = in.sku.trimmed();
    if (sku.isEmpty())
        return refuse(u"ui_ecommerce.error.variant_sku_required"_s);
    if (auto r = variantPriceRefusal(in))
        return r;
    return c.transaction([&](DbConnection& t) -> MaybeRefusal {
        // Starting from a copy of the loaded row means columns the form does not own, such as the
        // remote id, compare as unchanged and are not written.
        ProductVariant edited = loaded;
        edited.sku = sku;
        edited.barcode = in.barcode;
        edited.attributesJson = EcommerceRules::attributesText(in.attributes);
        edited.salePrice = in.salePrice;
        edited.costPrice = in.costPrice;
        // The active flag is optional in the input; left unset, it keeps the loaded value and so
        // does not count as a change.
        if (in.isActive)
            edited.isActive = *in.isActive;
        const auto edit = writeRowEdit(t, loaded, edited);
        if (!edit)
            return refuse(u"ui_ecommerce.error.variant_gone"_s);
        // Saving a form without changes succeeds and queues nothing.
        if (edit->changed.isEmpty())
            return std::nullopt;
        // The payload is read from the row that writeRowEdit returned, not from `loaded`, so it
        // carries the stored values and the row's present remote id.
        const ProductVariant& now = edit->row;
        QJsonObject p;
        if (hasServerId(now.remoteId))
            p.insert(u"remoteId"_s, *now.remoteId);
        p.insert(u"_parentRemoteId"_s, now.productRemoteId.value_or(QString()));
        if (edit->changedColumn(u"sku"))
            p.insert(u"sku"_s, now.sku);
        if (edit->changedColumn(u"attributes_json"))
            p.insert(u"attributes"_s, variantAttributesJson(EcommerceRules::decodeVariantAttributes(now.attributesJson)));
        if (edit->changedColumn(u"barcode"))
            p.insert(u"barcode"_s, jsonOrNull(now.barcode));
        // Example: a sale price changed from 120 to 95 is sent as 95, one that was cleared is sent
        // as null, and one left at 120 puts no salePrice key in the payload.
        if (edit->changedColumn(u"sale_price"))
            p.insert(u"salePrice"_s, jsonOrNull(now.salePrice));
        if (edit->changedColumn(u"cost_price"))
            p.insert(u"costPrice"_s, jsonOrNull(now.costPrice));
        if (edit->changedColumn(u"is_active"))
            p.insert(u"isActive"_s, now.isActive);
        SyncHelpers::enqueueUpdate(t, u"ProductVariant"_s, loaded.id, p);
        return std::nullopt;
    });
}

// The parent's id goes along with the variant's own, as in the other variant uploads. A missing
// product id is sent as an empty text instead of being dereferenced.
MaybeRefusal ProductVariantRepository::deleteVariant(DbConnection& c, qint64 id)
{
    return deleteServerRow<ProductVariantsTable>(c, id, u"ProductVariant"_s, u"ui_ecommerce.error.variant_not_synced_delete"_s,
        [](const ProductVariant& row) {
            return QJsonObject{{u"remoteId"_s, *row.remoteId}, {u"_parentRemoteId"_s, row.productRemoteId.value_or(QString())}};
        });
}

// Queues a stock change for the server without touching the local variant row. With "add" the
// quantity is a difference and may be negative: add -3 is queued, add 0 is refused. With "set" it
// is the new level: set 0 is queued, set -3 is refused.
MaybeRefusal ProductVariantRepository::adjustStock(DbConnection& c, qint64 id, const QString& mode, double quantity)
{
    if (mode != u"add"_s && mode != u"set"_s)
        return refuse(u"ui_ecommerce.error.invalid_mode"_s);
    // This has to come before the comparisons: NaN is neither equal to 0 nor less than 0, so it
    // would pass both tests below.
    if (!std::isfinite(quantity))
        return refuse(u"ui_ecommerce.error.quantity_required"_s);
    if (mode == u"add"_s && quantity == 0)
        return refuse(u"ui_ecommerce.error.quantity_zero"_s);
    if (mode == u"set"_s && quantity < 0)
        return refuse(u"ui_ecommerce.error.stock_negative"_s);
    return c.transaction([&](DbConnection& t) -> MaybeRefusal {
        const auto row = t.selectOneOrNull(ProductVariantsTable(), u"WHERE id = ?"_s, {id});
        // Both ids are needed to address the stock on the server, and both are dereferenced in the
        // payload, so the variant's and the product's are tested first.
        if (!row || !hasServerId(row->remoteId))
            return refuse(u"ui_ecommerce.error.variant_not_synced_retry"_s);
        if (!hasServerId(row->productRemoteId))
            return refuse(u"ui_ecommerce.error.product_not_synced"_s);
        SyncHelpers::enqueueUpdate(t, u"VariantStock"_s, id,
            QJsonObject{{u"remoteId"_s, *row->remoteId}, {u"_parentRemoteId"_s, *row->productRemoteId},
                {u"quantity"_s, quantity}, {u"mode"_s, mode}});
        return std::nullopt;
    });
}

// Creates do not pass through translated(): the awaiting caller gets the new id, and a refusal
// stays an exception that still holds its key and arguments.
QCoro::Task<qint64> ProductVariantRepository::createVariant(QString productRemoteId, VariantInput input) const
{
    return m_db->run([productRemoteId, input](DbConnection& c) { return createVariant(c, productRemoteId, input); });
}

QCoro::Task<std::optional<QString>> ProductVariantRepository::updateVariant(ProductVariant loaded, VariantInput input) const
{
    return translated(m_db->run([loaded, input](DbConnection& c) { return updateVariant(c, loaded, input); }));
}

QCoro::Task<std::optional<QString>> ProductVariantRepository::deleteVariant(qint64 id) const
{
    return translated(m_db->run([id](DbConnection& c) { return deleteVariant(c, id); }));
}

QCoro::Task<std::optional<QString>> ProductVariantRepository::adjustStock(qint64 id, QString mode, double quantity) const
{
    return translated(m_db->run([id, mode, quantity](DbConnection& c) { return adjustStock(c, id, mode, quantity); }));
}

// --- coupons --------------------------------------------------------------------------

CouponRepository CouponRepository::forCurrentDatabase()
{
    return CouponRepository(databaseProvider());
}

LiveQuery<std::vector<EcommerceCoupon>>* CouponRepository::watchCoupons(QObject* parent) const
{
    return m_db->watch(EcommerceCouponsTable(), u"ORDER BY id DESC"_s, {}, parent);
}

// Validates the draft, then inserts the coupon and queues its create. Refusals are thrown as
// CouponRejected, which replaceCoupon relies on to undo its delete when this create fails within
// the same edit.
qint64 CouponRepository::createCoupon(DbConnection& c, const EcommerceRules::CouponDraft& draft)
{
    if (auto r = EcommerceRules::couponRejection(draft))
        throw CouponRejected(*r);
    // The normalised code is used for the duplicate test, the row and the upload alike. Comparing
    // the code as typed could miss a coupon already stored under its normalised form.
    const QString code = draft.normalisedCode();
    return c.transaction([&](DbConnection& t) {
        if (t.scalar(u"SELECT EXISTS(SELECT 1 FROM ecommerce_coupons WHERE code = ?)"_s, {code}).toBool())
            throw CouponRejected({u"ui_ecommerce.desktop.coupon_code_exists"_s, {}});
        EcommerceCouponsCompanion rest;
        rest.type = draft.type;
        rest.value = draft.value;
        rest.minOrder = draft.minOrder;
        rest.maxDiscount = draft.maxDiscount;
        rest.usageLimit = draft.usageLimit;
        rest.expiresAt = draft.expiresAt;
        const qint64 id = t.insert(EcommerceCouponsCompanion::insert(code, rest));
        QJsonObject p{{u"code"_s, code}, {u"type"_s, draft.type}, {u"value"_s, draft.value},
            {u"minOrder"_s, draft.minOrder}, {u"maxDiscount"_s, draft.maxDiscount},
            {u"usageLimit"_s, draft.usageLimit}};
        // The row keeps the full date and time, but the upload carries the day alone, taken by
        // BusinessDay so that it is the business's calendar day. A missing or invalid date leaves
        // the key out.
        if (draft.expiresAt && draft.expiresAt->isValid())
            p.insert(u"expiresAt"_s, BusinessDay::dayOf(*draft.expiresAt).toString(u"yyyy-MM-dd"_s));
        SyncHelpers::enqueueCreate(t, u"Coupon"_s, id, p);
        return id;
    });
}

MaybeRefusal CouponRepository::deleteCoupon(DbConnection& c, qint64 id)
{
    return deleteServerRow<EcommerceCouponsTable>(c, id, u"Coupon"_s, u"ui_ecommerce.error.coupon_not_synced_delete"_s,
        [](const auto& row) { return QJsonObject{{u"remoteId"_s, *row.remoteId}}; });
}

// Edits a coupon by deleting it and creating a new one, so the edited coupon gets a new local id
// and callers must not go on using the old one. The coupon has to be on the server already, since
// its delete is queued there.
MaybeRefusal CouponRepository::replaceCoupon(DbConnection& c, qint64 id, const EcommerceRules::CouponDraft& draft)
{
    return c.transaction([&](DbConnection& t) -> MaybeRefusal {
        const auto row = t.selectOneOrNull(EcommerceCouponsTable(), u"WHERE id = ?"_s, {id});
        if (!row || !hasServerId(row->remoteId))
            return refuse(u"ui_ecommerce.error.coupon_not_synced_edit"_s);
        if (auto r = EcommerceRules::couponRejection(draft))
            return r;
        // The coupon's own row is excluded so that it may keep its code. Editing coupon 7 without
        // changing the code passes, while taking the code of coupon 9 is refused.
        if (t.scalar(u"SELECT EXISTS(SELECT 1 FROM ecommerce_coupons WHERE code = ? AND id <> ?)"_s,
                 {draft.normalisedCode(), id})
                .toBool())
            return refuse(u"ui_ecommerce.desktop.coupon_code_exists"_s);
        // The old row has to go first: createCoupon tests the code against the whole table and
        // would find this coupon's own row if the code is unchanged. Both calls run inside this
        // transaction, so a throw from the create brings the deleted row and its queue state back.
        if (auto r = deleteCoupon(t, id))
            return r;
        createCoupon(t, draft);
        return std::nullopt;
    });
}

// Flips the active flag here and asks the server to do the same. The caller passes no wanted
// value, so a stale page cannot write an outdated flag.
MaybeRefusal CouponRepository::toggleCoupon(DbConnection& c, qint64 id)
{
    return c.transaction([&](DbConnection& t) -> MaybeRefusal {
        const auto row = t.selectOneOrNull(EcommerceCouponsTable(), u"WHERE id = ?"_s, {id});
        if (!row || !hasServerId(row->remoteId))
            return refuse(u"ui_ecommerce.error.coupon_not_synced_retry"_s);
        // The flag as the file holds it now: two quick toggles end where they started,
        // as the server does after its two toggles.
        t.execute(u"UPDATE ecommerce_coupons SET is_active = ? WHERE id = ?"_s, {!row->isActive, id});
        // The upload holds just the coupon's id and not the resulting flag: it asks for a flip, so
        // it depends on how many toggles are sent and not on a final value.
        SyncHelpers::enqueueUpdate(t, u"CouponToggle"_s, id, QJsonObject{{u"remoteId"_s, *row->remoteId}});
        return std::nullopt;
    });
}

QCoro::Task<qint64> CouponRepository::createCoupon(EcommerceRules::CouponDraft draft) const
{
    return m_db->run([draft](DbConnection& c) { return createCoupon(c, draft); });
}

QCoro::Task<std::optional<QString>> CouponRepository::replaceCoupon(qint64 id, EcommerceRules::CouponDraft draft) const
{
    return translated(m_db->run([id, draft](DbConnection& c) { return replaceCoupon(c, id, draft); }));
}

QCoro::Task<std::optional<QString>> CouponRepository::toggleCoupon(qint64 id) const
{
    return translated(m_db->run([id](DbConnection& c) { return toggleCoupon(c, id); }));
}

QCoro::Task<std::optional<QString>> CouponRepository::deleteCoupon(qint64 id) const
{
    return translated(m_db->run([id](DbConnection& c) { return deleteCoupon(c, id); }));
}

// --- reviews --------------------------------------------------------------------------

ReviewRepository ReviewRepository::forCurrentDatabase()
{
    return ReviewRepository(databaseProvider());
}

LiveQuery<ReviewBook>* ReviewRepository::watchReviews(QObject* parent) const
{
    return m_db->watchQuery<ReviewBook>(
        [](DbConnection& c) {
            // The ids with an undecided upload travel with the reviews in one value, so a page can
            // mark a waiting decision without a second query.
            ReviewBook b;
            b.reviews = c.select(ProductReviewsTable(), u"ORDER BY server_created_at DESC, id DESC"_s);
            b.pendingDecision = unsentIds(c, u"ReviewModeration"_s);
            return b;
        },
        parent);
}

// Records a decision on a review and queues it. The status is checked against the three accepted
// words before the database is touched, and moving a review back to pending is allowed like any
// other change of status.
MaybeRefusal ReviewRepository::moderate(DbConnection& c, qint64 id, const QString& status)
{
    if (status != u"pending"_s && status != u"approved"_s && status != u"rejected"_s)
        return refuse(u"ui_ecommerce.error.invalid_status"_s);
    return c.transaction([&](DbConnection& t) -> MaybeRefusal {
        const auto row = t.selectOneOrNull(ProductReviewsTable(), u"WHERE id = ?"_s, {id});
        if (!row)
            return refuse(u"ui_ecommerce.error.review_not_linked"_s);
        // Refusing the status the review already has keeps a repeated press from queueing an
        // upload that changes nothing.
        if (row->status == status)
            return refuse(u"ui_ecommerce.error.review_already_in_status"_s);
        if (!hasServerId(row->remoteId))
            return refuse(u"ui_ecommerce.error.review_not_linked"_s);
        // One decision at a time per review: after an approval that is still waiting to be sent, a
        // rejection is refused until that upload has gone.
        if (SyncHelpers::hasPendingUpload(t, {u"ReviewModeration"_s}, id))
            return refuse(u"ui_ecommerce.error.review_decision_pending"_s);
        t.execute(u"UPDATE product_reviews SET status = ? WHERE id = ?"_s, {status, id});
        SyncHelpers::enqueueUpdate(t, u"ReviewModeration"_s, id,
            QJsonObject{{u"remoteId"_s, *row->remoteId}, {u"status"_s, status}});
        return std::nullopt;
    });
}

QCoro::Task<std::optional<QString>> ReviewRepository::moderate(qint64 id, QString status) const
{
    return translated(m_db->run([id, status](DbConnection& c) { return moderate(c, id, status); }));
}

// --- the store profile ----------------------------------------------------------------

StoreRepository StoreRepository::forCurrentDatabase()
{
    return StoreRepository(databaseProvider());
}

// The app works with a single store, taken as the row with the lowest id. The value is optional
// because there may be no store row yet.
LiveQuery<std::optional<EcommerceStore>>* StoreRepository::watchStore(QObject* parent) const
{
    return m_db->watchQuery<std::optional<EcommerceStore>>(
        [](DbConnection& c) { return c.selectOneOrNull(EcommerceStoresTable(), u"ORDER BY id ASC LIMIT 1"_s); }, parent);
}

// Builds the whole store profile for upload from a stored row. Blank optional texts are left out,
// while the name, slug, colour, areas and switches are written in any case.
QJsonObject StoreRepository::storePayload(const EcommerceStore& row)
{
    QJsonObject p{{u"slug"_s, row.slug}, {u"name"_s, row.name}};
    const auto optional = [&p](const QString& key, const std::optional<QString>& v) {
        if (v && !v->isEmpty())
            p.insert(key, *v);
    };
    optional(u"description"_s, row.description);
    optional(u"phone"_s, row.phone);
    optional(u"notifyPhone"_s, row.notifyPhone);
    optional(u"email"_s, row.email);
    optional(u"address"_s, row.address);
    p.insert(u"primaryColor"_s, row.primaryColor);
    QJsonArray areas;
    // The areas are decoded from the stored text and encoded again one by one, so the upload has
    // the same form for each area as the text that saveStore writes.
    for (const auto& a : EcommerceRules::decodeDeliveryAreas(row.deliveryAreasJson))
        areas.append(EcommerceRules::deliveryAreaJson(a));
    p.insert(u"deliveryAreas"_s, areas);
    p.insert(u"codEnabled"_s, row.codEnabled);
    p.insert(u"onlinePaymentEnabled"_s, row.onlinePaymentEnabled);
    p.insert(u"isActive"_s, row.isActive);
    optional(u"metaPixelId"_s, row.metaPixelId);
    optional(u"gaTrackingId"_s, row.gaTrackingId);
    return p;
}

// Creates or updates the store profile and queues it whole. The input is checked before the
// transaction starts, and the payload is then built from the saved row so that columns outside the
// form are sent as well.
MaybeRefusal StoreRepository::saveStore(DbConnection& c, std::optional<qint64> existingId, const StoreProfileInput& in)
{
    // Trimming and lowering come before the slug is tested, so " My-Shop " is judged and stored as
    // "my-shop" and the user is not refused for capitals or stray spaces.
    const QString slug = in.slug.trimmed().toLower();
    const QString name = in.name.trimmed();
    if (name.isEmpty())
        return refuse(u"ui_ecommerce.error.store_name_required"_s);
    if (slug.isEmpty())
        return refuse(u"ui_ecommerce.error.store_slug_required"_s);
    if (!EcommerceRules::isValidSlug(slug))
        return refuse(u"ui_ecommerce.error.slug_invalid"_s);
    // A charge of 0 is accepted, for free delivery. NaN and infinity are refused because JSON has
    // no number for them, and the areas are stored as JSON text.
    for (const auto& a : in.deliveryAreas)
        if (!std::isfinite(a.charge) || a.charge < 0)
            return refuse(u"ui_ecommerce.error.delivery_charge_negative"_s);
    QJsonArray areas;
    for (const auto& a : in.deliveryAreas)
        areas.append(EcommerceRules::deliveryAreaJson(a));
    const QString areasText = QString::fromUtf8(QJsonDocument(areas).toJson(QJsonDocument::Compact));
    return c.transaction([&](DbConnection& t) -> MaybeRefusal {
        // Every column the form owns; the primary colour, logo, banner, theme and the
        // affiliate terms are not the form's and keep what the row holds.
        const QVariantList values{slug, name, orNull(in.description).value_or(QString()), orNull(in.phone).value_or(QString()),
            orNull(in.notifyPhone).value_or(QString()), orNull(in.email).value_or(QString()),
            orNull(in.address).value_or(QString()), areasText, in.codEnabled, in.onlinePaymentEnabled, in.isActive,
            orNull(in.metaPixelId).value_or(QString()), orNull(in.gaTrackingId).value_or(QString())};
        qint64 id = 0;
        // Without an id the first store row is taken, so a form opened before the store had
        // arrived updates it instead of adding a second. If an id is given but its row is gone,
        // the save inserts a new row.
        const auto existing = existingId
            ? t.selectOneOrNull(EcommerceStoresTable(), u"WHERE id = ?"_s, {*existingId})
            : t.selectOneOrNull(EcommerceStoresTable(), u"ORDER BY id ASC LIMIT 1"_s);
        if (existing) {
            id = existing->id;
            // The order of `values` has to match the placeholders of both statements. The update
            // takes the same 13 values and the id as a 14th for its WHERE; a column added to the
            // form must be put in the same place in all three lists.
            QVariantList args = values;
            args << id;
            t.execute(u"UPDATE ecommerce_stores SET slug = ?, name = ?, description = NULLIF(?, ''), phone = NULLIF(?, ''), "
                      u"notify_phone = NULLIF(?, ''), email = NULLIF(?, ''), address = NULLIF(?, ''), "
                      u"delivery_areas_json = ?, cod_enabled = ?, online_payment_enabled = ?, is_active = ?, "
                      u"meta_pixel_id = NULLIF(?, ''), ga_tracking_id = NULLIF(?, '') WHERE id = ?"_s,
                args);
        } else {
            // Blank texts are bound as empty and NULLIF stores them as NULL, here as in the
            // update, so an optional field left blank has one form in the table.
            t.execute(u"INSERT INTO ecommerce_stores (slug, name, description, phone, notify_phone, email, address, "
                      u"delivery_areas_json, cod_enabled, online_payment_enabled, is_active, meta_pixel_id, ga_tracking_id) "
                      u"VALUES (?, ?, NULLIF(?, ''), NULLIF(?, ''), NULLIF(?, ''), NULLIF(?, ''), NULLIF(?, ''), ?, ?, ?, ?, "
                      u"NULLIF(?, ''), NULLIF(?, ''))"_s,
                values);
            id = t.lastInsertRowId();
        }
        // Read back because the upload needs the full row: the primary colour, for one, is not in
        // the form's input but is part of the payload.
        const EcommerceStore row = t.selectOne(EcommerceStoresTable(), u"WHERE id = ?"_s, {id});
        // The server's store takes a whole profile on every save; a save while the last
        // one has not gone yet replaces it instead of queueing a second.
        SyncHelpers::cancelUnsentCreate(t, u"Store"_s, id);
        // Queued as a create even when the row was just updated. It has to follow the cancel
        // above, which clears an unsent create of this same store and would otherwise hit the new
        // entry.
        SyncHelpers::enqueueCreate(t, u"Store"_s, id, storePayload(row));
        return std::nullopt;
    });
}

QCoro::Task<std::optional<QString>> StoreRepository::saveStore(std::optional<qint64> existingId, StoreProfileInput input) const
{
    return translated(m_db->run([existingId, input](DbConnection& c) { return saveStore(c, existingId, input); }));
}

// --- brands ---------------------------------------------------------------------------

BrandRepository BrandRepository::forCurrentDatabase()
{
    return BrandRepository(databaseProvider());
}

LiveQuery<std::vector<StoreBrand>>* BrandRepository::watchBrands(QObject* parent) const
{
    return m_db->watch(StoreBrandsTable(), u"ORDER BY sort_order ASC, id ASC"_s, {}, parent);
}

std::map<QString, int> BrandRepository::readBrandProductCounts(DbConnection& c)
{
    // Folded as the rows are read, without a row object each: a large catalogue is read
    // again after every change of its table.
    std::map<QString, int> counts;
    QHash<QString, QString> keys; // the brand text as stored to its key, each folded once
    Statement st = c.prepare(u"SELECT brand FROM products WHERE is_active = 1 AND brand IS NOT NULL AND brand <> ''"_s);
    while (st.step()) {
        const QString brand = st.readText(0, u"brand");
        // The folded key is kept per stored spelling, so a brand carried by 500 products is folded
        // once and looked up for the rest.
        auto key = keys.find(brand);
        if (key == keys.end())
            key = keys.insert(brand, EcommerceRules::brandKey(brand));
        // Spellings that share a key add to one count: 3 products under one spelling and 2 under
        // another give 5. A text whose key comes out empty is not counted.
        if (!key->isEmpty())
            ++counts[*key];
    }
    return counts;
}

LiveQuery<std::map<QString, int>>* BrandRepository::watchBrandProductCounts(QObject* parent) const
{
    return m_db->watchQuery<std::map<QString, int>>([](DbConnection& c) { return readBrandProductCounts(c); }, parent);
}

namespace {

// Compares folded keys instead of the names themselves, so two spellings of one brand clash. The
// folding is done in C++, hence the walk through the brands instead of a WHERE clause. `exceptId`
// leaves out the brand being edited, which may keep its own name.
bool brandNameTaken(DbConnection& c, const QString& name, std::optional<qint64> exceptId)
{
    const QString key = EcommerceRules::brandKey(name);
    for (const SqlRow& r : c.query(u"SELECT id, name FROM store_brands"_s))
        if ((!exceptId || r.at(0).toLongLong() != *exceptId) && EcommerceRules::brandKey(r.at(1).toString()) == key)
            return true;
    return false;
}

// Describes the whole brand and serves both the create and the update. A brand not yet on the
// server has no remoteId key, and an empty logo is left out, which updateBrand makes up for when
// the logo was cleared.
QJsonObject brandPayload(const StoreBrand& b)
{
    QJsonObject p;
    if (hasServerId(b.remoteId))
        p.insert(u"remoteId"_s, *b.remoteId);
    p.insert(u"name"_s, b.name);
    if (b.logoUrl && !b.logoUrl->isEmpty())
        p.insert(u"logoUrl"_s, *b.logoUrl);
    p.insert(u"sortOrder"_s, b.sortOrder);
    p.insert(u"isOnline"_s, b.isOnline);
    p.insert(u"isFeatured"_s, b.isFeatured);
    return p;
}

} // namespace

// Adds a brand and queues its create, returning the local id. As with the other creates, refusals
// are thrown because the return value holds the id.
qint64 BrandRepository::createBrand(DbConnection& c, const BrandInput& in)
{
    const QString name = in.name.trimmed();
    if (name.isEmpty())
        throw BrandRejected({u"ui_ecommerce.error.brand_name_required"_s, {}});
    return c.transaction([&](DbConnection& t) {
        if (brandNameTaken(t, name, std::nullopt))
            throw BrandRejected({u"ui_ecommerce.error.brand_exists"_s, {}});
        StoreBrandsCompanion rest;
        rest.logoUrl = in.logoUrl;
        // An input that does not say gets sort order 0 and is featured; these defaults hold for
        // new brands, while an edit falls back to the loaded values.
        rest.sortOrder = in.sortOrder.value_or(0);
        rest.isOnline = in.isOnline;
        rest.isFeatured = in.isFeatured.value_or(true);
        return insertAndQueueCreate<StoreBrandsTable>(
            t, StoreBrandsCompanion::insert(name, rest), u"Brand"_s, brandPayload);
    });
}

// Saves an edit made against the loaded row. Unlike a variant's update, which sends the changed
// fields, this sends the whole brand once anything has changed.
MaybeRefusal BrandRepository::updateBrand(DbConnection& c, const StoreBrand& loaded, const BrandInput& in)
{
    const QString name = in.name.trimmed();
    if (name.isEmpty())
        return refuse(u"ui_ecommerce.error.brand_name_required"_s);
    return c.transaction([&](DbConnection& t) -> MaybeRefusal {
        // Passing the brand's own id lets an edit keep the name or change just its spelling, such
        // as its capitals, without clashing with itself.
        if (brandNameTaken(t, name, loaded.id))
            return refuse(u"ui_ecommerce.error.brand_exists"_s);
        StoreBrand edited = loaded;
        edited.name = name;
        edited.logoUrl = in.logoUrl;
        // An unset sort order or featured flag means the form left it alone, so the loaded value
        // stays. The logo has no such fallback: an unset logo clears it.
        edited.sortOrder = in.sortOrder.value_or(loaded.sortOrder);
        edited.isOnline = in.isOnline;
        edited.isFeatured = in.isFeatured.value_or(loaded.isFeatured);
        const auto edit = writeRowEdit(t, loaded, edited);
        if (!edit)
            return refuse(u"ui_ecommerce.error.brand_gone"_s);
        // Nothing is queued when the edit changed no column, which spares the server a PUT of the
        // same brand.
        if (edit->changed.isEmpty())
            return std::nullopt;
        // The brand's update is a PUT: it names the whole brand as it is now, and a logo
        // the edit cleared goes as null so the server's is cleared too.
        QJsonObject p = brandPayload(edit->row);
        // brandPayload leaves out an empty logo, so a missing key together with a changed column
        // means the logo was removed. A brand that had no logo before the edit either gets no
        // null.
        if (edit->changedColumn(u"logo_url") && !p.contains(u"logoUrl"_s))
            p.insert(u"logoUrl"_s, QJsonValue::Null);
        SyncHelpers::enqueueUpdate(t, u"Brand"_s, loaded.id, p);
        return std::nullopt;
    });
}

MaybeRefusal BrandRepository::deleteBrand(DbConnection& c, qint64 id)
{
    return deleteServerRow<StoreBrandsTable>(c, id, u"Brand"_s, u"ui_ecommerce.error.brand_not_synced_delete"_s,
        [](const auto& row) { return QJsonObject{{u"remoteId"_s, *row.remoteId}}; });
}

QCoro::Task<qint64> BrandRepository::createBrand(BrandInput input) const
{
    return m_db->run([input](DbConnection& c) { return createBrand(c, input); });
}

QCoro::Task<std::optional<QString>> BrandRepository::updateBrand(StoreBrand loaded, BrandInput input) const
{
    return translated(m_db->run([loaded, input](DbConnection& c) { return updateBrand(c, loaded, input); }));
}

QCoro::Task<std::optional<QString>> BrandRepository::deleteBrand(qint64 id) const
{
    return translated(m_db->run([id](DbConnection& c) { return deleteBrand(c, id); }));
}

// --- affiliates -----------------------------------------------------------------------

AffiliateRepository AffiliateRepository::forCurrentDatabase()
{
    return AffiliateRepository(databaseProvider());
}

// Gathers affiliates, commissions and withdrawals in one value, so a page that joins them gets the
// three lists from the same read. Affiliates are the store customers flagged as such, not a table
// of their own.
AffiliateBook AffiliateRepository::readBook(DbConnection& c)
{
    AffiliateBook b;
    b.affiliates = c.select(StoreCustomersTable(), u"WHERE is_affiliate = 1 ORDER BY server_created_at DESC, id DESC"_s);
    b.commissions = c.select(AffiliateCommissionsTable(), u"ORDER BY server_created_at DESC, id DESC"_s);
    b.withdrawals = c.select(AffiliateWithdrawalsTable(), u"ORDER BY status ASC, server_created_at DESC, id DESC"_s);
    return b;
}

LiveQuery<AffiliateBook>* AffiliateRepository::watchAffiliateBook(QObject* parent) const
{
    return m_db->watchQuery<AffiliateBook>([](DbConnection& c) { return readBook(c); }, parent);
}

// Writes the affiliate terms on the store row and queues them as an upload of their own type.
// saveStore leaves these columns alone, so the two forms do not overwrite each other.
MaybeRefusal AffiliateRepository::updateSettings(DbConnection& c, qint64 storeId, bool enabled, double rate, double minWithdrawal)
{
    // The rate is a percentage with both ends allowed: 0 and 100 pass, 100.5 is refused. The
    // finite test is needed because NaN would pass both comparisons.
    if (!std::isfinite(rate) || rate < 0 || rate > 100)
        return refuse(u"ui_ecommerce.error.commission_range"_s);
    if (!std::isfinite(minWithdrawal) || minWithdrawal < 0)
        return refuse(u"ui_ecommerce.error.min_withdrawal_negative"_s);
    return c.transaction([&](DbConnection& t) -> MaybeRefusal {
        if (!t.selectOneOrNull(EcommerceStoresTable(), u"WHERE id = ?"_s, {storeId}))
            return refuse(u"ui_ecommerce.affiliate.store_not_synced"_s);
        t.execute(u"UPDATE ecommerce_stores SET affiliate_enabled = ?, affiliate_rate = ?, affiliate_min_withdrawal = ? "
                  u"WHERE id = ?"_s,
            {enabled, rate, minWithdrawal, storeId});
        // This payload carries no remote id, so the store row needs to exist here but its remoteId
        // is not tested.
        SyncHelpers::enqueueUpdate(t, u"AffiliateSettings"_s, storeId,
            QJsonObject{{u"affiliateEnabled"_s, enabled}, {u"affiliateRate"_s, rate},
                {u"affiliateMinWithdrawal"_s, minWithdrawal}});
        return std::nullopt;
    });
}

bool AffiliateRepository::hasPendingAction(DbConnection& c, qint64 withdrawalId)
{
    return SyncHelpers::hasPendingUpload(c, {u"AffiliateWithdrawalAction"_s}, withdrawalId);
}

// Settles a withdrawal request as paid or rejected, here and on the server. The time is a
// parameter, so the function does not read the clock and gives the same row for the same
// arguments.
MaybeRefusal AffiliateRepository::processWithdrawal(
    DbConnection& c, qint64 id, const QString& decision, const QString& note, const QDateTime& now)
{
    if (decision != u"paid"_s && decision != u"rejected"_s)
        return refuse(u"ui_ecommerce.error.invalid_decision"_s);
    return c.transaction([&](DbConnection& t) -> MaybeRefusal {
        const auto row = t.selectOneOrNull(AffiliateWithdrawalsTable(), u"WHERE id = ?"_s, {id});
        // Just a pending request can be decided. The update below moves it out of pending, so a
        // second decision on the same request stops here, as does one on a row that is gone.
        if (!row || row->status != u"pending"_s)
            return refuse(u"ui_ecommerce.error.request_processed"_s);
        if (!hasServerId(row->remoteId))
            return refuse(u"ui_ecommerce.error.request_not_linked"_s);
        // Covers a request that reads as pending while a decision for it still waits in the queue;
        // a second one would send the server two answers.
        if (hasPendingAction(t, id))
            return refuse(u"ui_ecommerce.error.request_decision_pending"_s);
        const auto trimmed = orNull(note);
        // An empty QVariant binds as NULL, so a blank note is stored as none. The time is stored
        // in whole seconds since the epoch.
        t.execute(u"UPDATE affiliate_withdrawals SET status = ?, note = ?, processed_at = ? WHERE id = ?"_s,
            {decision, trimmed ? QVariant(*trimmed) : QVariant(), now.toSecsSinceEpoch(), id});
        QJsonObject p{{u"remoteId"_s, *row->remoteId}, {u"action"_s, decision}};
        insertIfSet(p, u"note"_s, trimmed);
        SyncHelpers::enqueueUpdate(t, u"AffiliateWithdrawalAction"_s, id, p);
        return std::nullopt;
    });
}

QCoro::Task<std::optional<QString>> AffiliateRepository::updateSettings(
    qint64 storeId, bool enabled, double rate, double minWithdrawal) const
{
    return translated(m_db->run(
        [=](DbConnection& c) { return updateSettings(c, storeId, enabled, rate, minWithdrawal); }));
}

QCoro::Task<std::optional<QString>> AffiliateRepository::processWithdrawal(qint64 id, QString decision, QString note) const
{
    // Taken at the call and not inside the lambda, so processed_at is the moment of the decision
    // even if the database gets to the write later.
    const QDateTime now = QDateTime::currentDateTime();
    return translated(m_db->run(
        [id, decision, note, now](DbConnection& c) { return processWithdrawal(c, id, decision, note, now); }));
}

} // namespace brovan
