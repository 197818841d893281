// The online store's administration against the stand-in and a real encrypted file: the
// server's rows arriving by the change log, every write and its outbox row, the pushes
// and what the server then holds.
#include "core/database/database_provider.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/sync/pull_test_env.h"
#include "core/sync/push/push_rules.h"
#include "features/ecommerce/data/ecommerce_repositories.h"
#include "features/ecommerce/providers/ecommerce_order_controllers.h"
#include "features/ecommerce/providers/store_catalogue_controllers.h"
#include "features/ecommerce/providers/store_settings_controller.h"
#include "features/inventory/data/product_repository.h"
#include "features/inventory/providers/product_list_controller.h"
#include "core/utils/business_day.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace ecommerce_store_test {

using namespace test;
using Rules = std::optional<QString>;

QString keyOf(const MaybeRefusal& r)
{
    return r ? r->key : QString();
}

class StoreTest : public PullTest {
protected:
    // Waits for the result, so the write is finished by the next statement. An exception thrown
    // inside f comes out of this call, which the EXPECT_THROW checks on duplicates rely on.
    template <class F>
    auto onDb(F f)
    {
        return wait(db->run(std::move(f)));
    }
    // Not synced includes rows that failed, so a change the server refused for good is still
    // listed here, not only those waiting for a push.
    std::vector<SyncQueue> unsent(const QString& type)
    {
        std::vector<SyncQueue> out;
        for (const SyncQueue& q : outbox())
            if (q.entityType == type && !q.isSynced)
                out.push_back(q);
        return out;
    }
    static QJsonObject payloadOf(const SyncQueue& q) { return QJsonDocument::fromJson(q.payload.toUtf8()).object(); }
    // Gives 0 when no row has that server id. The table name is joined into the SQL because it
    // cannot be bound; the id is bound.
    qint64 localId(const QString& table, const QString& remoteId)
    {
        return scalar(u"SELECT id FROM "_s + table + u" WHERE remote_id = ?"_s, {remoteId}).toLongLong();
    }
    // A record the server does not have gives an empty object, whose fields read as empty texts
    // and zeros. Checks that a record is gone ask standIn.record() directly for that reason.
    QJsonObject serverBody(const std::string& id)
    {
        const auto r = standIn.record(id);
        return r ? r->body : QJsonObject();
    }
    // The order number is built from the id, so "web-1" becomes "WEB-web-1". The creation time is
    // the same for each seeded order, so tests cannot tell them apart by age.
    void seedOrder(const std::string& id, const QString& status, QJsonArray items = {})
    {
        standIn.seedWrite("/ecommerce/orders", id,
            QJsonObject{{u"orderNumber"_s, u"WEB-"_s + QString::fromStdString(id)}, {u"customerName"_s, u"Nasrin"_s},
                {u"customerPhone"_s, u"01711-223344"_s}, {u"status"_s, status}, {u"totalAmount"_s, 500},
                {u"createdAt"_s, u"2026-12-01T10:00:00.000Z"_s}, {u"items"_s, items}});
    }
};

// --- the rules -------------------------------------------------------------------------

TEST(OrderRules, TransitionTableAndAllowedMoves)
{
    // An empty text is what keyOf() gives for an accepted move, so "ok" in the table means no
    // refusal.
    const QString ok;
    const QString notSettable = u"ui_ecommerce.error.status_not_settable"_s;
    const QString already = u"ui_ecommerce.error.order_already_in_status"_s;
    // These are the table's columns: entry i of each row answers requested[i]. A status added here
    // needs an entry at the same place in each row.
    const QStringList requested{
        u"pending"_s, u"confirmed"_s, u"processing"_s, u"shipped"_s, u"delivered"_s, u"cancelled"_s, u"lost"_s};
    // Pending to pending answers "not settable" and not "already in status", so the check on
    // settable targets comes first. "on_hold" is a current status that cannot be requested, yet an
    // order in it can still move to all five settable ones.
    const std::vector<std::pair<QString, QStringList>> table{
        {u"pending"_s, {notSettable, ok, ok, ok, ok, ok, notSettable}},
        {u"confirmed"_s, {notSettable, already, ok, ok, ok, ok, notSettable}},
        {u"processing"_s, {notSettable, ok, already, ok, ok, ok, notSettable}},
        {u"shipped"_s, {notSettable, ok, ok, already, ok, ok, notSettable}},
        {u"on_hold"_s, {notSettable, ok, ok, ok, ok, ok, notSettable}},
    };
    for (const auto& [current, row] : table) {
        // The expected list is gathered from the same row as the refusals, so the choices offered
        // and the moves accepted cannot drift apart. For shipped it becomes confirmed, processing,
        // delivered, cancelled.
        QStringList allowed;
        for (int i = 0; i < requested.size(); ++i) {
            EXPECT_EQ(keyOf(EcommerceRules::orderStatusRejection(current, requested[i])), row[i])
                << current.toStdString() << " -> " << requested[i].toStdString();
            if (row[i].isEmpty())
                allowed << requested[i];
        }
        EXPECT_EQ(EcommerceRules::allowedNextStatuses(current), allowed) << current.toStdString();
    }
    // In a locked order the lock is reported whatever is asked for, even for "lost" or for the
    // status it already has, so this check precedes the others. The key is built from the status,
    // as in "delivered_order_locked".
    for (const QString& locked : {u"delivered"_s, u"cancelled"_s}) {
        EXPECT_TRUE(EcommerceRules::allowedNextStatuses(locked).isEmpty());
        for (const QString& next : requested)
            EXPECT_EQ(keyOf(EcommerceRules::orderStatusRejection(locked, next)),
                u"ui_ecommerce.error."_s + locked + u"_order_locked"_s);
    }
}

TEST(OrderRules, FilterAndSummary)
{
    // Ids run from 1 to 4 and numbers from WEB-2601 to WEB-2604. Only the first order has a Latin
    // name, and the phones share all but their last digit.
    std::vector<EcommerceOrder> orders(4);
    const char* const statuses[] = {"pending", "delivered", "cancelled", "on_hold"};
    const double totals[] = {100, 200, 50, 25};
    for (int i = 0; i < 4; ++i) {
        orders[i].id = i + 1;
        orders[i].orderNumber = u"WEB-%1"_s.arg(2601 + i);
        orders[i].customerName = i == 0 ? u"Nasrin Akter"_s : u"নাসরিন"_s;
        orders[i].customerPhone = u"0171100%1"_s.arg(i);
        orders[i].status = QString::fromLatin1(statuses[i]);
        orders[i].totalAmount = totals[i];
    }
    // A query of blanks counts as no query and keeps the whole list.
    EXPECT_EQ(EcommerceRules::filterOrders(orders, u"   "_s).size(), 4u);
    // The query is trimmed and compared without regard to case: "  web-2603 " finds WEB-2603,
    // which has id 3.
    const auto byNumber = EcommerceRules::filterOrders(orders, u"  web-2603 "_s);
    ASSERT_EQ(byNumber.size(), 1u);
    EXPECT_EQ(byNumber[0].id, 3);
    EXPECT_EQ(EcommerceRules::filterOrders(orders, u"NASRIN"_s).size(), 1u);
    EXPECT_EQ(EcommerceRules::filterOrders(orders, u"নাসরিন"_s).size(), 3u);
    // The digits sit inside the phone and not at its start, so the search matches anywhere in the
    // text.
    EXPECT_EQ(EcommerceRules::filterOrders(orders, u"17110"_s).size(), 4u);
    // The status chip narrows before the search: the list's count (and so its "none
    // filtered" text) follows both, not only the typed text.
    struct Chip {
        const char* status;
        const char* query;
        std::vector<qint64> ids;
    };
    // "171100" is in all four phones, so in the third case the chip alone narrows the list to
    // order 3. "Nasrin Akter" is the pending order's customer, so together with the cancelled chip
    // it finds nothing.
    for (const Chip& c : {Chip{"", "", {1, 2, 3, 4}}, Chip{"cancelled", "", {3}}, Chip{"cancelled", "171100", {3}},
             Chip{"cancelled", "Nasrin Akter", {}}, Chip{"pending", "web-2601", {1}}, Chip{"shipped", "", {}},
             Chip{"on_hold", "", {4}}}) {
        std::vector<qint64> got;
        for (const EcommerceOrder& o :
            EcommerceRules::filterOrders(orders, QString::fromLatin1(c.status), QString::fromUtf8(c.query)))
            got.push_back(o.id);
        EXPECT_EQ(got, c.ids) << c.status << " / " << c.query;
    }
    // The count of 4 includes the cancelled order, but the sales total does not: 100 + 200 + 25 =
    // 325. Pending and on_hold are the two open ones, and only pending is new.
    const auto s = EcommerceRules::summarise(orders);
    EXPECT_EQ(s.orderCount, 4);
    EXPECT_EQ(s.newCount, 1);
    EXPECT_EQ(s.openCount, 2); // a status outside the vocabulary is open
    EXPECT_DOUBLE_EQ(s.salesTotal, 325);
}

