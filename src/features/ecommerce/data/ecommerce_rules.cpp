/*
 * Decides what the online store accepts and derives its figures, working only on the values passed
 * in, with no database access. The checks return a `MaybeRefusal`: no value means accepted,
 * otherwise a translation key with its arguments, which becomes text only when `text()` is called.
 * Within a check the first failing test decides the message, so the order of the tests matters.
 * The rest filters and sums orders, reviews, brands and commissions, and converts delivery areas
 * and variant attributes to and from JSON, where unreadable input gives an empty result instead of
 * an error.
 */
#include "features/ecommerce/data/ecommerce_rules.h"

#include "core/l10n/localization.h"
#include "core/network/json_read.h"
#include "core/utils/rounding.h"
#include "features/inventory/data/catalogue_json.h"
#include "core/utils/business_day.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString StoreRefusal::text() const
{
    return Localization::instance().t(key, args);
}

namespace EcommerceRules {

namespace {

MaybeRefusal storeRefusal(const QString& key, QVariantMap args = {})
{
    return StoreRefusal{key, std::move(args)};
}

// Each translation key is the prefix followed by the code, such as
// `ui_ecommerce.enum.order_status.pending`, so a code added to a list needs a matching
// translation. The pairs keep the order of `codes` and are translated again on each call.
QList<QPair<QString, QString>> labelsOf(const QString& prefix, const QStringList& codes)
{
    QList<QPair<QString, QString>> out;
    for (const QString& c : codes)
        out.append({c, Localization::instance().t(prefix + c)});
    return out;
}

} // namespace

const QStringList& orderStatuses()
{
    static const QStringList list{
        u"pending"_s, u"confirmed"_s, u"processing"_s, u"shipped"_s, u"delivered"_s, u"cancelled"_s};
    return list;
}

// `pending` is left out, so an order can never be set back to it: `orderStatusRejection` tests the
// requested status against this list.
const QStringList& settableStatuses()
{
    static const QStringList list{u"confirmed"_s, u"processing"_s, u"shipped"_s, u"delivered"_s, u"cancelled"_s};
    return list;
}

bool isTerminalStatus(const QString& status)
{
    return status == u"delivered"_s || status == u"cancelled"_s;
}

// A delivered or cancelled order gets no choices. Otherwise each settable status but the current
// one is offered, earlier ones too: `shipped` still offers `confirmed` and `processing`. For
// `pending`, which is not in the list, nothing is removed and all five remain.
QStringList allowedNextStatuses(const QString& current)
{
    if (isTerminalStatus(current))
        return {};
    QStringList out = settableStatuses();
    out.removeAll(current);
    return out;
}

// The locked states are tested first, so cancelling a cancelled order reports the lock and not
// "already in status". Likewise `pending` to `pending` is refused as not settable, because that
// test precedes the comparison with the current status.
MaybeRefusal orderStatusRejection(const QString& current, const QString& next)
{
    if (current == u"cancelled"_s)
        return storeRefusal(u"ui_ecommerce.error.cancelled_order_locked"_s);
    if (current == u"delivered"_s)
        return storeRefusal(u"ui_ecommerce.error.delivered_order_locked"_s);
    if (!settableStatuses().contains(next))
        return storeRefusal(u"ui_ecommerce.error.status_not_settable"_s);
    if (next == current)
        return storeRefusal(u"ui_ecommerce.error.order_already_in_status"_s);
    return std::nullopt;
}

QList<QPair<QString, QString>> orderStatusLabels()
{
    return labelsOf(u"ui_ecommerce.enum.order_status."_s, orderStatuses());
}

QList<QPair<QString, QString>> paymentStatusLabels()
{
    return labelsOf(u"ui_ecommerce.enum.payment_status."_s, {u"unpaid"_s, u"paid"_s, u"refunded"_s});
}

QList<QPair<QString, QString>> paymentMethodLabels()
{
    return labelsOf(u"ui_ecommerce.enum.payment_method."_s, {u"cod"_s, u"online"_s});
}

QList<QPair<QString, QString>> couponTypeLabels()
{
    return labelsOf(u"ui_ecommerce.enum.coupon_type."_s, {u"percent"_s, u"fixed"_s});
}

QList<QPair<QString, QString>> reviewStatusLabels()
{
    return labelsOf(u"ui_ecommerce.enum.review_status."_s, {u"pending"_s, u"approved"_s, u"rejected"_s});
}

// A code without a label is returned as it is, so an unknown status still shows something.
QString label(const QList<QPair<QString, QString>>& labels, const QString& code)
{
    for (const auto& [c, text] : labels)
        if (c == code)
            return text;
    return code;
}

// Folds the searchable fields of each order once, so that repeated queries need not do it again.
// Entry i belongs to `orders[i]`, a pairing `filter` relies on.
OrderSearchTexts::OrderSearchTexts(const std::vector<EcommerceOrder>& orders)
{
    m_texts.reserve(qsizetype(orders.size()));
    // The fields parted by a control character no typed search holds, so a query never
    // matches across two fields.
    constexpr QChar kPart(u'\u0001');
    for (const EcommerceOrder& o : orders)
        m_texts << (o.orderNumber + kPart + o.customerName + kPart + o.customerPhone).toCaseFolded();
}

// Returns positions in `orders`, ascending, not copies. The vector must hold the same orders in
// the same sequence as the one given to the constructor, or the texts belong to other orders. An
// empty status or a blank query leaves that condition out; when both are given, both must hold.
std::vector<size_t> OrderSearchTexts::filter(
    const std::vector<EcommerceOrder>& orders, const QString& status, const QString& query) const
{
    const QString q = query.trimmed().toCaseFolded();
    std::vector<size_t> out;
    for (size_t i = 0; i < orders.size(); ++i) {
        if (!status.isEmpty() && orders[i].status != status)
            continue;
        // The bounds test comes before `at()`: an order added after the texts were built has no
        // entry and cannot match a query.
        if (!q.isEmpty() && (i >= size_t(m_texts.size()) || !m_texts.at(qsizetype(i)).contains(q)))
            continue;
        out.push_back(i);
    }
    return out;
}

std::vector<EcommerceOrder> filterOrders(const std::vector<EcommerceOrder>& orders, const QString& query)
{
    return filterOrders(orders, QString(), query);
}

std::vector<EcommerceOrder> filterOrders(
    const std::vector<EcommerceOrder>& orders, const QString& status, const QString& query)
{
    std::vector<EcommerceOrder> out;
    // The texts are built for this one call. `filter` returns its vector by value, so the loop
    // does not depend on the temporary object.
    for (size_t i : OrderSearchTexts(orders).filter(orders, status, query))
        out.push_back(orders[i]);
    return out;
}

// The counts overlap, since a pending order is both new and open. With orders of 100 pending, 200
// delivered and 50 cancelled, the result is 3 orders, 1 new, 1 open and a sales total of 300.
OrderSummary summarise(const std::vector<EcommerceOrder>& orders)
{
    OrderSummary s;
    s.orderCount = int(orders.size());
    for (const EcommerceOrder& o : orders) {
        if (o.status == u"pending"_s)
            ++s.newCount;
        if (!isTerminalStatus(o.status))
            ++s.openCount;
        if (o.status != u"cancelled"_s)
            s.salesTotal += o.totalAmount;
    }
    return s;
}

MaybeRefusal couponRejection(const CouponDraft& d)
{
    if (d.normalisedCode().isEmpty())
        return storeRefusal(u"ui_ecommerce.error.coupon_code_required"_s);
    if (d.type != u"percent"_s && d.type != u"fixed"_s)
        return storeRefusal(u"ui_ecommerce.error.invalid_coupon_type"_s);
    if (!std::isfinite(d.value) || !(d.value > 0))
        return storeRefusal(u"ui_ecommerce.error.discount_positive"_s);
    // Exactly 100 percent is allowed, and a fixed value has no upper bound here; `couponDiscount`
    // cuts it to the order amount.
    if (d.type == u"percent"_s && d.value > 100)
        return storeRefusal(u"ui_ecommerce.error.percent_max"_s);
    // A figure that is no number is refused like a negative one, never stored.
    if (!std::isfinite(d.minOrder) || d.minOrder < 0)
        return storeRefusal(u"ui_ecommerce.error.min_order_negative"_s);
    if (!std::isfinite(d.maxDiscount) || d.maxDiscount < 0)
        return storeRefusal(u"ui_ecommerce.error.max_discount_negative"_s);
    // Zero passes for the limit and the maximum discount, where it means none: the functions below
    // apply either only when it is above zero.
    if (d.usageLimit < 0)
        return storeRefusal(u"ui_ecommerce.error.usage_limit_negative"_s);
    return std::nullopt;
}

// Any type but `percent` counts as a fixed amount. 15 percent of 1000 is 150, and a maximum of 100
// brings it to 100; a fixed 500 on an order of 300 gives 300.
double couponDiscount(const QString& type, double value, double maxDiscount, double orderAmount)
{
    double d = type == u"percent"_s ? orderAmount * value / 100 : value;
    if (maxDiscount > 0 && d > maxDiscount)
        d = maxDiscount;
    if (d > orderAmount)
        d = orderAmount;
    // This has to follow the cut to the order amount, since a negative order amount would
    // otherwise come out as a negative discount.
    if (d < 0)
        d = 0;
    return Rounding::halfUp(Rounding::finiteOr0(d), 2);
}

MaybeRefusal couponUsabilityRejection(const std::optional<QDateTime>& expiresAt, bool isActive, qint64 usageLimit,
    qint64 usedCount, const QDateTime& now, double orderAmount, double minOrder)
{
    if (!isActive)
        return storeRefusal(u"ui_ecommerce.error.invalid_coupon_code"_s);
    // A missing or invalid expiry means the coupon does not expire.
    if (expiresAt && expiresAt->isValid()) {
        // The expiry's own business day, to its last second.
        if (now >= BusinessDay::endOf(BusinessDay::dayOf(*expiresAt)))
            return storeRefusal(u"ui_ecommerce.error.coupon_expired"_s);
    }
    // With a limit of 5, a coupon used 4 times still passes and one used 5 times is refused.
    if (usageLimit > 0 && usedCount >= usageLimit)
        return storeRefusal(u"ui_ecommerce.error.coupon_limit_reached"_s);
    // An order exactly at the minimum passes. The minimum goes along as an argument for the
    // translated message.
    if (orderAmount < minOrder)
        return storeRefusal(u"ui_ecommerce.error.min_order"_s, {{u"amount"_s, minOrder}});
    return std::nullopt;
}

// Only approved reviews count, and the average is not rounded: ratings 5, 4 and 4 give 13 / 3,
// about 4.33.
RatingSummary approvedRatingSummary(const std::vector<ProductReview>& reviews)
{
    qint64 sum = 0;
    int count = 0;
    for (const ProductReview& r : reviews)
        if (r.status == u"approved"_s) {
            sum += r.rating;
            ++count;
        }
    // Without an approved review the division below would be by zero.
    if (count == 0)
        return {};
    return {double(sum) / count, count};
}

QJsonObject deliveryAreaJson(const DeliveryArea& area)
{
    return {{u"name"_s, area.name}, {u"charge"_s, area.charge}};
}

// Accepts loosely typed members: a name stored as the number 12 becomes "12", and a charge may be
// a number or a text such as " 60 ". A charge text that does not parse becomes 0, while an absent
// member leaves the default of `DeliveryArea`.
DeliveryArea deliveryAreaFromJson(const QJsonObject& o)
{
    DeliveryArea a;
    const QJsonValue name = o.value(u"name"_s);
    if (!name.isUndefined() && !name.isNull())
        a.name = name.isString() ? name.toString() : name.toVariant().toString();
    const QJsonValue charge = o.value(u"charge"_s);
    if (charge.isDouble())
        a.charge = Rounding::finiteOr0(charge.toDouble());
    else if (charge.isString()) {
        bool ok = false;
        const double v = charge.toString().trimmed().toDouble(&ok);
        a.charge = ok ? Rounding::finiteOr0(v) : 0;
    }
    return a;
}

// Empty text, broken JSON and a document that is no array all give an empty list, so the caller
// cannot tell them apart. Elements that are no objects are skipped and the others keep their
// order.
QList<DeliveryArea> decodeDeliveryAreas(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        return {};
    QList<DeliveryArea> out;
    for (const QJsonValue& v : doc.array())
        if (v.isObject())
            out.append(deliveryAreaFromJson(v.toObject()));
    return out;
}

// Accepts "my-shop-2" but not "-shop", "my--shop" or "Shop". The `slug` kind of `leadingMatch` is
// looser and lets a trailing hyphen through, so its result still needs this test.
bool isValidSlug(const QString& slug)
{
    static const QRegularExpression pattern(u"^[a-z0-9]+(?:-[a-z0-9]+)*$"_s);
    return pattern.match(slug).hasMatch();
}

namespace {

// A member's value as attribute text: null is empty, 2 is "2", 2.5 "2.5", true "true".
// A number is written with 15 significant digits (0.1 stays "0.1"); any other value as
// the shared reader writes it.
QString attributeValueText(const QJsonValue& v)
{
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return JsonRead::looseText(v);
}

} // namespace

Attributes decodeVariantAttributes(const QString& json)
{
    if (json.isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject())
        return {};
    const QJsonObject object = doc.object();
    Attributes pairs;
    for (auto it = object.begin(); it != object.end(); ++it)
        pairs.append({it.key(), attributeValueText(it.value())});
    // QJsonObject sorts its keys: the order of entry is read from the text itself.
    const QList<QStringList> orders = CatalogueJson::memberKeyOrders((u"{\"a\":"_s + json + u"}"_s).toUtf8(), u"a"_s);
    // For {"Size":"M","Color":"Red"} the loop above yields Color before Size, and this puts Size
    // first again. If no key order was found, the sorted pairs are returned.
    return orders.isEmpty() ? pairs : CatalogueJson::inKeyOrder(pairs, orders.first());
}

QString variantLabel(const Attributes& attributes)
{
    QStringList parts;
    for (const auto& [name, value] : attributes)
        parts << name + u": "_s + value;
    return parts.join(u" · "_s);
}

QString attributesText(const Attributes& attributes)
{
    // {"a":{...}} with the pairs in their order; the inner object is the text.
    const QString wrapped = QString::fromUtf8(CatalogueJson::textWithOrderedMember(QJsonObject{}, u"a"_s, attributes));
    // The 5 characters of {"a": are dropped in front and one closing brace at the end, hence the
    // size minus 6. This holds only while the JSON is written without spaces.
    return wrapped.mid(5, wrapped.size() - 6);
}

// Both the product counts and the listed brands go through this key, so " ACME " and "acme" are
// the same brand. Changing it on one side only would make listed brands appear unlisted.
QString brandKey(const QString& name)
{
    return name.trimmed().toLower();
}

// Inactive products and blank brand names are passed over before the map is touched, so each key
// present has a count of at least 1.
std::map<QString, int> brandProductCounts(const std::vector<std::pair<QString, bool>>& brandAndActive)
{
    std::map<QString, int> counts;
    for (const auto& [brand, active] : brandAndActive) {
        if (!active)
            continue;
        const QString key = brandKey(brand);
        if (!key.isEmpty())
            ++counts[key];
    }
    return counts;
}

// Returns folded keys, not the spelling used on the products. With counts for "acme" and "zeta"
// and a listed brand "Acme", the result is "zeta".
QStringList unlistedBrandNames(const std::vector<StoreBrand>& brands, const std::map<QString, int>& counts)
{
    QSet<QString> listed;
    for (const StoreBrand& b : brands)
        listed.insert(brandKey(b.name));
    QStringList out;
    for (const auto& [key, count] : counts)
        if (!listed.contains(key))
            out << key;
    return out; // the map's order is ascending already
}

// The map entry is created inside the two status branches, so an affiliate whose commissions all
// have other statuses is absent from the result. One earned commission of 50 and one pending of 20
// give earned 50, pending 20 and 2 referrals.
std::map<QString, AffiliateTotals> foldCommissions(const std::vector<AffiliateCommission>& commissions)
{
    std::map<QString, AffiliateTotals> out;
    for (const AffiliateCommission& c : commissions) {
        if (!c.affiliateRemoteId || c.affiliateRemoteId->isEmpty())
            continue;
        if (c.status == u"earned"_s) {
            AffiliateTotals& t = out[*c.affiliateRemoteId];
            t.earned += c.commissionAmount;
            ++t.referrals;
        } else if (c.status == u"pending"_s) {
            AffiliateTotals& t = out[*c.affiliateRemoteId];
            t.pending += c.commissionAmount;
            ++t.referrals;
        }
    }
    return out;
}

// Returns the longest start of the text that fits the kind, and an empty string if nothing does.
// As decimal, "12.5kg" gives "12.5", "1.2.3" gives "1.2" and "-3" gives nothing; as `signed`, "-3"
// stays whole. Each part of the patterns is optional, so half-typed input such as "-" or "12." is
// kept.
QString leadingMatch(const QString& text, const QString& kind)
{
    // Bengali digits are digits too: the shared number reader takes them.
    constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression decimal(u"^\\d*\\.?\\d*"_s, unicode);
    static const QRegularExpression signedDecimal(u"^-?\\d*\\.?\\d*"_s, unicode);
    static const QRegularExpression digits(u"^\\d*"_s, unicode);
    static const QRegularExpression slug(u"^[a-z0-9-]*"_s);
    // Any kind not named here falls back to the unsigned decimal pattern.
    const QRegularExpression* re = kind == u"signed"_s ? &signedDecimal
        : kind == u"digits"_s                          ? &digits
        : kind == u"slug"_s                            ? &slug
                                                       : &decimal;
    return re->match(text).captured(0);
}

} // namespace EcommerceRules

} // namespace brovan
