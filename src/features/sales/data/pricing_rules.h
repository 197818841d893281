#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/generated/documents.g.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

// Promotion, slab and target arithmetic of the sales side: pure functions without state
// or database access. Promotion amounts are rounded half up to two decimals, each one
// as it is worked out; nothing else is rounded here.

// A promotion that gave a discount, with what it gave (already two-decimal).
struct AppliedPromotion {
    QString name;
    double amount = 0;
    // Its Bengali name, for the Bengali pages' rows (empty when it has none).
    QString nameBn;
    bool operator==(const AppliedPromotion&) const = default;
};

// A cart line as the promotions see it.
struct PromotionLine {
    qint64 productId = 0;
    double quantity = 0;
    double unitPrice = 0;
};

struct BestPromotion {
    double discount = 0;
    const Promotion* promotion = nullptr; // points into the list given
};

struct PromotionOutcome {
    std::vector<AppliedPromotion> applied; // line promotions in line order, then the bill's
    double total = 0;                      // two-decimal, at most the bill amount
    // What each line's own product promotion gave (two-decimal, 0 for none), in the
    // order of the lines given: it lowers that line alone, never the others' VAT base.
    std::vector<double> lineDiscounts;
};

// The discount one promotion gives: 0 when inactive, outside its days (local calendar
// dates of `at`, both ends included), meant for another product, or below its minimum
// bill; otherwise the type's amount cut to the line amount, rounded to two decimals.
double promotionDiscount(const Promotion& p, const QDateTime& at, std::optional<qint64> productId, double billAmount,
    double quantity, double unitPrice);
// The first of the promotions giving the strictly greatest discount above 0.
BestPromotion bestPromotion(const std::vector<Promotion>& list, const QDateTime& at, std::optional<qint64> productId,
    double billAmount, double quantity, double unitPrice);
// The best product promotion per line and one bill promotion on the whole gross.
PromotionOutcome applyPromotions(
    const std::vector<Promotion>& list, const std::vector<PromotionLine>& lines, const QDateTime& at);

// A list of promotions made ready for pricing many carts: each promotion's local start
// and end days are worked out once and the product promotions are indexed by product,
// so a cart change costs a look-up per line instead of a pass over every promotion.
// Gives exactly what applyPromotions gives over the same list.
class PreparedPromotions {
public:
    PreparedPromotions() = default;
    explicit PreparedPromotions(std::vector<Promotion> list);

    const std::vector<Promotion>& list() const { return m_list; }
    bool isEmpty() const { return m_list.empty(); }
    PromotionOutcome apply(const std::vector<PromotionLine>& lines, const QDateTime& at) const;
    // The promotions in force on the local day of `at` (active, within their days).
    std::vector<Promotion> activeOn(const QDateTime& at) const;

private:
    struct Entry {
        std::optional<QDate> start;
        std::optional<QDate> end;
    };
    bool inForce(int index, const QDate& today) const;
    double discountOf(int index, const QDate& today, double billAmount, double quantity, double unitPrice) const;

    std::vector<Promotion> m_list;
    std::vector<Entry> m_days;
    QHash<qint64, std::vector<int>> m_byProduct; // list order kept
    std::vector<int> m_bill;
};

// The unit price of the slab with the greatest minimum quantity not above `quantity`
// (the first such slab in list order), or none.
std::optional<double> slabPrice(const std::vector<PriceListItem>& slabs, qint64 productId, double quantity);

// How far one sales target has got.
struct TargetProgress {
    SalesTarget target;
    double achieved = 0;
    bool wholeShop = false;
    // Achieved share of the target, 0..1 (0 for a target of 0 or less).
    double fraction() const;
};
// Month by month sales (base currency, voided, cancelled and draft invoices left out)
// against each target, in the given order. A salesperson's target shows 0: invoices
// name no salesperson.
std::vector<TargetProgress> targetProgress(const std::vector<SalesTarget>& targets, const std::vector<Invoice>& invoices);

// A bill discount spread over lines by their share of the gross: each line's amount is
// rounded to four decimals and given as a percent of its gross (0 for a line worth 0),
// the percent itself unrounded. The cart's VAT and a local invoice's line discounts
// both come from it.
std::vector<double> spreadDiscountPercents(const std::vector<PromotionLine>& lines, double discount);

// Whether a customer of this tier is priced wholesale: a "wholesale" tier is, any other
// tier is not, and no tier (walk-in, or a tier left blank) follows the shop's trade
// type. The counter's tiles, its cart and the new-sale screen all ask this one rule.
bool pricesWholesale(const std::optional<QString>& customerTier, const QString& tradeType);

// A period month as targets store it: four-digit year, "-", month 01 to 12.
bool isPeriodMonth(const QString& text);

} // namespace brovan