TEST(CouponRules, DraftRulesAndDiscounts)
{
    const auto draft = [](QString code, QString type, double value) {
        EcommerceRules::CouponDraft d;
        d.code = code;
        d.type = type;
        d.value = value;
        return d;
    };
    // Code, type and value are all wrong here and the code is reported, so the checks run in that
    // order. The next two lines repair one field at a time to reach the following key.
    EXPECT_EQ(keyOf(EcommerceRules::couponRejection(draft(u"   "_s, u"bogus"_s, 0))), u"ui_ecommerce.error.coupon_code_required"_s);
    EXPECT_EQ(keyOf(EcommerceRules::couponRejection(draft(u"A"_s, u"bogus"_s, 5))), u"ui_ecommerce.error.invalid_coupon_type"_s);
    EXPECT_EQ(keyOf(EcommerceRules::couponRejection(draft(u"A"_s, u"fixed"_s, 0))), u"ui_ecommerce.error.discount_positive"_s);
    // NaN is false in each ordered comparison, so a plain test for "value <= 0" would let it pass.
    // The rule has to answer it like a 0.
    EXPECT_EQ(keyOf(EcommerceRules::couponRejection(draft(u"A"_s, u"fixed"_s, std::nan("")))),
        u"ui_ecommerce.error.discount_positive"_s);
    // The upper limit is for percentages only: 100 itself passes, 100.5 does not, and a fixed
    // discount of 5000 is accepted.
    EXPECT_EQ(keyOf(EcommerceRules::couponRejection(draft(u"A"_s, u"percent"_s, 100.5))), u"ui_ecommerce.error.percent_max"_s);
    EXPECT_FALSE(EcommerceRules::couponRejection(draft(u"A"_s, u"percent"_s, 100)));
    EXPECT_FALSE(EcommerceRules::couponRejection(draft(u"A"_s, u"fixed"_s, 5000)));
    // The draft is valid apart from the limit, so the key can only come from the negative number.
    auto negative = draft(u"A"_s, u"fixed"_s, 5);
    negative.usageLimit = -1;
    EXPECT_EQ(keyOf(EcommerceRules::couponRejection(negative)), u"ui_ecommerce.error.usage_limit_negative"_s);
    EXPECT_EQ(draft(u"  eid2026 "_s, {}, 0).normalisedCode(), u"EID2026"_s);

    // A cap of 0 means no cap, and amount is the order's sum that the discount is taken from.
    struct Case {
        const char* type;
        double value, cap, amount, expected;
    };
    // Ten percent of 1000 is 100, or 50 under a cap of 50. A fixed 1500 stops at the order's 1000,
    // 12.345 percent gives 123.45, 33.335 is rounded to 33.34, and a negative value gives 0
    // instead of raising the price.
    for (const Case& c : {Case{"percent", 10, 0, 1000, 100}, Case{"percent", 10, 50, 1000, 50},
             Case{"fixed", 1500, 0, 1000, 1000}, Case{"percent", 12.345, 0, 1000, 123.45}, Case{"fixed", 20, 0, 1000, 20},
             Case{"fixed", 33.335, 0, 1000, 33.34}, Case{"fixed", -5, 0, 1000, 0}})
        EXPECT_DOUBLE_EQ(EcommerceRules::couponDiscount(QString::fromLatin1(c.type), c.value, c.cap, c.amount), c.expected)
            << c.type << " " << c.value << " on " << c.amount;
}

// Run under Asia/Dhaka by CTest, and once more under another zone (features_ecommerce_other_zone).
TEST(CouponUsability, ThroughTheLastSecondOfTheExpiryDay)
{
    // The expiry day is the company's: usable to the last second of that day in its zone.
    const QDate today = BusinessDay::today();
    // The expiry is stored as the midnight that begins its day. Comparing that moment directly
    // with the time now would end the coupon a day early.
    const QDateTime expiresToday(today, QTime(0, 0));
    // The two moments lie on either side of the day's end, and that end is taken in the company's
    // zone, so the result must not depend on the zone the test runs in.
    const QDateTime lateTonight = BusinessDay::endOf(today).addSecs(-2);
    const QDateTime tomorrow = BusinessDay::endOf(today).addSecs(1);
    struct Case {
        std::optional<QDateTime> expires;
        bool active;
        // A limit of 0 means unlimited use, which the case with 1000 uses below relies on.
        qint64 limit, used;
        QDateTime now;
        double amount, minOrder;
        const char* expected; // empty: usable
    };
    // The boundaries come in pairs: 5 of 5 uses is reached and 4 of 5 is not; an order of 499
    // misses a minimum of 500 and one of 500 meets it. The first case is both inactive and
    // expired, which fixes the order of those two checks.
    const std::vector<Case> cases{
        {expiresToday, false, 0, 0, tomorrow, 0, 0, "invalid_coupon_code"}, // inactive comes first
        {expiresToday, true, 0, 0, lateTonight, 0, 0, ""},
        {expiresToday, true, 0, 0, tomorrow, 0, 0, "coupon_expired"},
        {std::nullopt, true, 5, 5, tomorrow, 0, 0, "coupon_limit_reached"},
        {std::nullopt, true, 5, 4, tomorrow, 0, 0, ""},
        {std::nullopt, true, 0, 1000, tomorrow, 0, 0, ""},
        {std::nullopt, true, 0, 0, tomorrow, 499, 500, "min_order"},
        {std::nullopt, true, 0, 0, tomorrow, 500, 500, ""},
    };
    for (const Case& c : cases) {
        const auto r = EcommerceRules::couponUsabilityRejection(c.expires, c.active, c.limit, c.used, c.now, c.amount, c.minOrder);
        // The first character decides: an empty expectation stays empty, which is how keyOf()
        // shows a usable coupon.
        const QString expected = *c.expected ? u"ui_ecommerce.error."_s + QString::fromLatin1(c.expected) : QString();
        EXPECT_EQ(keyOf(r), expected) << c.now.toString(Qt::ISODate).toStdString() << " " << c.expected;
    }
}

TEST(StoreRules, SlugsAreasAttributesBrandsCommissionsAndFilters)
{
    // Digits alone are enough, and hyphens are allowed singly between other characters.
    for (const char* good : {"rahim-store", "shop2026", "123", "a-b-c"})
        EXPECT_TRUE(EcommerceRules::isValidSlug(QString::fromLatin1(good))) << good;
    // A capital letter is refused here, so text has to be lower-cased before this check, as saving
    // a store does.
    for (const QString& bad : {u"-shop"_s, u"shop-"_s, u"a--b"_s, u"a_b"_s, u"a b"_s, u"দোকান"_s, u"Shop"_s, u""_s})
        EXPECT_FALSE(EcommerceRules::isValidSlug(bad)) << bad.toStdString();

    // An empty text, an object where a list is expected and broken JSON all give an empty list, so
    // a damaged column does not stop the caller.
    EXPECT_TRUE(EcommerceRules::decodeDeliveryAreas(u""_s).isEmpty());
    EXPECT_TRUE(EcommerceRules::decodeDeliveryAreas(u"{\"name\":\"x\"}"_s).isEmpty());
    EXPECT_TRUE(EcommerceRules::decodeDeliveryAreas(u"[{"_s).isEmpty());
    // Of four entries three remain: the bare 3 is no object and is skipped. A missing charge and
    // the unreadable "abc" become 0, the text "120" is read as a number, and an area without a
    // name is kept with an empty one.
    const auto areas = EcommerceRules::decodeDeliveryAreas(u"[3, {\"name\":\"Dhaka\"}, {\"charge\":\"abc\"}, {\"name\":\"Ctg\",\"charge\":\"120\"}]"_s);
    ASSERT_EQ(areas.size(), 3);
    EXPECT_EQ(areas[0], (EcommerceRules::DeliveryArea{u"Dhaka"_s, 0}));
    EXPECT_EQ(areas[1], (EcommerceRules::DeliveryArea{QString(), 0}));
    EXPECT_EQ(areas[2], (EcommerceRules::DeliveryArea{u"Ctg"_s, 120}));

    // The label keeps the order of the stored text, Size before Colour. QJsonObject sorts its
    // keys, so decoding through it would put Colour first and fail here.
    const auto attrs = EcommerceRules::decodeVariantAttributes(u"{\"Size\":\"M\",\"Colour\":\"Red\"}"_s);
    EXPECT_EQ(EcommerceRules::variantLabel(attrs), u"Size: M · Colour: Red"_s);
    // Values that are not texts are still shown: the number 2 as "2" and null as nothing after the
    // colon.
    EXPECT_EQ(EcommerceRules::variantLabel(EcommerceRules::decodeVariantAttributes(u"{\"Weight\":2,\"Note\":null}"_s)),
        u"Weight: 2 · Note: "_s);
    for (const QString& empty : {u""_s, u"[]"_s, u"not json"_s})
        EXPECT_TRUE(EcommerceRules::decodeVariantAttributes(empty).isEmpty());
    // Zeta stands before Alpha on purpose: writing and reading back must keep the entered order,
    // and digits of another script as well.
    EXPECT_EQ(EcommerceRules::decodeVariantAttributes(EcommerceRules::attributesText({{u"Zeta"_s, u"1"_s}, {u"Alpha"_s, u"২"_s}})),
        (EcommerceRules::Attributes{{u"Zeta"_s, u"1"_s}, {u"Alpha"_s, u"২"_s}}));

    // Brand keys fold beyond ASCII (SQLite's lower() would not).
    const auto counts = EcommerceRules::brandProductCounts(
        {{u" PRAN "_s, true}, {u"pran"_s, true}, {u"  "_s, true}, {u"Fresh"_s, false}, {u"ÇAPA"_s, true}});
    // " PRAN " and "pran" are trimmed and folded into one key with 2 products. The blank brand has
    // no key, and Fresh is left out because its product is inactive.
    EXPECT_EQ(counts, (std::map<QString, int>{{u"pran"_s, 2}, {u"çapa"_s, 1}}));
    // The listed brand is spelled "Pran" while the counts use folded keys, so the comparison has
    // to fold the name first. The result gives the folded key, not the spelling on the product.
    StoreBrand pran;
    pran.name = u"Pran"_s;
    EXPECT_EQ(EcommerceRules::unlistedBrandNames({pran}, counts), QStringList{u"çapa"_s});

    const auto commission = [](const char* who, double amount, const char* status) {
        AffiliateCommission c;
        // An empty name leaves the affiliate unset instead of storing an empty text, which makes a
        // commission that belongs to nobody.
        if (*who)
            c.affiliateRemoteId = QString::fromLatin1(who);
        c.commissionAmount = amount;
        c.status = QString::fromLatin1(status);
        return c;
    };
    const auto folded = EcommerceRules::foldCommissions({commission("A", 100, "earned"), commission("A", 50, "pending"),
        commission("A", 30, "cancelled"), commission("B", 20, "earned"), commission("", 5, "pending"),
        commission("C", 9, "cancelled")});
    // The three numbers are earned, pending and count. A has 100 and 50 from two commissions, as
    // the cancelled 30 counts in none of them. C has only a cancelled one and the fifth entry has
    // no affiliate, so neither gets an entry.
    EXPECT_EQ(folded, (std::map<QString, EcommerceRules::AffiliateTotals>{{u"A"_s, {100, 50, 2}}, {u"B"_s, {20, 0, 1}}}));
    EXPECT_TRUE(EcommerceRules::foldCommissions({}).empty());

    struct Filter {
        const char* text;
        const char* kind;
        const char* kept;
    };
    // The longest acceptable beginning is kept, not all acceptable characters: "1.2.3" gives
    // "1.2", and "a12" gives nothing because its first character already fails. A minus passes
    // only as "signed", and Bengali digits count as digits.
    for (const Filter& f : {Filter{"12a", "decimal", "12"}, Filter{"1.2.3", "decimal", "1.2"}, Filter{"a12", "decimal", ""},
             Filter{"-3.5x", "signed", "-3.5"}, Filter{"-3", "decimal", ""}, Filter{"12.5", "digits", "12"},
             Filter{"my-shop_2", "slug", "my-shop"}, Filter{"৫০০", "decimal", "৫০০"}})
        EXPECT_EQ(EcommerceRules::leadingMatch(QString::fromUtf8(f.text), QString::fromLatin1(f.kind)), QString::fromUtf8(f.kept))
            << f.text << " " << f.kind;
}

