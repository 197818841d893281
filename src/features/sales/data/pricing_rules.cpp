/*
 * Works out what promotions, quantity slabs and sales targets come to for a cart or a set of
 * invoices, from values handed in. The one-promotion path (promotionDiscount, bestPromotion) and
 * PreparedPromotions both check the switch and the days first and then share typedDiscount, so a
 * change to the arithmetic there reaches both. The PreparedPromotions constructor builds its
 * tables from positions in m_list, so that list must keep its order and size afterwards. apply
 * sums the gross, picks one winner per line from the product index, then one for the bill, and
 * cuts the sum to the gross.
 */
#include "features/sales/data/pricing_rules.h"

#include "core/utils/fx.h"
#include "core/utils/rounding.h"
#include "core/utils/business_day.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// A missing or invalid time becomes no bound, which withinDays reads as open on that side.
std::optional<QDate> localDayOf(const std::optional<QDateTime>& t)
{
    if (!t || !t->isValid())
        return std::nullopt;
    return BusinessDay::dayOf(*t);
}

// With a start of 1 May and an end of 3 May, 3 May still passes and 4 May does not. A start later
// than the end lets no day through.
bool withinDays(const std::optional<QDate>& start, const std::optional<QDate>& end, const QDate& today)
{
    if (start && today < *start)
        return false;
    if (end && today > *end)
        return false;
    return true;
}

// Steps 4 to 7 of a promotion's discount, once it is known to be in force for the line.
double typedDiscount(const Promotion& p, double billAmount, double quantity, double unitPrice)
{
    // The minimum is compared with the whole bill, not with the line: with a minimum of 500, a
    // bill of exactly 500 qualifies. A minimum of 0 or less means none.
    if (p.minAmount > 0 && billAmount < p.minAmount)
        return 0;
    const double lineAmount = quantity * unitPrice;
    double raw = 0;
    // A type that matches none of these names leaves raw at 0 and so gives no discount.
    if (p.type == u"percent")
        raw = p.value / 100 * lineAmount;
    else if (p.type == u"flat")
        raw = p.value;
    else if (p.type == u"buy_x_get_y") {
        // Both quantities must be positive, which also keeps the divisor above 0. Buy 2 get 1 at a
        // price of 50 with 7 units: floor(7 / 3) = 2 full groups, so 2 free units and 100 off.
        if (p.buyQty > 0 && p.getQty > 0)
            raw = std::floor(quantity / (p.buyQty + p.getQty)) * p.getQty * unitPrice;
    }
    // Written as a negated comparison so that a NaN ends here as well as zero and negative
    // amounts.
    if (!(raw > 0))
        return 0;
    // A flat 100 on a line worth 60 gives 60, so a line never goes below zero.
    if (raw > lineAmount)
        raw = lineAmount;
    return Rounding::halfUp(raw, 2);
}

} // namespace

double promotionDiscount(const Promotion& p, const QDateTime& at, std::optional<qint64> productId, double billAmount,
    double quantity, double unitPrice)
{
    if (!p.isActive)
        return 0;
    if (!withinDays(localDayOf(p.startDate), localDayOf(p.endDate), BusinessDay::dayOf(at)))
        return 0;
    // A promotion without a product passes for any line. One with a product needs that same id, so
    // a call that names no product gets 0 from it.
    if (p.productId && p.productId != productId)
        return 0;
    return typedDiscount(p, billAmount, quantity, unitPrice);
}

BestPromotion bestPromotion(const std::vector<Promotion>& list, const QDateTime& at, std::optional<qint64> productId,
    double billAmount, double quantity, double unitPrice)
{
    BestPromotion best;
    for (const Promotion& p : list) {
        const double d = promotionDiscount(p, at, productId, billAmount, quantity, unitPrice);
        // Starting from 0 with a strict comparison, a tie keeps the earlier promotion, and when
        // nothing gives a discount the pointer stays null. The pointer is good only as long as the
        // caller's list is alive and unchanged.
        if (d > best.discount) {
            best.discount = d;
            best.promotion = &p;
        }
    }
    return best;
}

PromotionOutcome applyPromotions(
    const std::vector<Promotion>& list, const std::vector<PromotionLine>& lines, const QDateTime& at)
{
    // Copies and indexes the list on each call; a caller pricing many carts over one list saves
    // that work by keeping a PreparedPromotions.
    return PreparedPromotions(list).apply(lines, at);
}

PreparedPromotions::PreparedPromotions(std::vector<Promotion> list) : m_list(std::move(list))
{
    m_days.reserve(m_list.size());
    for (int i = 0; i < int(m_list.size()); ++i) {
        const Promotion& p = m_list[size_t(i)];
        // One entry is pushed per promotion, in list order, because inForce uses the same index
        // for m_days and m_list.
        m_days.push_back({localDayOf(p.startDate), localDayOf(p.endDate)});
        if (p.productId)
            m_byProduct[*p.productId].push_back(i);
        else
            m_bill.push_back(i);
    }
}

bool PreparedPromotions::inForce(int index, const QDate& today) const
{
    const Entry& e = m_days[size_t(index)];
    return m_list[size_t(index)].isActive && withinDays(e.start, e.end, today);
}

// Does not check the product: the caller must take the index from m_byProduct for that line's
// product, or from m_bill.
double PreparedPromotions::discountOf(
    int index, const QDate& today, double billAmount, double quantity, double unitPrice) const
{
    if (!inForce(index, today))
        return 0;
    return typedDiscount(m_list[size_t(index)], billAmount, quantity, unitPrice);
}

