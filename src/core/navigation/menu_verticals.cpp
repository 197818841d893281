/*
 * Builds the menu entries of the trade verticals as plain data. Each leaf gives an id, a Bangla
 * and an English label, an icon name, a list of permission names and a screen name, and a leaf at
 * the top level ends with a test on AccessControl. The children of the samity group carry no test
 * of their own: the add-on condition stands once, on the group. The lambdas capture nothing, so an
 * entry can outlive the call and be asked about whichever AccessControl it is given.
 */
#include "core/navigation/menu_verticals.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// The id and the tested business type need not be the same word: "manufacturing" is tested against
// "garments". Nor do the permission names have to share the id's prefix, as "lpg" names inventory
// and sales permissions. Check both when copying an entry for a new trade.
QList<MenuEntry> verticalMenuEntries()
{
    // The entries come out in the order written here. The _s literals refer to static text, so
    // building the list again copies no characters.
    return {
        leaf(u"restaurant"_s, u"রেস্টুরেন্ট"_s, u"Restaurant"_s, u"restaurant"_s,
            {u"restaurant.order.create"_s, u"restaurant.menu.manage"_s, u"restaurant.kot.manage"_s,
                u"restaurant.settle"_s},
            u"RestaurantHubScreen"_s, businessTypeIs(u"restaurant"_s)),
        leaf(u"emi"_s, u"কিস্তি বিক্রয়"_s, u"EMI Sales"_s, u"calendar_month"_s,
            {u"sales.invoice.create"_s, u"accounting.payment.create"_s}, u"EmiHubScreen"_s,
            [](const AccessControl& a) {
                // Electronics shops and showrooms sell on instalments through their own hubs.
                const QString t = businessTypeOf(a);
                // The add-on is required and the type can only exclude: "electronics" with the
                // add-on gives false, "pharmacy" with it gives true, and without it the result is
                // false for every type.
                return a.hasAddon(u"emi"_s) && t != u"electronics" && t != u"motorcycle";
            }),
        leaf(u"manufacturing"_s, u"ম্যানুফ্যাকচারিং"_s, u"Manufacturing"_s, u"precision_manufacturing"_s,
            {u"manufacturing.order.view"_s, u"manufacturing.order.create"_s, u"manufacturing.bom.manage"_s},
            u"ManufacturingHubScreen"_s, businessTypeIs(u"garments"_s)),
        leaf(u"lpg"_s, u"এলপিজি ম্যানেজমেন্ট"_s, u"LPG Management"_s, u"propane_tank"_s,
            {u"inventory.stock.view"_s, u"sales.order.view"_s}, u"LpgHubScreen"_s, businessTypeIs(u"lpg"_s)),
        leaf(u"distribution"_s, u"ডিস্ট্রিবিউশন"_s, u"Distribution"_s, u"hub"_s,
            {u"sales.order.view"_s, u"accounting.payment.create"_s}, u"DistributionHubScreen"_s,
            [](const AccessControl& a) {
                // Here either condition is enough, unlike the EMI entry: a distribution company
                // needs no add-on, and a company of another type passes once it has one.
                return businessTypeOf(a) == u"distribution" || a.hasAddon(u"distribution"_s);
            }),
        group(u"samity"_s, u"সমিতি"_s, u"Samity"_s, u"groups"_s,
            {
                leaf(u"samity.dashboard"_s, u"সমিতি ড্যাশবোর্ড"_s, u"Samity Dashboard"_s, u"space_dashboard"_s,
                    {u"samity.member.view"_s, u"samity.loan.view"_s}, u"SamityHubScreen"_s),
                leaf(u"samity.members"_s, u"সদস্য"_s, u"Members"_s, u"people"_s,
                    {u"samity.member.view"_s, u"samity.member.manage"_s}, u"SamityMemberListScreen"_s),
                leaf(u"samity.savings"_s, u"সঞ্চয়"_s, u"Savings"_s, u"savings"_s,
                    {u"samity.savings.view"_s, u"samity.savings.manage"_s, u"samity.savings.transact"_s},
                    u"SavingsAccountListScreen"_s),
                leaf(u"samity.maturity"_s, u"মেয়াদপূর্তি"_s, u"Maturity"_s, u"event_available"_s,
                    {u"samity.savings.view"_s, u"samity.savings.manage"_s}, u"SavingsMaturityScreen"_s),
                leaf(u"samity.loans"_s, u"ঋণ"_s, u"Loans"_s, u"credit_score"_s,
                    {u"samity.loan.view"_s, u"samity.loan.manage"_s, u"samity.loan.approve"_s},
                    u"SamityLoanListScreen"_s),
                leaf(u"samity.collection"_s, u"দৈনিক আদায়"_s, u"Daily Collection"_s, u"payments"_s,
                    {u"samity.report.view"_s}, u"DailyCollectionScreen"_s),
                leaf(u"samity.overdue"_s, u"বকেয়া কিস্তি"_s, u"Overdue"_s, u"warning"_s, {u"samity.report.view"_s},
                    u"OverdueReportScreen"_s),
                leaf(u"samity.setup"_s, u"শাখা ও স্কিম"_s, u"Branches & Schemes"_s, u"settings_applications"_s,
                    {u"samity.member.manage"_s, u"samity.savings.manage"_s, u"samity.loan.manage"_s},
                    u"SamityReferenceDataScreen"_s),
            },
            [](const AccessControl& a) { return a.hasAddon(u"samity"_s); }),
        leaf(u"ecommerce"_s, u"অনলাইন স্টোর"_s, u"Online Store"_s, u"shopping_cart_checkout"_s,
            {u"ecommerce.order.view"_s, u"ecommerce.store.manage"_s}, u"EcommerceHubScreen"_s,
            [](const AccessControl& a) {
                // Unlike the core table's module flags, a missing flag hides the store.
                return a.hasAddon(u"ecommerce"_s) || a.hasFlag(u"ecommerce"_s, false);
            }),
        leaf(u"service"_s, u"সার্ভিস (জব কার্ড)"_s, u"Service (Job Cards)"_s, u"handyman"_s,
            {u"sales.order.view"_s, u"sales.order.create"_s}, u"ServiceHubScreen"_s, businessTypeIs(u"service"_s)),
        leaf(u"pharmacy"_s, u"ফার্মেসি"_s, u"Pharmacy"_s, u"local_pharmacy"_s,
            {u"pharmacy.sale.create"_s, u"pharmacy.batch.manage"_s, u"pharmacy.return.manage"_s},
            u"PharmacyHubScreen"_s, businessTypeIs(u"pharmacy"_s)),
    };
}

} // namespace brovan