// --- orders ----------------------------------------------------------------------------

TEST_F(StoreTest, ServerOwnedRowsArriveByTheChangeLog)
{
    // The second item lacks a line total and a variant label and must still arrive as a row of its
    // own.
    seedOrder("web-1", u"pending"_s,
        QJsonArray{QJsonObject{{u"id"_s, u"eol-1"_s}, {u"productName"_s, u"Tea"_s}, {u"unitPrice"_s, 250}, {u"quantity"_s, 2},
                       {u"lineTotal"_s, 500}, {u"variantLabel"_s, u"Size: M"_s}},
            QJsonObject{{u"id"_s, u"eol-2"_s}, {u"productName"_s, u"Sugar"_s}, {u"unitPrice"_s, 0}, {u"quantity"_s, 1}}});
    // No status is given for the review, nor a status or method for the withdrawal below, so the
    // values checked later are the ones filled in on the device.
    standIn.seedWrite("/ecommerce/marketing/reviews", "rev-1",
        QJsonObject{{u"customerName"_s, u"Farhan"_s}, {u"rating"_s, 4}, {u"productId"_s, u"prd-1"_s}});
    standIn.seedWrite("/ecommerce/customers", "scu-1",
        QJsonObject{{u"name"_s, u"Tanvir"_s}, {u"phone"_s, u"017"_s}, {u"isAffiliate"_s, true}});
    standIn.seedWrite("/ecommerce/affiliate/commissions", "com-1",
        QJsonObject{{u"affiliateCustomerId"_s, u"scu-1"_s}, {u"commissionAmount"_s, 21}, {u"status"_s, u"earned"_s}});
    standIn.seedWrite("/ecommerce/affiliate/withdrawals", "wd-1",
        QJsonObject{{u"affiliateCustomerId"_s, u"scu-1"_s}, {u"amount"_s, 500}});
    // A pull without a message is one that met no error. It is asserted because the checks after
    // it read rows that only the pull can bring.
    ASSERT_EQ(pull().message, std::nullopt);

    const OrderBook book = onDb([](DbConnection& c) { return EcommerceOrderRepository::readOrders(c); });
    ASSERT_EQ(book.orders.size(), 1u);
    EXPECT_EQ(book.orders[0].status, u"pending"_s);
    // The seeded order names no payment method, so this value too is filled in locally.
    EXPECT_EQ(book.orders[0].paymentMethod, u"cod"_s);
    // Items hang on the order's local id, not on its server id.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM ecommerce_order_items WHERE order_id = ?"_s, {book.orders[0].id}), 2);
    EXPECT_EQ(scalar(u"SELECT status FROM product_reviews WHERE remote_id = 'rev-1'"_s).toString(), u"pending"_s);
    const AffiliateBook aff = onDb([](DbConnection& c) { return AffiliateRepository::readBook(c); });
    // The customer counts as an affiliate through the isAffiliate flag in its seeded body.
    ASSERT_EQ(aff.affiliates.size(), 1u);
    ASSERT_EQ(aff.commissions.size(), 1u);
    EXPECT_DOUBLE_EQ(aff.commissions[0].commissionAmount, 21);
    ASSERT_EQ(aff.withdrawals.size(), 1u);
    EXPECT_EQ(aff.withdrawals[0].status, u"pending"_s);
    EXPECT_EQ(aff.withdrawals[0].method, u"bkash"_s);
}

// The orders' screen folds its search texts once per list: a search typed before the
// list arrives, kept while a new list replaces it, and cleared, each shows the orders of
// the list held at that moment.
TEST_F(StoreTest, TheOrderSearchFollowsEachNewList)
{
    // Through the database the screen watches, so that its list follows the write.
    const auto insertOrder = [](const QString& number, const QString& name) {
        wait(databaseProvider().run([number, name](DbConnection& c) {
            // Number and name are captured by value and bound as parameters, and the server id is
            // made from the number, "r-WEB-1" for the first order, so each insert has its own.
            c.execute(u"INSERT INTO ecommerce_orders (remote_id, order_number, customer_name, customer_phone, total_amount, "
                      u"status) VALUES (?, ?, ?, '01711', 100, 'pending')"_s,
                {u"r-"_s + number, number, name});
            return 0;
        }));
    };
    insertOrder(u"WEB-1"_s, u"নাসরিন আক্তার"_s);
    insertOrder(u"WEB-2"_s, u"Farhan Kabir"_s);
    OnlineOrdersController ctl;
    // Set before the first list has arrived, so the query must be applied when it does: one of the
    // two orders matches.
    ctl.setQuery(u"FARHAN"_s);
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    ASSERT_EQ(ctl.count(), 1);
    EXPECT_EQ(ctl.row(0).value(u"orderNumber"_s).toString(), u"WEB-2"_s);
    insertOrder(u"WEB-3"_s, u"farhan hossain"_s);
    // Waits on the total and not on count(), because count() also depends on the search and could
    // not show by itself that the new list is in.
    ASSERT_TRUE(spinUntil([&] { return ctl.totalCount() == 3; }));
    ASSERT_EQ(ctl.count(), 2); // newest first
    EXPECT_EQ(ctl.row(0).value(u"orderNumber"_s).toString(), u"WEB-3"_s);
    ctl.setQuery(u"নাসরিন"_s);
    ASSERT_EQ(ctl.count(), 1);
    EXPECT_EQ(ctl.row(0).value(u"orderNumber"_s).toString(), u"WEB-1"_s);
    ctl.setQuery(QString());
    EXPECT_EQ(ctl.count(), 3);
    // The search is empty by now, so the status alone empties the list.
    ctl.setStatusFilter(u"shipped"_s);
    EXPECT_EQ(ctl.count(), 0);
}

TEST_F(StoreTest, StatusChangeIsPushedAndNotUndoneByAPullMeanwhile)
{
    seedOrder("web-1", u"pending"_s);
    ASSERT_EQ(pull().message, std::nullopt);
    const qint64 id = localId(u"ecommerce_orders"_s, u"web-1"_s);

    // Pending is where an order starts and cannot be set by hand. The empty outbox below shows
    // that a refused call queues nothing.
    EXPECT_EQ(keyOf(onDb([id](DbConnection& c) { return EcommerceOrderRepository::setStatus(c, id, u"pending"_s); })),
        u"ui_ecommerce.error.status_not_settable"_s);
    EXPECT_TRUE(outbox().empty());
    // A false result here means there was no refusal, so the status was written.
    EXPECT_FALSE(onDb([id](DbConnection& c) { return EcommerceOrderRepository::setStatus(c, id, u"confirmed"_s); }));
    // The rule reads the row in the file: a second request of the same status is refused.
    EXPECT_EQ(keyOf(onDb([id](DbConnection& c) { return EcommerceOrderRepository::setStatus(c, id, u"confirmed"_s); })),
        u"ui_ecommerce.error.order_already_in_status"_s);
    ASSERT_EQ(unsent(u"EcommerceOrderStatus"_s).size(), 1u);
    // The status row carries the order's server id in its payload; the order itself is not sent.
    EXPECT_EQ(payloadOf(unsent(u"EcommerceOrderStatus"_s)[0]),
        (QJsonObject{{u"remoteId"_s, u"web-1"_s}, {u"status"_s, u"confirmed"_s}}));
    const OrderBook before = onDb([](DbConnection& c) { return EcommerceOrderRepository::readOrders(c); });
    // The list of orders marks those with an unsent status, which is how a screen can tell a
    // waiting change from one the server has.
    EXPECT_TRUE(before.pendingStatus.contains(id));

    ASSERT_EQ(pull().message, std::nullopt); // the server's copy still says pending: it waits
    EXPECT_EQ(scalar(u"SELECT status FROM ecommerce_orders WHERE id = ?"_s, {id}).toString(), u"confirmed"_s);
    // Once the status has been sent, the pull that follows may write the server's row again
    // without changing it, as both sides now say confirmed.
    push();
    EXPECT_EQ(serverBody("web-1").value(u"status"_s).toString(), u"confirmed"_s);
    EXPECT_TRUE(unsent(u"EcommerceOrderStatus"_s).empty());
    ASSERT_EQ(pull().message, std::nullopt);
    EXPECT_EQ(scalar(u"SELECT status FROM ecommerce_orders WHERE id = ?"_s, {id}).toString(), u"confirmed"_s);
}