PromotionOutcome PreparedPromotions::apply(const std::vector<PromotionLine>& lines, const QDateTime& at) const
{
    PromotionOutcome out;
    // One figure per line given, also when nothing is given: the cart reads them by
    // position, and a cart worth nothing (a line priced 0) still has its lines.
    out.lineDiscounts.assign(lines.size(), 0.0);
    double bill = 0;
    for (const PromotionLine& l : lines)
        bill += l.quantity * l.unitPrice;
    if (!(bill > 0))
        return out;
    const QDate today = BusinessDay::dayOf(at);
    double total = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const PromotionLine& l = lines[n];
        const auto it = m_byProduct.constFind(l.productId);
        if (it == m_byProduct.constEnd())
            continue;
        double best = 0;
        int bestIndex = -1;
        for (int i : *it) {
            // The minimum is judged on the whole bill while the amount comes from this line alone.
            // Two lines of the same product are priced separately, so a flat 50 can be given on
            // both.
            const double d = discountOf(i, today, bill, l.quantity, l.unitPrice);
            if (d > best) {
                best = d;
                bestIndex = i;
            }
        }
        if (bestIndex >= 0) {
            out.applied.push_back({m_list[size_t(bestIndex)].name, best, m_list[size_t(bestIndex)].nameBn.value_or(QString())});
            out.lineDiscounts[n] = best;
            total += best;
        }
    }
    // The bill promotion is judged on the whole gross as one unit at the bill's price.
    double bestBill = 0;
    int billIndex = -1;
    for (int i : m_bill) {
        // The gross here is taken before the line discounts: 10 percent on a bill of 2000 gives
        // 200 even when lines were already lowered.
        const double d = discountOf(i, today, bill, 1, bill);
        if (d > bestBill) {
            bestBill = d;
            billIndex = i;
        }
    }
    if (billIndex >= 0) {
        out.applied.push_back({m_list[size_t(billIndex)].name, bestBill, m_list[size_t(billIndex)].nameBn.value_or(QString())});
        total += bestBill;
    }
    // Line and bill discounts can together pass the gross: 60 and 60 on a bill of 100 give a total
    // of 100. The amounts in applied and lineDiscounts stay uncut.
    out.total = Rounding::halfUp(std::min(total, bill), 2);
    return out;
}

std::vector<Promotion> PreparedPromotions::activeOn(const QDateTime& at) const
{
    const QDate today = BusinessDay::dayOf(at);
    std::vector<Promotion> out;
    for (int i = 0; i < int(m_list.size()); ++i)
        if (inForce(i, today))
            out.push_back(m_list[size_t(i)]);
    return out;
}

std::optional<double> slabPrice(const std::vector<PriceListItem>& slabs, qint64 productId, double quantity)
{
    const PriceListItem* found = nullptr;
    // The slabs may come in any order. With minimums 1, 10 and 50, a quantity of 12 takes the slab
    // of 10; a quantity below the smallest minimum finds none.
    for (const PriceListItem& s : slabs)
        if (s.productId == productId && s.minQty <= quantity && (!found || s.minQty > found->minQty))
            found = &s;
    if (!found)
        return std::nullopt;
    return found->unitPrice;
}

double TargetProgress::fraction() const
{
    // Keeps the division away from a target of zero, and a NaN target gives 0 too.
    if (!(target.targetAmount > 0))
        return 0;
    return std::clamp(achieved / target.targetAmount, 0.0, 1.0);
}

std::vector<TargetProgress> targetProgress(const std::vector<SalesTarget>& targets, const std::vector<Invoice>& invoices)
{
    QHash<QString, double> byMonth;
    for (const Invoice& inv : invoices) {
        const QString status = inv.status.toLower();
        if (status == u"voided" || status == u"cancelled" || status == u"draft")
            continue;
        const QDate day = BusinessDay::dayOf(inv.createdAt);
        // The key must have the same form as a target's periodMonth, or the look-up below finds
        // nothing: March 2025 becomes "2025-03", with the month padded to two digits.
        const QString key = QString::number(day.year()) + u'-' + QString::number(day.month()).rightJustified(2, u'0');
        byMonth[key] += InvoiceFx::grandTotalBase(inv);
    }
    std::vector<TargetProgress> out;
    out.reserve(targets.size());
    for (const SalesTarget& t : targets) {
        const bool wholeShop = !t.employeeId.has_value();
        out.push_back({t, wholeShop ? byMonth.value(t.periodMonth, 0.0) : 0.0, wholeShop});
    }
    return out;
}

std::vector<double> spreadDiscountPercents(const std::vector<PromotionLine>& lines, double discount)
{
    double gross = 0;
    for (const PromotionLine& l : lines)
        gross += l.quantity * l.unitPrice;
    std::vector<double> out;
    out.reserve(lines.size());
    for (const PromotionLine& l : lines) {
        const double g = l.quantity * l.unitPrice;
        // A discount of 40 over lines worth 300 and 100 is shared as 30 and 10, which is 10
        // percent of each. The gross check avoids dividing by zero when the lines come to nothing.
        const double share = gross > 0 ? g / gross : 0;
        const double amount = Rounding::halfUp(discount * share, 4);
        out.push_back(g > 0 ? amount / g * 100 : 0);
    }
    return out;
}

bool pricesWholesale(const std::optional<QString>& customerTier, const QString& tradeType)
{
    const QString tier = customerTier.value_or(QString()).trimmed();
    // The comparison is exact, including letter case; a tier of blanks counts as none after
    // trimming.
    return tier.isEmpty() ? tradeType == u"wholesale"_s : tier == u"wholesale"_s;
}

bool isPeriodMonth(const QString& text)
{
    static const QRegularExpression pattern(u"^\\d{4}-(0[1-9]|1[0-2])$"_s);
    return pattern.match(text).hasMatch();
}

} // namespace brovan
