#pragma once

#include "core/database/generated/verticals.g.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <optional>
#include <vector>

namespace brovan {

// A refusal of the online store's rules: a translation key with its named arguments.
// The worker side gives keys; the screens and the repositories' task wrappers give the
// translated text (`text()`), resolved in the current language when it is asked for.
struct StoreRefusal {
    QString key;
    QVariantMap args;
    QString text() const;
    bool operator==(const StoreRefusal&) const = default;
};
using MaybeRefusal = std::optional<StoreRefusal>;

// The online store's business rules as plain functions: order statuses and their moves,
// coupons, reviews, the store's slug and delivery areas, variants' attributes, brands'
// keys and the affiliates' totals. No database, no network.
namespace EcommerceRules {

// --- orders ---
// Every status in display order, and the five an administrator may set.
const QStringList& orderStatuses();
const QStringList& settableStatuses();
bool isTerminalStatus(const QString& status);
// The settable statuses without the current one, none for a delivered or cancelled order.
QStringList allowedNextStatuses(const QString& current);
MaybeRefusal orderStatusRejection(const QString& current, const QString& next);
// Code to translated label, resolved at every call, in the table's order; a code
// without a label shows as itself (`label`).
QList<QPair<QString, QString>> orderStatusLabels();
QList<QPair<QString, QString>> paymentStatusLabels();
QList<QPair<QString, QString>> paymentMethodLabels();
QList<QPair<QString, QString>> couponTypeLabels();
QList<QPair<QString, QString>> reviewStatusLabels();
QString label(const QList<QPair<QString, QString>>& labels, const QString& code);

// The orders' number, customer name and phone, case-folded once per list, so that each
// keystroke of a search over a long list compares folded texts and copies no order.
class OrderSearchTexts {
public:
    OrderSearchTexts() = default;
    explicit OrderSearchTexts(const std::vector<EcommerceOrder>& orders);
    // The positions in `orders` (the list the texts were made from) of the orders that
    // filterOrders(orders, status, query) keeps, in their order. A blank query keeps every
    // order of the status, also before any texts were made.
    std::vector<size_t> filter(const std::vector<EcommerceOrder>& orders, const QString& status, const QString& query) const;

private:
    QStringList m_texts;
};

// The orders whose number, customer name or phone holds the query (trimmed, any case),
// in their order; a blank query keeps them all. Case folding is Qt's, not SQLite's.
std::vector<EcommerceOrder> filterOrders(const std::vector<EcommerceOrder>& orders, const QString& query);
// The same over the orders of one status (an empty status keeps every status).
std::vector<EcommerceOrder> filterOrders(
    const std::vector<EcommerceOrder>& orders, const QString& status, const QString& query);

struct OrderSummary {
    int orderCount = 0;
    int newCount = 0;
    int openCount = 0;
    double salesTotal = 0;
};
OrderSummary summarise(const std::vector<EcommerceOrder>& orders);

// --- coupons ---
struct CouponDraft {
    QString code;
    QString type;
    double value = 0;
    double minOrder = 0;
    double maxDiscount = 0;
    qint64 usageLimit = 0;
    std::optional<QDateTime> expiresAt;
    QString normalisedCode() const { return code.trimmed().toUpper(); }
};
MaybeRefusal couponRejection(const CouponDraft& draft);
double couponDiscount(const QString& type, double value, double maxDiscount, double orderAmount);
// `now` is local time; a coupon is usable through 23:59:59 local time of its expiry date.
MaybeRefusal couponUsabilityRejection(const std::optional<QDateTime>& expiresAt, bool isActive, qint64 usageLimit,
    qint64 usedCount, const QDateTime& now, double orderAmount = 0, double minOrder = 0);

// --- reviews ---
struct RatingSummary {
    double average = 0;
    int count = 0;
};
RatingSummary approvedRatingSummary(const std::vector<ProductReview>& reviews);

// --- the store profile ---
struct DeliveryArea {
    QString name;
    double charge = 0;
    bool operator==(const DeliveryArea&) const = default;
};
QJsonObject deliveryAreaJson(const DeliveryArea& area);
DeliveryArea deliveryAreaFromJson(const QJsonObject& o);
// An empty, malformed or wrongly shaped text gives no areas; elements that are not
// objects are skipped.
QList<DeliveryArea> decodeDeliveryAreas(const QString& text);
bool isValidSlug(const QString& slug);

// --- variants ---
using Attributes = QList<QPair<QString, QString>>;
// In the order the text holds them (QJsonObject would sort the keys).
Attributes decodeVariantAttributes(const QString& json);
QString variantLabel(const Attributes& attributes);
// The attributes as JSON object text in their order.
QString attributesText(const Attributes& attributes);

// --- brands ---
QString brandKey(const QString& name);
// Brand key to the number of active products naming it.
std::map<QString, int> brandProductCounts(const std::vector<std::pair<QString, bool>>& brandAndActive);
QStringList unlistedBrandNames(const std::vector<StoreBrand>& brands, const std::map<QString, int>& counts);

// --- affiliates ---
struct AffiliateTotals {
    double earned = 0;
    double pending = 0;
    int referrals = 0;
    bool operator==(const AffiliateTotals&) const = default;
};
std::map<QString, AffiliateTotals> foldCommissions(const std::vector<AffiliateCommission>& commissions);

// --- typed input ---
// What an input filter keeps of an edit: the leading part of the text that matches.
// "decimal" ^\d*\.?\d*, "signed" ^-?\d*\.?\d*, "digits" ^\d*, "slug" ^[a-z0-9-]*.
QString leadingMatch(const QString& text, const QString& kind);

} // namespace EcommerceRules

} // namespace brovan