// The server refuses a cancellation for good and keeps the order pending: the device
// takes the server's row back at once (cancelled is terminal here, so nothing else would
// ever undo it), shows why on the order, and the admin can set a status again; later
// server changes of the order are not held back by the refused row.
TEST_F(StoreTest, StatusChangeRefusedForGoodTakesTheServersRowBackAndShowsWhy)
{
    seedOrder("web-1", u"pending"_s);
    ASSERT_EQ(pull().message, std::nullopt);
    const qint64 id = localId(u"ecommerce_orders"_s, u"web-1"_s);
    ASSERT_FALSE(onDb([id](DbConnection& c) { return EcommerceOrderRepository::setStatus(c, id, u"cancelled"_s); }));
    // The injected 422 answers the status request for this order only, and its message is the text
    // looked for on the order below.
    standIn.inject({"PATCH", "/ecommerce/orders/web-1/status", 422,
        QJsonObject{{u"message"_s, u"a paid order cannot be cancelled"_s}}, 0, false, 1});
    push();

    EXPECT_EQ(serverBody("web-1").value(u"status"_s).toString(), u"pending"_s);
    EXPECT_EQ(scalar(u"SELECT status FROM ecommerce_orders WHERE id = ?"_s, {id}).toString(), u"pending"_s);
    const OrderBook book = onDb([](DbConnection& c) { return EcommerceOrderRepository::readOrders(c); });
    // The order moves from the waiting set to the refused one, so a screen does not show a change
    // as still on its way when it will not be sent again.
    EXPECT_FALSE(book.pendingStatus.contains(id));
    ASSERT_TRUE(book.refusedStatus.contains(id));
    EXPECT_TRUE(book.refusedStatus.value(id).contains(u"a paid order cannot be cancelled"_s));

    // Nothing is locked: the server's next change comes home, and a new status goes.
    standIn.seedWrite("/ecommerce/orders", "web-1", QJsonObject{{u"orderNumber"_s, u"WEB-web-1"_s},
        {u"customerName"_s, u"Nasrin"_s}, {u"status"_s, u"processing"_s}, {u"totalAmount"_s, 500}});
    ASSERT_EQ(pull().message, std::nullopt);
    EXPECT_EQ(scalar(u"SELECT status FROM ecommerce_orders WHERE id = ?"_s, {id}).toString(), u"processing"_s);
    EXPECT_FALSE(onDb([id](DbConnection& c) { return EcommerceOrderRepository::setStatus(c, id, u"shipped"_s); }));
    push();
    EXPECT_EQ(serverBody("web-1").value(u"status"_s).toString(), u"shipped"_s);
    const OrderBook after = onDb([](DbConnection& c) { return EcommerceOrderRepository::readOrders(c); });
    // A later status that the server accepts clears the old refusal from the order, and the outbox
    // keeps no unsent row of it.
    EXPECT_FALSE(after.refusedStatus.contains(id));
    EXPECT_TRUE(unsent(u"EcommerceOrderStatus"_s).empty());
}

TEST_F(StoreTest, DispatchIsRefusedWhileOneIsUnsentAndTakenAfterItSynced)
{
    seedOrder("web-1", u"processing"_s);
    seedOrder("web-2", u"cancelled"_s);
    ASSERT_EQ(pull().message, std::nullopt);
    const qint64 id = localId(u"ecommerce_orders"_s, u"web-1"_s);
    const qint64 cancelled = localId(u"ecommerce_orders"_s, u"web-2"_s);
    // Returns the refusal's key, or an empty text when the dispatch was queued.
    const auto dispatch = [this](qint64 order) {
        return keyOf(onDb([order](DbConnection& c) { return EcommerceOrderRepository::dispatchToDelivery(c, order); }));
    };
    EXPECT_EQ(dispatch(cancelled), u"ui_ecommerce.error.cancelled_no_dispatch"_s);
    EXPECT_EQ(dispatch(id), QString());
    // The first dispatch is still unsent, and the server counts each one it receives, so a second
    // row would send the order out twice.
    EXPECT_EQ(dispatch(id), u"ui_ecommerce.error.dispatch_pending"_s);
    EXPECT_EQ(unsent(u"OrderDispatch"_s).size(), 1u);
    // Queueing a dispatch leaves the local status as it was.
    EXPECT_EQ(scalar(u"SELECT status FROM ecommerce_orders WHERE id = ?"_s, {id}).toString(), u"processing"_s);
    push();
    EXPECT_EQ(serverBody("web-1").value(u"dispatchCount"_s).toInt(), 1);
    // The block lasts only while a dispatch is unsent. After the push another one is accepted, and
    // the server's count goes to 2.
    EXPECT_EQ(dispatch(id), QString());
    push();
    EXPECT_EQ(serverBody("web-1").value(u"dispatchCount"_s).toInt(), 2);

    // An order this device knows without a server id refuses both, after the rules.
    const qint64 local = exec(u"INSERT INTO ecommerce_orders (order_number, status) VALUES ('X', 'delivered')"_s);
    // The order is both delivered and unknown to the server, and the lock is what gets reported,
    // so the status rules run before the check for a server id.
    EXPECT_EQ(keyOf(onDb([local](DbConnection& c) { return EcommerceOrderRepository::setStatus(c, local, u"shipped"_s); })),
        u"ui_ecommerce.error.delivered_order_locked"_s);
    // Put back by SQL because setStatus() would refuse to leave delivered. With the rules
    // satisfied, the missing server id is the one reason left.
    exec(u"UPDATE ecommerce_orders SET status = 'pending' WHERE id = ?"_s, {local});
    EXPECT_EQ(keyOf(onDb([local](DbConnection& c) { return EcommerceOrderRepository::setStatus(c, local, u"shipped"_s); })),
        u"ui_ecommerce.error.order_not_linked"_s);
    EXPECT_EQ(dispatch(local), u"ui_ecommerce.error.order_not_linked"_s);
}

// The screen's chosen order and the dispatch question opened for it hold the order's
// local id. When the rows it was read from go (a reset that empties the file, another
// company's file), the same id names another order there, or none: neither action then
// touches it. The row kept here under the same id stands for that other order.
TEST_F(StoreTest, ADatabaseChangeLetsTheChosenOrderGo)
{
    seedOrder("web-1", u"processing"_s);
    ASSERT_EQ(pull().message, std::nullopt);
    const qint64 id = localId(u"ecommerce_orders"_s, u"web-1"_s);
    OnlineOrdersController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    // Both helpers read the database on each call, so they show what the controller wrote and not
    // what it holds in memory.
    const auto dispatches = [this] { return unsent(u"OrderDispatch"_s).size(); };
    const auto status = [this, id] { return scalar(u"SELECT status FROM ecommerce_orders WHERE id = ?"_s, {id}).toString(); };

    ctl.select(id);
    ASSERT_EQ(ctl.selected().value(u"id"_s).toLongLong(), id);
    // The file stays the same; advancing the epoch alone tells the controller that its ids are out
    // of date. The selection is checked with no waiting in between, so it has to be dropped at
    // once.
    DbEpoch::advance();
    EXPECT_EQ(ctl.selectedId(), 0);
    EXPECT_TRUE(ctl.selected().isEmpty());
    ctl.dispatch(id); // the question was opened for the order before the change
    ctl.setStatus(id, u"shipped"_s);
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time
    // to let a wrong write show itself.
    spinFor(200);
    EXPECT_EQ(dispatches(), 0u);
    EXPECT_EQ(status(), u"processing"_s);

    // Chosen again in the file there is now, it is acted on as before.
    ctl.select(id);
    ctl.dispatch(id);
    // Waits until the form is idle as well, so the controller is not destroyed in the middle of
    // its own write.
    EXPECT_TRUE(spinUntil([&] { return dispatches() == 1u && !ctl.busy(); }));
}

// --- coupons ---------------------------------------------------------------------------

