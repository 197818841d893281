// The demo company's online store: orders in every status with their lines, coupons,
// brands, reviews waiting and decided, store customers of whom some are affiliates,
// their commissions and withdrawal requests, all as the server's rows in the change log.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace demo_company_store {

// Seeds a web shop from small tables in the code: orders first, then coupons, brands, reviews,
// customers, affiliate commissions and withdrawals. Most ids are a prefix plus the row's position
// counted from 1, and later tables refer to earlier ones by that number, so inserting or moving a
// row silently changes what the later ones point at. Each timestamp comes from this helper, which
// gives a quarter past the given hour in UTC with milliseconds, so results do not depend on the
// machine's time zone. The hour must lie between 0 and 23.
QString at(const QDate& day, int hour)
{
    return QDateTime(day, QTime(hour, 15), QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

} // namespace demo_company_store

void DemoCompany::seedStore(SyncStandIn& sync, QDate today)
{
    using demo_company_store::at;
    struct Line {
        int product;
        const char16_t* name;
        const char16_t* variant; // nullptr: none
        double price;
        double qty;
    };
    struct Order {
        const char* status;
        const char16_t* customer;
        const char* phone;
        // Also decides the delivery charge: without an area there is none.
        const char16_t* area; // nullptr: none
        const char* payment;
        const char* paymentStatus;
        // Counted back from the seeding day; 0 is today.
        int daysAgo;
        std::vector<Line> lines;
        double discount;
    };
    const std::vector<Order> orders = {
        {"pending", u"নাসরিন আক্তার", "01711-223344", u"ঢাকা সিটি", "cod", "unpaid", 0,
            {{1, u"চা পাতা ৫০০ গ্রাম", nullptr, 260, 2}, {2, u"চিনি ১ কেজি", nullptr, 135, 1}}, 0},
        {"pending", u"Farhan Kabir", "01819-556677", u"ঢাকার বাইরে", "online", "paid", 0,
            {{9, u"টি-শার্ট", u"Size: M · Colour: লাল", 450, 2}}, 50},
        {"confirmed", u"রাশেদুল ইসলাম", "01912-334455", u"ঢাকা সিটি", "cod", "unpaid", 1,
            {{3, u"সয়াবিন তেল ২ লিটার", nullptr, 380, 1}}, 0},
        {"processing", u"Tania Rahman", "01515-778899", nullptr, "online", "paid", 2,
            {{1, u"চা পাতা ৫০০ গ্রাম", nullptr, 260, 3}, {4, u"মসুর ডাল ১ কেজি", nullptr, 140, 2}}, 30},
        {"shipped", u"মোস্তফা কামাল", "01611-445566", u"চট্টগ্রাম", "cod", "unpaid", 3,
            {{2, u"চিনি ১ কেজি", nullptr, 135, 4}}, 0},
        {"delivered", u"Sadia Islam", "01711-990011", u"ঢাকা সিটি", "cod", "paid", 6,
            {{5, u"গুঁড়া দুধ ৫০০ গ্রাম", nullptr, 420, 1}}, 0},
        {"cancelled", u"জাহিদ হাসান", "01812-121212", u"ঢাকা সিটি", "online", "refunded", 8,
            {{3, u"সয়াবিন তেল ২ লিটার", nullptr, 380, 2}}, 0},
    };
    int n = 0;
    // Runs on across all orders, so line ids stay unique: the fourth order holds eol-5 and eol-6.
    int line = 0;
    for (const Order& o : orders) {
        ++n;
        QJsonArray items;
        double subtotal = 0;
        for (const Line& l : o.lines) {
            QJsonObject item{{u"id"_s, u"eol-%1"_s.arg(++line)}, {u"productId"_s, u"prd-%1"_s.arg(l.product)},
                {u"productName"_s, QString::fromUtf16(l.name)}, {u"unitPrice"_s, l.price}, {u"quantity"_s, l.qty},
                {u"lineTotal"_s, l.price * l.qty}};
            // A line without a variant has no such key at all, rather than an empty label.
            if (l.variant)
                item.insert(u"variantLabel"_s, QString::fromUtf16(l.variant));
            items.append(item);
            subtotal += l.price * l.qty;
        }
        // The total is subtotal plus charge minus discount. The second order gives 2 x 450 = 900,
        // + 60 - 50 = 910; the fourth has no area, so 1060 + 0 - 30 = 1030.
        const double charge = o.area ? 60 : 0;
        // The position n also sets the order number, the house number and the hour: the first
        // order is WEB-2601, house 11, at 10:15. The hour 9 + n leaves room for 14 orders before
        // it passes 23.
        QJsonObject order{{u"orderNumber"_s, u"WEB-%1"_s.arg(2600 + n)}, {u"customerName"_s, QString::fromUtf16(o.customer)},
            {u"customerPhone"_s, QString::fromLatin1(o.phone)}, {u"customerAddress"_s, u"বাড়ি %1, রোড ৪, মিরপুর"_s.arg(10 + n)},
            {u"deliveryCharge"_s, charge}, {u"subtotal"_s, subtotal}, {u"discountAmount"_s, o.discount},
            {u"totalAmount"_s, subtotal + charge - o.discount}, {u"paymentMethod"_s, QString::fromLatin1(o.payment)},
            {u"paymentStatus"_s, QString::fromLatin1(o.paymentStatus)}, {u"status"_s, QString::fromLatin1(o.status)},
            {u"createdAt"_s, at(today.addDays(-o.daysAgo), 9 + n)}, {u"items"_s, items}};
        if (o.area)
            order.insert(u"deliveryArea"_s, QString::fromUtf16(o.area));
        // One order carries a customer note; the others lack the key.
        if (n == 2)
            order.insert(u"notes"_s, u"বিকেল ৫টার পরে দিন"_s);
        sync.seedWrite("/ecommerce/orders", u"web-%1"_s.arg(n).toStdString(), order);
    }

    // A running coupon, used 37 times out of 100 and valid for 20 more days.
    sync.seedWrite("/ecommerce/marketing/coupons", "cpn-1",
        QJsonObject{{u"code"_s, u"EID2026"_s}, {u"type"_s, u"percent"_s}, {u"value"_s, 10}, {u"minOrder"_s, 500},
            {u"maxDiscount"_s, 200}, {u"usageLimit"_s, 100}, {u"usedCount"_s, 37},
            {u"expiresAt"_s, at(today.addDays(20), 0)}, {u"isActive"_s, true}});
    // No expiry date is given, and the usage limit of 0 stands beside 212 uses, so a reader must
    // not take 0 as a cap already reached.
    sync.seedWrite("/ecommerce/marketing/coupons", "cpn-2",
        QJsonObject{{u"code"_s, u"WELCOME50"_s}, {u"type"_s, u"fixed"_s}, {u"value"_s, 50}, {u"minOrder"_s, 0},
            {u"maxDiscount"_s, 0}, {u"usageLimit"_s, 0}, {u"usedCount"_s, 212}, {u"isActive"_s, true}});
    // Spent in each respect: past its date, used 50 times out of 50 and switched off.
    sync.seedWrite("/ecommerce/marketing/coupons", "cpn-3",
        QJsonObject{{u"code"_s, u"PUJA15"_s}, {u"type"_s, u"percent"_s}, {u"value"_s, 15}, {u"minOrder"_s, 1000},
            {u"maxDiscount"_s, 0}, {u"usageLimit"_s, 50}, {u"usedCount"_s, 50},
            {u"expiresAt"_s, at(today.addDays(-3), 0)}, {u"isActive"_s, false}});

    // The three brands cover online and featured, online only, and neither.
    sync.seedWrite("/ecommerce/brands", "brand-1",
        QJsonObject{{u"name"_s, u"Ispahani"_s}, {u"sortOrder"_s, 1}, {u"isOnline"_s, true}, {u"isFeatured"_s, true}});
    sync.seedWrite("/ecommerce/brands", "brand-2",
        QJsonObject{{u"name"_s, u"প্রাণ"_s}, {u"sortOrder"_s, 2}, {u"isOnline"_s, true}, {u"isFeatured"_s, false}});
    sync.seedWrite("/ecommerce/brands", "brand-3",
        QJsonObject{{u"name"_s, u"Fresh"_s}, {u"sortOrder"_s, 3}, {u"isOnline"_s, false}, {u"isFeatured"_s, false}});

    const struct {
        const char16_t* name;
        int rating;
        // May be nullptr for a rating without words; the key is then left out.
        const char16_t* comment;
        const char* status;
        int daysAgo;
    } reviews[] = {
        {u"নাসরিন আক্তার", 5, u"চা পাতার মান খুব ভালো, আবার কিনব।", "pending", 0},
        {u"Farhan Kabir", 2, u"Delivery was late by two days.", "pending", 1},
        {u"Sadia Islam", 4, u"ভালো প্যাকেজিং", "approved", 4},
        {u"মোস্তফা কামাল", 5, nullptr, "approved", 9},
        {u"Anonymous", 1, u"spam link", "rejected", 12},
    };
    int r = 0;
    for (const auto& rv : reviews) {
        // Here r still counts from 0 and is raised only in the write below, so the five reviews go
        // to products 1, 2, 3, 1 and 2 while their ids run from rev-1 to rev-5.
        QJsonObject row{{u"productId"_s, u"prd-%1"_s.arg(1 + r % 3)}, {u"customerName"_s, QString::fromUtf16(rv.name)},
            {u"rating"_s, rv.rating}, {u"status"_s, QString::fromLatin1(rv.status)},
            {u"createdAt"_s, at(today.addDays(-rv.daysAgo), 11)}};
        if (rv.comment)
            row.insert(u"comment"_s, QString::fromUtf16(rv.comment));
        sync.seedWrite("/ecommerce/marketing/reviews", u"rev-%1"_s.arg(++r).toStdString(), row);
    }

    const struct {
        const char16_t* name;
        const char* phone;
        bool affiliate;
        const char* code;
    } customers[] = {
        {u"তানভীর আহমেদ", "01711-000111", true, "TANVIR10"},
        {u"Mim Chowdhury", "01819-000222", true, "MIM"},
        {u"", "01912-000333", true, "NEW3"},
        {u"Sadia Islam", "01711-990011", false, nullptr},
    };
    int c = 0;
    for (const auto& cu : customers) {
        // The join dates step from 40 days ago to 35, 30 and 25, as c is raised only after the row
        // is built. The third customer's empty name is stored as an empty string, not left out.
        QJsonObject row{{u"name"_s, QString::fromUtf16(cu.name)}, {u"phone"_s, QString::fromLatin1(cu.phone)},
            {u"isAffiliate"_s, cu.affiliate}, {u"isActive"_s, true}, {u"createdAt"_s, at(today.addDays(-40 + c * 5), 10)}};
        // Only affiliates have a code; nullptr leaves the key out.
        if (cu.code)
            row.insert(u"affiliateCode"_s, QString::fromLatin1(cu.code));
        sync.seedWrite("/ecommerce/customers", u"scu-%1"_s.arg(++c).toStdString(), row);
    }
    const struct {
        // The number in the customer's scu id; it must name a row marked as affiliate.
        int affiliate;
        // The number in the order's web id.
        int order;
        // The order's subtotal, before delivery charge and discount, copied by hand: order 4 has 3
        // x 260 + 2 x 140 = 1060. A price changed in the orders table has to be changed here too.
        double amount;
        const char* status;
        int daysAgo;
    } commissions[] = {
        {1, 6, 420, "earned", 6}, {1, 3, 380, "pending", 1}, {2, 4, 1060, "earned", 2}, {2, 7, 760, "cancelled", 8},
        {3, 5, 540, "pending", 3},
    };
    int k = 0;
    // The commission is 5 % of the amount, so 420 gives 21 and 1060 gives 53. Cancelled ones keep
    // their amount and differ by status alone.
    for (const auto& cm : commissions) {
        sync.seedWrite("/ecommerce/affiliate/commissions", u"com-%1"_s.arg(++k).toStdString(),
            QJsonObject{{u"affiliateCustomerId"_s, u"scu-%1"_s.arg(cm.affiliate)}, {u"orderId"_s, u"web-%1"_s.arg(cm.order)},
                {u"orderAmount"_s, cm.amount}, {u"commissionAmount"_s, cm.amount * 0.05},
                {u"status"_s, QString::fromLatin1(cm.status)}, {u"createdAt"_s, at(today.addDays(-cm.daysAgo), 14)}});
    }
    sync.seedWrite("/ecommerce/affiliate/withdrawals", "wd-1",
        QJsonObject{{u"affiliateCustomerId"_s, u"scu-1"_s}, {u"amount"_s, 500}, {u"method"_s, u"bkash"_s},
            {u"accountDetail"_s, u"01711-000111"_s}, {u"status"_s, u"pending"_s}, {u"createdAt"_s, at(today, 8)}});
    // This request and the paid one below have no account detail, so a reader must cope without
    // the key.
    sync.seedWrite("/ecommerce/affiliate/withdrawals", "wd-2",
        QJsonObject{{u"affiliateCustomerId"_s, u"scu-2"_s}, {u"amount"_s, 750}, {u"method"_s, u"nagad"_s},
            {u"status"_s, u"pending"_s}, {u"createdAt"_s, at(today.addDays(-1), 8)}});
    sync.seedWrite("/ecommerce/affiliate/withdrawals", "wd-3",
        QJsonObject{{u"affiliateCustomerId"_s, u"scu-1"_s}, {u"amount"_s, 300}, {u"method"_s, u"bkash"_s},
            {u"status"_s, u"paid"_s}, {u"note"_s, u"TrxID 9F3K2L"_s}, {u"createdAt"_s, at(today.addDays(-20), 8)}});
    // Comes last, once all the store's records are written; add new ones above it.
    sync.storeAsRows();
}

} // namespace brovan::test