TEST_F(StoreTest, CouponEditIsQueuedAsDeleteThenCreateAndTwoTogglesEndWhereTheyBegan)
{
    // A use count of 7 is seeded so that the replacement's count of 0 further down is seen to
    // start afresh.
    standIn.seedWrite("/ecommerce/marketing/coupons", "cpn-1",
        QJsonObject{{u"code"_s, u"EID2026"_s}, {u"type"_s, u"percent"_s}, {u"value"_s, 10}, {u"usedCount"_s, 7}, {u"isActive"_s, true}});
    ASSERT_EQ(pull().message, std::nullopt);
    const qint64 id = localId(u"ecommerce_coupons"_s, u"cpn-1"_s);

    // Toggled off and on again from the same stale copy: each toggle reads the row.
    EXPECT_FALSE(onDb([id](DbConnection& c) { return CouponRepository::toggleCoupon(c, id); }));
    EXPECT_FALSE(onDb([id](DbConnection& c) { return CouponRepository::toggleCoupon(c, id); }));
    // The two toggles stay separate rows. Each one flips the server's state, so folding them into
    // one would leave the coupon off there.
    EXPECT_EQ(unsent(u"CouponToggle"_s).size(), 2u);
    EXPECT_TRUE(scalar(u"SELECT is_active FROM ecommerce_coupons WHERE id = ?"_s, {id}).toBool());
    push();
    EXPECT_TRUE(serverBody("cpn-1").value(u"isActive"_s).toBool());
    ASSERT_EQ(pull().message, std::nullopt);
    EXPECT_TRUE(scalar(u"SELECT is_active FROM ecommerce_coupons WHERE id = ?"_s, {id}).toBool());

    // Code, type and value all change, and the code is typed with blanks and in lower case to
    // check that it is normalised on this path too.
    EcommerceRules::CouponDraft draft;
    draft.code = u" eid2026 "_s;
    draft.type = u"fixed"_s;
    draft.value = 100;
    draft.expiresAt = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    EXPECT_FALSE(onDb([id, draft](DbConnection& c) { return CouponRepository::replaceCoupon(c, id, draft); }));
    const auto rows = outbox();
    // The toggles are still in the outbox, so the edit is found as its last two rows. The size
    // check comes first because size() - 2 on a shorter list would wrap round.
    ASSERT_GE(rows.size(), 2u);
    const SyncQueue& del = rows[rows.size() - 2];
    const SyncQueue& create = rows.back();
    EXPECT_EQ(del.operation + del.entityType, u"DELETECoupon"_s);
    EXPECT_EQ(payloadOf(del), (QJsonObject{{u"remoteId"_s, u"cpn-1"_s}}));
    EXPECT_EQ(create.operation + create.entityType, u"CREATECoupon"_s);
    // The expiry goes as a plain day without a time, and fields left at their defaults go as
    // zeros. There is no server id in it, since the server is to make a new coupon.
    EXPECT_EQ(payloadOf(create),
        (QJsonObject{{u"code"_s, u"EID2026"_s}, {u"type"_s, u"fixed"_s}, {u"value"_s, 100.0}, {u"minOrder"_s, 0.0},
            {u"maxDiscount"_s, 0.0}, {u"usageLimit"_s, 0}, {u"expiresAt"_s, u"2026-12-31"_s}}));
    // The local replacement also starts anew: no server id, no uses, and active.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM ecommerce_coupons WHERE remote_id IS NULL AND used_count = 0 AND is_active = 1"_s), 1);

    // A new coupon with the same code, any case, is refused; one without a server id
    // cannot be toggled or deleted yet.
    EXPECT_THROW(onDb([draft](DbConnection& c) { return CouponRepository::createCoupon(c, draft); }), CouponRejected);
    // The CREATE row names the local coupon it belongs to, which gives the id of the replacement.
    const qint64 fresh = create.localId.value_or(0);
    EXPECT_EQ(keyOf(onDb([fresh](DbConnection& c) { return CouponRepository::toggleCoupon(c, fresh); })),
        u"ui_ecommerce.error.coupon_not_synced_retry"_s);
    EXPECT_EQ(keyOf(onDb([fresh](DbConnection& c) { return CouponRepository::deleteCoupon(c, fresh); })),
        u"ui_ecommerce.error.coupon_not_synced_delete"_s);

    push();
    // Both halves of the edit have reached the server: the old coupon is gone, and the new one has
    // a server id of its own.
    EXPECT_FALSE(standIn.record("cpn-1").has_value());
    const QString newServerId = scalar(u"SELECT remote_id FROM ecommerce_coupons WHERE id = ?"_s, {fresh}).toString();
    ASSERT_FALSE(newServerId.isEmpty());
    EXPECT_EQ(serverBody(newServerId.toStdString()).value(u"code"_s).toString(), u"EID2026"_s);
}

// --- variants --------------------------------------------------------------------------

TEST_F(StoreTest, VariantEditedBeforeItsPushGoesAsOneCreateAndAClearedBarcodeAsNull)
{
    standIn.seedWrite("/inventory/products", "prd-1", QJsonObject{{u"name"_s, u"T-shirt"_s}, {u"salePrice"_s, 450}});
    ASSERT_EQ(pull().message, std::nullopt);
    using In = ProductVariantRepository::VariantInput;
    const In first{u"  TS-01 "_s, std::nullopt, {{u"Size"_s, u"M"_s}, {u"Colour"_s, u"Red"_s}}, std::nullopt, std::nullopt, {}};
    const qint64 id = onDb([first](DbConnection& c) { return ProductVariantRepository::createVariant(c, u"prd-1"_s, first); });
    // The SKU is trimmed, and the unset barcode and price leave no key. The product's server id
    // travels inside the payload, because the variant's path lies under its product.
    EXPECT_EQ(payloadOf(unsent(u"ProductVariant"_s).at(0)),
        (QJsonObject{{u"_parentRemoteId"_s, u"prd-1"_s}, {u"sku"_s, u"TS-01"_s},
            {u"attributes"_s, QJsonObject{{u"Size"_s, u"M"_s}, {u"Colour"_s, u"Red"_s}}}}));
    // The SKU is compared exactly, across products.
    EXPECT_THROW(onDb([first](DbConnection& c) { return ProductVariantRepository::createVariant(c, u"prd-9"_s, first); }),
        VariantRejected);
    // Another case makes another SKU, so this one is accepted. It is also the second CREATE
    // counted below.
    In lower = first;
    lower.sku = u"ts-01"_s;
    const qint64 other = onDb([lower](DbConnection& c) { return ProductVariantRepository::createVariant(c, u"prd-1"_s, lower); });

    const auto loaded = [this](qint64 v) {
        return wait(db->selectOne(ProductVariantsTable(), u"WHERE id = ?"_s, {v}));
    };
    In edited = first;
    edited.sku = u"TS-01M"_s;
    edited.barcode = u"8941"_s;
    edited.salePrice = 480;
    // The edit is given the row as it was loaded, the way a form would hold it.
    const ProductVariant copy = loaded(id);
    EXPECT_FALSE(onDb([copy, edited](DbConnection& c) { return ProductVariantRepository::updateVariant(c, copy, edited); }));
    const auto queued = unsent(u"ProductVariant"_s);
    ASSERT_EQ(queued.size(), 2u); // one CREATE each, the edit laid over the first
    EXPECT_EQ(queued[0].operation, u"CREATE"_s);
    // The edited variant still holds the first place in the queue: its CREATE was changed where it
    // stood, not taken out and added again.
    const QJsonObject create = payloadOf(queued[0]);
    EXPECT_EQ(create.value(u"sku"_s).toString(), u"TS-01M"_s);
    EXPECT_EQ(create.value(u"barcode"_s).toString(), u"8941"_s);
    EXPECT_EQ(create.value(u"salePrice"_s).toDouble(), 480);
    // Stored as text in the order entered. A rewrite through QJsonObject would have put Colour
    // first.
    EXPECT_EQ(loaded(id).attributesJson, u"{\"Size\":\"M\",\"Colour\":\"Red\"}"_s);
    // Without a server id there is nothing a DELETE could name, so the call is refused and the row
    // stays.
    EXPECT_EQ(keyOf(onDb([id](DbConnection& c) { return ProductVariantRepository::deleteVariant(c, id); })),
        u"ui_ecommerce.error.variant_not_synced_delete"_s);

    push();
    const QString serverId = loaded(id).remoteId.value_or(QString());
    ASSERT_FALSE(serverId.isEmpty());
    EXPECT_EQ(serverBody(serverId.toStdString()).value(u"sku"_s).toString(), u"TS-01M"_s);
    ASSERT_EQ(pull().message, std::nullopt);
    // Taken after the push and the pull, so the comparison below sees the effect of the next edit
    // alone.
    const QJsonObject serverBefore = serverBody(serverId.toStdString());

    // The round trip: the barcode cleared alone; the server differs in it alone.
    In cleared = edited;
    // Everything else stays as it was saved, so the update should carry one field.
    cleared.barcode = std::nullopt;
    const ProductVariant synced = loaded(id);
    EXPECT_FALSE(onDb([synced, cleared](DbConnection& c) { return ProductVariantRepository::updateVariant(c, synced, cleared); }));
    const auto update = unsent(u"ProductVariant"_s);
    ASSERT_EQ(update.size(), 1u);
    EXPECT_EQ(update[0].operation, u"UPDATE"_s);
    const QJsonObject p = payloadOf(update[0]);
    // A null tells the server to clear the field, while a missing key leaves it alone. Both halves
    // matter: the barcode is present as null, and the unchanged SKU is absent.
    EXPECT_TRUE(p.contains(u"barcode"_s) && p.value(u"barcode"_s).isNull());
    EXPECT_FALSE(p.contains(u"sku"_s));
    push();
    const QJsonObject serverAfter = serverBody(serverId.toStdString());
    EXPECT_EQ(differingKeys(serverBefore, serverAfter), QStringList{u"barcode"_s});
    ASSERT_EQ(pull().message, std::nullopt);
    // The pull after the push must not bring the old barcode back.
    EXPECT_FALSE(loaded(id).barcode.has_value());
    // Opening and saving unchanged queues nothing (the form reads the row as it is).
    const ProductVariant again = loaded(id);
    // Builds the input from the stored text, as an edit form would. If decoding changed the
    // attributes or their order, this save would look like an edit and queue a row.
    In unchanged = cleared;
    unchanged.attributes = EcommerceRules::decodeVariantAttributes(again.attributesJson);
    EXPECT_FALSE(onDb([again, unchanged](DbConnection& c) { return ProductVariantRepository::updateVariant(c, again, unchanged); }));
    EXPECT_TRUE(unsent(u"ProductVariant"_s).empty());

    // Deleted once the server knows it: the row goes at once, its DELETE names the
    // product, and the server's variant is gone after the push (a pull brings none back).
    EXPECT_FALSE(onDb([id](DbConnection& c) { return ProductVariantRepository::deleteVariant(c, id); }));
    EXPECT_EQ(rowsOf(u"product_variants WHERE id = "_s + QString::number(id)), 0);
    const auto gone = unsent(u"ProductVariant"_s);
    // One row only, the DELETE: the earlier create and update have been sent.
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].operation, u"DELETE"_s);
    EXPECT_EQ(payloadOf(gone[0]).value(u"_parentRemoteId"_s).toString(), u"prd-1"_s);
    push();
    EXPECT_TRUE(unsent(u"ProductVariant"_s).empty());
    EXPECT_FALSE(standIn.record(serverId.toStdString()).has_value());
    ASSERT_EQ(pull().message, std::nullopt);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM product_variants WHERE remote_id = ?"_s, {serverId}), 0);
    (void)other;
}

// Records under a parent's path are read back too when an edit or a command on them is
// refused for good: a variant (under its product) shows what the server holds again, and
// a later edit of it goes.
TEST_F(StoreTest, VariantEditRefusedForGoodTakesTheServersVariantBack)
{
    standIn.seedWrite("/inventory/products", "prd-1", QJsonObject{{u"name"_s, u"T-shirt"_s}, {u"salePrice"_s, 450}});
    ASSERT_EQ(pull().message, std::nullopt);
    using In = ProductVariantRepository::VariantInput;
    // The price of 480 is set from the start, so that the refused edit's 999 can be seen to be
    // undone.
    const In first{u"TS-01"_s, std::nullopt, {{u"Size"_s, u"M"_s}}, 480.0, std::nullopt, {}};
    const qint64 id = onDb([first](DbConnection& c) { return ProductVariantRepository::createVariant(c, u"prd-1"_s, first); });
    push();
    ASSERT_EQ(pull().message, std::nullopt);
    const auto loaded = [this, id] { return wait(db->selectOne(ProductVariantsTable(), u"WHERE id = ?"_s, {id})); };
    const std::string serverId = loaded().remoteId.value_or(QString()).toStdString();
    ASSERT_FALSE(serverId.empty());

    In edited = first;
    edited.sku = u"TS-02"_s;
    edited.salePrice = 999;
    const ProductVariant before = loaded();
    EXPECT_FALSE(onDb([before, edited](DbConnection& c) { return ProductVariantRepository::updateVariant(c, before, edited); }));
    // The local row already shows the edit before the push, so the old SKU seen later can only
    // come from taking the server's variant back.
    ASSERT_EQ(loaded().sku, u"TS-02"_s);
    // The path holds both the product's and the variant's server id, which is why the variant is
    // pushed and read back first.
    standIn.inject({"PATCH", "/inventory/products/prd-1/variants/" + serverId, 422,
        QJsonObject{{u"message"_s, u"the SKU is taken"_s}}, 0, false, 1});
    push();

    EXPECT_EQ(serverBody(serverId).value(u"sku"_s).toString(), u"TS-01"_s);
    EXPECT_EQ(loaded().sku, u"TS-01"_s);
    // The refusal speaks only of the SKU, but the whole edit is undone, the price included.
    EXPECT_EQ(loaded().salePrice, std::optional<double>(480));
    ASSERT_EQ(unsent(u"ProductVariant"_s).size(), 1u); // the refusal stays listed

    // Nothing is locked: the next edit of it goes.
    In again = first;
    again.sku = u"TS-03"_s;
    // Loaded again after the refusal, so that the new edit is compared with the restored row and
    // not with the refused one.
    const ProductVariant now = loaded();
    EXPECT_FALSE(onDb([now, again](DbConnection& c) { return ProductVariantRepository::updateVariant(c, now, again); }));
    push();
    EXPECT_EQ(serverBody(serverId).value(u"sku"_s).toString(), u"TS-03"_s);
}

// The variants screen holds its variants' local ids (its list, and the editor or stock
// question opened for one). When the rows they were read from go (a reset that empties
// the file, another company's file), the same id names another variant, or none: an
// edit, a stock command or a delete then touches nothing. The variant kept here under
// the same id stands for that other one.
TEST_F(StoreTest, ADatabaseChangeLetsTheShownVariantsGo)
{
    standIn.seedWrite("/inventory/products", "prd-1", QJsonObject{{u"name"_s, u"T-shirt"_s}, {u"salePrice"_s, 450}});
    ASSERT_EQ(pull().message, std::nullopt);
    const ProductVariantRepository::VariantInput tee{u"TS-01"_s, {}, {}, {}, {}, {}};
    const qint64 id = onDb([tee](DbConnection& c) { return ProductVariantRepository::createVariant(c, u"prd-1"_s, tee); });
    push();
    ASSERT_EQ(pull().message, std::nullopt);
    // Edits and deletes are queued under one entity type and stock commands under another, so both
    // are counted to cover the three actions tried below.
    const auto queued = [this] { return unsent(u"ProductVariant"_s).size() + unsent(u"VariantStock"_s).size(); };
    ASSERT_EQ(queued(), 0u);

    StoreVariantsController ctl;
    ctl.setProductRemoteId(u"prd-1"_s);
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.count() == 1; }));
    ASSERT_EQ(ctl.row(0).value(u"id"_s).toLongLong(), id);
    QStringList errors;
    // Only error notices are gathered, so another kind of notice cannot raise the count checked at
    // the end.
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString& kind) {
        if (kind == u"error"_s)
            errors << text;
    });
    DbEpoch::advance();
    // The chosen product is dropped together with the list, because its id was read from the same
    // rows.
    EXPECT_EQ(ctl.productRemoteId(), QString());
    EXPECT_EQ(ctl.count(), 0);
    // The forms were opened for the variant before the change.
    ctl.save(id, u"TS-99"_s, QString(), u"500"_s, QString(), {}, true);
    // Each action is given time to finish before the next begins, so that each has to give its own
    // answer.
    spinUntil([&] { return !ctl.busy(); });
    ctl.adjustStock(id, u"add"_s, u"5"_s);
    spinUntil([&] { return !ctl.busy(); });
    ctl.remove(id);
    spinFor(200);
    EXPECT_EQ(queued(), 0u);
    // The variant is still in the file under the same id, so an action that went by the id alone
    // would have changed it.
    EXPECT_EQ(scalar(u"SELECT sku FROM product_variants WHERE id = ?"_s, {id}).toString(), u"TS-01"_s);
    // Each of the three says why nothing happened.
    EXPECT_EQ(errors.count(Localization::instance().t(u"ui_ecommerce.error.variant_gone"_s)), 3) << errors.join(u" | "_s).toStdString();

    // Its product chosen again in the file there is now, a stock command goes as before.
    ctl.setProductRemoteId(u"prd-1"_s);
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.count() == 1; }));
    ctl.adjustStock(id, u"add"_s, u"5"_s);
    // The controller is not broken for good: with a list read from the present file, the same call
    // queues its command.
    EXPECT_TRUE(spinUntil([&] { return unsent(u"VariantStock"_s).size() == 1u && !ctl.busy(); }));
}

// A stock command is a change by an amount, not a value to overwrite: one the server
// refused for good is not swallowed by the next command for the same variant (that
// next "add 3" would go alone and the refused "add 10" be gone from the queue, never
// retried nor shown). Both stay: the refused one listed with its reason, the new one
// queued as typed.
TEST_F(StoreTest, ARefusedStockCommandIsNotSwallowedByTheNextOne)
{
    standIn.seedWrite("/inventory/products", "prd-1", QJsonObject{{u"name"_s, u"T-shirt"_s}, {u"salePrice"_s, 450}});
    ASSERT_EQ(pull().message, std::nullopt);
    const qint64 id = onDb([](DbConnection& c) {
        return ProductVariantRepository::createVariant(c, u"prd-1"_s, {u"TS-01"_s, {}, {}, {}, {}, {}});
    });
    push();
    // The inner lambda captures by value, so the mode and amount stay valid while the work runs on
    // the database.
    const auto adjust = [this, id](const char* mode, double q) {
        return keyOf(onDb([=](DbConnection& c) { return ProductVariantRepository::adjustStock(c, id, QString::fromLatin1(mode), q); }));
    };
    ASSERT_EQ(adjust("add", 10), QString());
    ASSERT_EQ(unsent(u"VariantStock"_s).size(), 1u);
    // Marks the command by hand as one refused for good, with the retry count that push rules use
    // for it, so no refusal from the server has to be staged.
    onDb([](DbConnection& c) {
        c.execute(u"UPDATE sync_queues SET status = 'failed', retry_count = ? WHERE entity_type = 'VariantStock'"_s,
            {PushRules::refusedCount});
        return 0;
    });
    ASSERT_EQ(adjust("add", 3), QString());
    const auto rows = unsent(u"VariantStock"_s);
    // The refused row comes first and keeps its 10. Had the new command been laid over it, one row
    // with 3 would be left.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(payloadOf(rows[0]).value(u"quantity"_s).toDouble(), 10);
    EXPECT_EQ(rows[0].status, u"failed"_s);
    EXPECT_DOUBLE_EQ(payloadOf(rows[1]).value(u"quantity"_s).toDouble(), 3);
    EXPECT_EQ(payloadOf(rows[1]).value(u"mode"_s).toString(), u"add"_s);

    // Retried, the refused one goes as it was, and the server counts both.
    wait(service->retryOp(rows[0].id));
    // Retrying puts the row back in line and does not send it, so both commands still wait for the
    // push.
    ASSERT_EQ(unsent(u"VariantStock"_s).size(), 2u);
    push();
    EXPECT_TRUE(unsent(u"VariantStock"_s).empty());
    const QString serverId = scalar(u"SELECT remote_id FROM product_variants WHERE id = ?"_s, {id}).toString();
    // The variant was made without stock, so 10 + 3 = 13 shows that each command was counted once.
    EXPECT_DOUBLE_EQ(serverBody(serverId.toStdString()).value(u"currentStock"_s).toDouble(), 13);
}

TEST_F(StoreTest, StockCommandsAndPublishing)
{
    standIn.seedWrite("/inventory/products", "prd-1", QJsonObject{{u"name"_s, u"T-shirt"_s}, {u"salePrice"_s, 450}});
    ASSERT_EQ(pull().message, std::nullopt);
    using In = ProductVariantRepository::VariantInput;
    const qint64 id = onDb([](DbConnection& c) {
        return ProductVariantRepository::createVariant(c, u"prd-1"_s, In{u"TS-01"_s, {}, {}, {}, {}, {}});
    });
    const auto adjust = [this](qint64 v, const char* mode, double q) {
        return keyOf(onDb([=](DbConnection& c) { return ProductVariantRepository::adjustStock(c, v, QString::fromLatin1(mode), q); }));
    };
    // A stock command has to name the variant's server id, so before the first push it is refused
    // and not queued.
    EXPECT_EQ(adjust(id, "add", 5), u"ui_ecommerce.error.variant_not_synced_retry"_s);
    push();
    struct Case {
        const char* mode;
        double quantity;
        const char* refusal;
    };
    // Adding 0 would do nothing, and setting -1 would leave a negative stock. NaN and infinity are
    // no quantities at all and share the key for a missing one.
    for (const Case& c : {Case{"add", 0, "quantity_zero"}, Case{"set", -1, "stock_negative"}, Case{"move", 3, "invalid_mode"},
             Case{"add", std::nan(""), "quantity_required"}, Case{"add", HUGE_VAL, "quantity_required"}})
        EXPECT_EQ(adjust(id, c.mode, c.quantity), u"ui_ecommerce.error."_s + QString::fromLatin1(c.refusal)) << c.mode;
    // A negative amount is allowed with "add", unlike with "set". Set to 10 and then lowered by 3
    // gives 7; sent the other way round it would end at 10, so the sum below also checks the
    // order.
    EXPECT_EQ(adjust(id, "set", 10), QString());
    EXPECT_EQ(adjust(id, "add", -3), QString());
    EXPECT_EQ(unsent(u"VariantStock"_s).size(), 2u);
    push();
    const QString serverId = scalar(u"SELECT remote_id FROM product_variants WHERE id = ?"_s, {id}).toString();
    EXPECT_DOUBLE_EQ(serverBody(serverId.toStdString()).value(u"currentStock"_s).toDouble(), 7);

    // Publishing goes through the catalogue's online switch, with the store's price.
    const qint64 product = localId(u"products"_s, u"prd-1"_s);
    // An empty text means success. No push() stands between this call and the look at the server,
    // so the switch has to deliver the change itself before its result is ready.
    EXPECT_EQ(wait(ProductListController::switchOnline(ProductRepository(*db), product, true, 0.0)), QString());
    const QJsonObject body = serverBody("prd-1");
    EXPECT_TRUE(body.value(u"customAttributes"_s).toObject().value(u"displayEcommerce"_s).toBool());
    EXPECT_EQ(body.value(u"onlinePrice"_s), QJsonValue(0.0));
    EXPECT_EQ(wait(ProductListController::switchOnline(ProductRepository(*db), product, false)), QString());
    EXPECT_FALSE(serverBody("prd-1").value(u"customAttributes"_s).toObject().value(u"displayEcommerce"_s).toBool());
}

// --- reviews, the store, brands, affiliates --------------------------------------------

TEST_F(StoreTest, ModerationIsRefusedWhileADecisionIsUnsent)
{
    // Seeded without a status, so the review arrives as pending, which the second refusal below
    // depends on.
    standIn.seedWrite("/ecommerce/marketing/reviews", "rev-1", QJsonObject{{u"customerName"_s, u"Farhan"_s}, {u"rating"_s, 5}});
    ASSERT_EQ(pull().message, std::nullopt);
    const qint64 id = localId(u"product_reviews"_s, u"rev-1"_s);
    const auto moderate = [this, id](const char* status) {
        return keyOf(onDb([=](DbConnection& c) { return ReviewRepository::moderate(c, id, QString::fromLatin1(status)); }));
    };
    EXPECT_EQ(moderate("spam"), u"ui_ecommerce.error.invalid_status"_s);
    EXPECT_EQ(moderate("pending"), u"ui_ecommerce.error.review_already_in_status"_s);
    EXPECT_EQ(moderate("approved"), QString());
    // The first decision is unsent, so a second one is held off and does not overwrite it.
    EXPECT_EQ(moderate("rejected"), u"ui_ecommerce.error.review_decision_pending"_s);
    EXPECT_EQ(unsent(u"ReviewModeration"_s).size(), 1u);
    ASSERT_EQ(pull().message, std::nullopt);
    // The server still has the old status at this pull, but the waiting decision keeps the local
    // one.
    EXPECT_EQ(scalar(u"SELECT status FROM product_reviews WHERE id = ?"_s, {id}).toString(), u"approved"_s);
    push();
    EXPECT_EQ(serverBody("rev-1").value(u"status"_s).toString(), u"approved"_s);
    EXPECT_EQ(moderate("rejected"), QString());
    // The summary counts approved reviews only, and the one review was rejected just before, so
    // nothing is left to count.
    const auto summary = EcommerceRules::approvedRatingSummary(
        wait(db->select(ProductReviewsTable(), {}))); // now rejected
    EXPECT_EQ(summary.count, 0);
}

TEST_F(StoreTest, StoreSaveKeepsTheDesignColourAndChecksTheSlug)
{
    // The blank description and the padded phone are the same in each call, so each save also
    // checks how such texts are stored.
    const auto save = [this](std::optional<qint64> existing, QString slug, QString name) {
        StoreProfileInput in;
        in.slug = slug;
        in.name = name;
        in.description = u"   "_s;
        in.phone = u" 01711 "_s;
        in.deliveryAreas = {{u"Dhaka"_s, 60}};
        return keyOf(onDb([=](DbConnection& c) { return StoreRepository::saveStore(c, existing, in); }));
    };
    // Name and slug are both missing and the name is reported, so it is checked first. The next
    // call has a name and reaches the slug.
    EXPECT_EQ(save({}, u""_s, u"  "_s), u"ui_ecommerce.error.store_name_required"_s);
    EXPECT_EQ(save({}, u" "_s, u"Rahim"_s), u"ui_ecommerce.error.store_slug_required"_s);
    EXPECT_EQ(save({}, u"rahim--store"_s, u"Rahim"_s), u"ui_ecommerce.error.slug_invalid"_s);
    EXPECT_TRUE(outbox().empty());
    EXPECT_EQ(save({}, u"  Rahim-Store "_s, u"Rahim"_s), QString());
    const auto row = [this] { return wait(db->selectOne(EcommerceStoresTable(), u"ORDER BY id LIMIT 1"_s)); };
    EXPECT_EQ(row().slug, u"rahim-store"_s);
    // The input has no colour field, so a new store gets a default one.
    EXPECT_EQ(row().primaryColor, u"#3b82f6"_s);
    // A description of blanks is stored as null, while the phone is kept without the blanks around
    // it.
    EXPECT_FALSE(row().description.has_value());
    EXPECT_EQ(row().phone, std::optional<QString>(u"01711"_s));
    push();
    EXPECT_EQ(row().remoteId, std::optional<QString>(u"store-1"_s));

    // The design set another colour, a logo and the affiliate terms: a save keeps them.
    exec(u"UPDATE ecommerce_stores SET primary_color = '#16a34a', logo_url = 'https://cdn/logo.png', affiliate_rate = 5"_s);
    // Saved twice with no push between, the second time under another name, to see what becomes of
    // the first unsent row.
    EXPECT_EQ(save(row().id, u"rahim-store"_s, u"Rahim Store"_s), QString());
    EXPECT_EQ(save(row().id, u"rahim-store"_s, u"Rahim Stores"_s), QString());
    // Saving works from the existing row for the fields the form does not have, so the colour,
    // logo and rate set elsewhere survive it.
    EXPECT_EQ(row().primaryColor, u"#16a34a"_s);
    EXPECT_EQ(row().logoUrl, std::optional<QString>(u"https://cdn/logo.png"_s));
    EXPECT_DOUBLE_EQ(row().affiliateRate, 5);
    const auto queued = unsent(u"Store"_s);
    ASSERT_EQ(queued.size(), 1u); // the second save replaced the first while unsent
    const QJsonObject p = payloadOf(queued[0]);
    EXPECT_EQ(p.value(u"primaryColor"_s).toString(), u"#16a34a"_s);
    EXPECT_EQ(p.value(u"name"_s).toString(), u"Rahim Stores"_s);
    // The blank description leaves no key in the payload either.
    EXPECT_FALSE(p.contains(u"description"_s));
    EXPECT_EQ(p.value(u"deliveryAreas"_s).toArray(), (QJsonArray{QJsonObject{{u"name"_s, u"Dhaka"_s}, {u"charge"_s, 60}}}));
    push();
    ASSERT_EQ(pull().message, std::nullopt);
    // After the round trip the pull writes the server's copy over the row, so a colour missing
    // from the payload would be lost here.
    EXPECT_EQ(row().primaryColor, u"#16a34a"_s);
    EXPECT_EQ(row().name, u"Rahim Stores"_s);
}

// The store's form is read once, from the row there is when the screen opens, and saved
// by that row's id. When the database changes under it (another company's file, a reset
// that emptied it) that profile is another company's: it is read again from the file
// there is now, not written over the store found there. The row kept here under the
// same id, renamed, stands for the other company's store.
TEST_F(StoreTest, ADatabaseChangeReadsTheStoreFormAgain)
{
    // Inserted by SQL so that nothing is queued; the single unsent row expected at the end must
    // then come from the screen's save.
    const qint64 id = exec(u"INSERT INTO ecommerce_stores (slug, name, phone) VALUES ('rahim-store', 'Rahim Store', '01711')"_s);
    StoreSettingsController ctl;
    ASSERT_TRUE(spinUntil([&] { return ctl.loaded(); }));
    ASSERT_EQ(ctl.form().value(u"name"_s).toString(), u"Rahim Store"_s);

    exec(u"UPDATE ecommerce_stores SET slug = 'karim-store', name = 'Karim Store', phone = '01819' WHERE id = ?"_s, {id});
    DbEpoch::advance();
    // loaded() alone could still be true for the old form, so the wait also asks for the new name.
    ASSERT_TRUE(spinUntil([&] { return ctl.loaded() && ctl.form().value(u"name"_s).toString() == u"Karim Store"_s; }))
        << ctl.form().value(u"name"_s).toString().toStdString();
    EXPECT_EQ(ctl.form().value(u"slug"_s).toString(), u"karim-store"_s);

    // What the screen saves now is the open company's profile.
    QVariantMap form = ctl.form();
    form[u"email"_s] = u"karim@example.com"_s;
    ctl.save(form);
    EXPECT_TRUE(spinUntil([&] { return unsent(u"Store"_s).size() == 1u && !ctl.busy(); }));
    // Still one store, with the name and phone it had in the file, so the save updated that row
    // and brought nothing over from the form read earlier.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM ecommerce_stores"_s), 1);
    EXPECT_EQ(scalar(u"SELECT name FROM ecommerce_stores WHERE id = ?"_s, {id}).toString(), u"Karim Store"_s);
    EXPECT_EQ(scalar(u"SELECT phone FROM ecommerce_stores WHERE id = ?"_s, {id}).toString(), u"01819"_s);
}

TEST_F(StoreTest, BrandKeysUnlistedNamesAndTheEditRoundTrip)
{
    // The sort order of 2 and the featured flag are given so that the later edit, which leaves
    // both unset, can be seen to keep them.
    standIn.seedWrite("/ecommerce/brands", "brand-1",
        QJsonObject{{u"name"_s, u"Pran"_s}, {u"logoUrl"_s, u"https://cdn/pran.png"_s}, {u"sortOrder"_s, 2},
            {u"isOnline"_s, true}, {u"isFeatured"_s, false}});
    // Two spellings of one brand, a product without a brand, an inactive one, and a brand with no
    // row of its own.
    for (const auto& [id, brand, active] : {std::tuple{"prd-1", " PRAN ", true}, {"prd-2", "pran", true}, {"prd-3", "", true},
             {"prd-4", "Ispahani", false}, {"prd-5", "Fresh", true}})
        standIn.seedWrite("/inventory/products", id,
            QJsonObject{{u"name"_s, QString::fromLatin1(id)}, {u"brand"_s, QString::fromLatin1(brand)}, {u"isActive"_s, active}});
    ASSERT_EQ(pull().message, std::nullopt);
    using In = BrandRepository::BrandInput;
    // Trimmed and folded, "  pRAN " is the key of the brand that was just pulled, so it is refused
    // as a duplicate.
    EXPECT_THROW(onDb([](DbConnection& c) { return BrandRepository::createBrand(c, In{u"  pRAN "_s, {}, 0, true, true}); }),
        BrandRejected);
    const auto counts = onDb([](DbConnection& c) { return BrandRepository::readBrandProductCounts(c); });
    // Pran has two products under two spellings; the blank brand and the inactive Ispahani product
    // are left out.
    EXPECT_EQ(counts, (std::map<QString, int>{{u"fresh"_s, 1}, {u"pran"_s, 2}}));
    const auto brands = wait(db->select(StoreBrandsTable(), {}));
    EXPECT_EQ(EcommerceRules::unlistedBrandNames(brands, counts), QStringList{u"fresh"_s});

    const qint64 fresh = onDb([](DbConnection& c) { return BrandRepository::createBrand(c, In{u"fresh"_s, {}, 5, true, true}); });
    EXPECT_EQ(keyOf(onDb([fresh](DbConnection& c) { return BrandRepository::deleteBrand(c, fresh); })),
        u"ui_ecommerce.error.brand_not_synced_delete"_s);
    // Hidden before its push: the unsent CREATE carries it.
    const StoreBrand freshRow = wait(db->selectOne(StoreBrandsTable(), u"WHERE id = ?"_s, {fresh}));
    EXPECT_FALSE(onDb([freshRow](DbConnection& c) {
        // An unset sort order or featured flag means "leave it as it is", while an unset logo
        // clears the logo, as the edit of the pulled brand below shows.
        return BrandRepository::updateBrand(c, freshRow, In{u"fresh"_s, {}, {}, false, {}});
    }));
    // One row for the brand, so the edit was laid over the waiting CREATE and no UPDATE was queued
    // for a record without a server id.
    ASSERT_EQ(unsent(u"Brand"_s).size(), 1u);
    EXPECT_FALSE(payloadOf(unsent(u"Brand"_s)[0]).value(u"isOnline"_s).toBool());

    // Renamed under other capitals and the logo cleared: the server's brand differs in those alone.
    const qint64 pran = localId(u"store_brands"_s, u"brand-1"_s);
    const StoreBrand pranRow = wait(db->selectOne(StoreBrandsTable(), u"WHERE id = ?"_s, {pran}));
    const QJsonObject before = serverBody("brand-1");
    EXPECT_FALSE(onDb([pranRow](DbConnection& c) {
        // The new name has the same key as the old one. The duplicate check must not count the
        // brand against itself, or a change of capitals would be impossible.
        return BrandRepository::updateBrand(c, pranRow, In{u"PRAN"_s, std::nullopt, {}, true, {}});
    }));
    push();
    EXPECT_EQ(differingKeys(before, serverBody("brand-1")), (QStringList{u"logoUrl"_s, u"name"_s}));
    // The logo is cleared on the server with an explicit null; a key left out of the payload would
    // have kept the old picture.
    EXPECT_TRUE(serverBody("brand-1").value(u"logoUrl"_s).isNull());
    ASSERT_EQ(pull().message, std::nullopt);
    const StoreBrand after = wait(db->selectOne(StoreBrandsTable(), u"WHERE id = ?"_s, {pran}));
    EXPECT_EQ(after.name, u"PRAN"_s);
    // The sort order and flag left unset in the edit have kept their values through push and pull.
    EXPECT_EQ(after.sortOrder, 2);
    EXPECT_FALSE(after.isFeatured);
    EXPECT_FALSE(after.logoUrl.has_value());

    // Deleted: gone locally at once, from the server with the push, not back after a pull.
    EXPECT_FALSE(onDb([pran](DbConnection& c) { return BrandRepository::deleteBrand(c, pran); }));
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM store_brands WHERE id = ?"_s, {pran}), 0);
    const auto gone = unsent(u"Brand"_s);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].operation, u"DELETE"_s);
    push();
    EXPECT_TRUE(unsent(u"Brand"_s).empty());
    EXPECT_FALSE(standIn.record("brand-1").has_value());
    ASSERT_EQ(pull().message, std::nullopt);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM store_brands WHERE remote_id = 'brand-1'"_s), 0);
    // The other brand is untouched by the delete.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM store_brands WHERE name = 'fresh'"_s), 1);
}

TEST_F(StoreTest, WithdrawalDecisionIsRefusedWhileOneIsUnsentAndTermsAreChecked)
{
    standIn.seedWrite("/ecommerce/affiliate/withdrawals", "wd-1",
        QJsonObject{{u"affiliateCustomerId"_s, u"scu-1"_s}, {u"amount"_s, 500}, {u"status"_s, u"pending"_s}});
    ASSERT_EQ(pull().message, std::nullopt);
    const qint64 id = localId(u"affiliate_withdrawals"_s, u"wd-1"_s);
    // The time is passed into the decision, so one value serves each call in this test.
    const QDateTime now = QDateTime::currentDateTime();
    const auto decide = [&](const char* decision, const char* note) {
        return keyOf(onDb([=](DbConnection& c) {
            return AffiliateRepository::processWithdrawal(c, id, QString::fromLatin1(decision), QString::fromLatin1(note), now);
        }));
    };
    EXPECT_EQ(decide("later", ""), u"ui_ecommerce.error.invalid_decision"_s);
    // The note is trimmed before it is stored and queued, and the time of the decision is set in
    // the same write.
    EXPECT_EQ(decide("paid", "  TrxID 9F3  "), QString());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM affiliate_withdrawals WHERE id = ? AND note = 'TrxID 9F3' AND processed_at IS NOT NULL"_s, {id}), 1);
    // The row says paid already; put back to pending (a stale copy), the unsent decision still refuses.
    exec(u"UPDATE affiliate_withdrawals SET status = 'pending' WHERE id = ?"_s, {id});
    // With the row pending again, the status cannot be the reason for the refusal. Only the unsent
    // outbox row is left to stop a second decision.
    EXPECT_EQ(decide("rejected", ""), u"ui_ecommerce.error.request_decision_pending"_s);
    exec(u"UPDATE affiliate_withdrawals SET status = 'paid' WHERE id = ?"_s, {id});
    EXPECT_EQ(payloadOf(unsent(u"AffiliateWithdrawalAction"_s).at(0)),
        (QJsonObject{{u"remoteId"_s, u"wd-1"_s}, {u"action"_s, u"paid"_s}, {u"note"_s, u"TrxID 9F3"_s}}));
    push();
    EXPECT_EQ(serverBody("wd-1").value(u"status"_s).toString(), u"paid"_s);
    // Nothing is unsent any more, and the refusal now comes from the row's own status. Unlike a
    // review, a processed withdrawal cannot be decided again.
    EXPECT_EQ(decide("rejected", ""), u"ui_ecommerce.error.request_processed"_s);

    // The affiliate terms belong to the store's row, so a store has to exist before they can be
    // changed.
    StoreProfileInput in;
    in.slug = u"shop"_s;
    in.name = u"Shop"_s;
    ASSERT_FALSE(onDb([in](DbConnection& c) { return StoreRepository::saveStore(c, std::nullopt, in); }));
    const qint64 store = scalar(u"SELECT id FROM ecommerce_stores"_s).toLongLong();
    const auto terms = [&](double rate, double minimum) {
        return keyOf(onDb([=](DbConnection& c) { return AffiliateRepository::updateSettings(c, store, true, rate, minimum); }));
    };
    // Both numbers are out of range and the rate is reported, so it is checked first. Infinity is
    // refused as a rate, and NaN as a minimum gets the key for a negative one.
    EXPECT_EQ(terms(100.5, -1), u"ui_ecommerce.error.commission_range"_s);
    EXPECT_EQ(terms(HUGE_VAL, 0), u"ui_ecommerce.error.commission_range"_s);
    EXPECT_EQ(terms(5, -1), u"ui_ecommerce.error.min_withdrawal_negative"_s);
    EXPECT_EQ(terms(5, std::nan("")), u"ui_ecommerce.error.min_withdrawal_negative"_s);
    // The limits themselves, 100 percent and a minimum of 0, are allowed.
    EXPECT_EQ(terms(100, 0), QString());
    EXPECT_EQ(terms(7.5, 500), QString());
    push();
    ASSERT_EQ(pull().message, std::nullopt);
    // Two changes were saved before the push, and the later one, 7.5 and 500, is what remains
    // after the round trip.
    EXPECT_DOUBLE_EQ(scalar(u"SELECT affiliate_rate FROM ecommerce_stores"_s).toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(scalar(u"SELECT affiliate_min_withdrawal FROM ecommerce_stores"_s).toDouble(), 500);
}

} // namespace ecommerce_store_test
} // namespace brovan
