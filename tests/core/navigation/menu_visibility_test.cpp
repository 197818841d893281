// Which menu entries a user sees: every entry with and without its permissions, and
// the business types, module flags and add-ons that the tables name.
#include "core/navigation/menu_registry.h"
#include "menu_support.h"

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QSet>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {
// Checks which menu entries an AccessControl lets through. Each test builds the menu afresh with
// buildMenu and asks its entries visibleFor and visibleChildren against a company made by
// accessFor from permissions, business type, flags and add-ons. The first two tests take their
// expectations from the table itself, so new entries are covered without edits, while the
// parameterised cases pin hand-written ids for particular companies. The later tests cover the
// predicates, the labels and what openSpec returns. visibleIds joins the two halves by flattening
// groups and children into one set of ids.
QSet<QString> visibleIds(const AccessControl& a)
{
    QSet<QString> ids;
    for (const auto& e : buildMenu()) {
        // Skipping a hidden top entry skips its children too, so a child's id in the result means
        // that its group is visible as well.
        if (!e.visibleFor(a))
            continue;
        ids << e.id;
        for (const auto& c : e.visibleChildren(a))
            ids << c.id;
    }
    return ids;
}

// A company for which the entry's (and its group's) condition holds, found among the
// business types and switches that the tables name.
std::optional<AccessControl> companyFor(const MenuEntry& leafEntry, const MenuEntry* parent, QStringList perms)
{
    // The order matters, because the first type that satisfies both conditions is returned. An
    // entry with no condition of its own or on its group gets "general".
    static const QStringList types{u"general"_s, u"retail"_s, u"grocery"_s, u"wholesale"_s, u"pharmacy"_s,
        u"restaurant"_s, u"garments"_s, u"electronics"_s, u"motorcycle"_s, u"lpg"_s, u"distribution"_s,
        u"service"_s};
    for (const auto& t : types) {
        // The flags stay empty and three add-ons are on for every type tried. The permissions are
        // only carried along: a returned company says that the conditions hold, not that the user
        // is admitted.
        const auto a = accessFor(perms, t, {}, {u"samity"_s, u"ecommerce"_s, u"emi"_s});
        if ((!leafEntry.when || leafEntry.when(a)) && (!parent || !parent->when || parent->when(a)))
            return a;
    }
    // No listed type satisfies the condition. A new entry tied to a type or add-on not tried above
    // ends here and stops the calling test at its ASSERT.
    return std::nullopt;
}
} // namespace

TEST(MenuVisibility, EveryLeafNeedsOneOfItsPermissions)
{
    // Held in a variable because parent points into this list while the inner loops run.
    const auto menu = buildMenu();
    int checked = 0;
    for (const auto& top : menu) {
        // A top entry without children becomes a list of one, so grouped and ungrouped entries go
        // through the same checks.
        const QList<MenuEntry> leaves = top.isGroup() ? top.children : QList<MenuEntry>{top};
        for (const auto& l : leaves) {
            const MenuEntry* parent = top.isGroup() ? &top : nullptr;
            // Each single permission of the entry admits the user.
            for (const auto& p : l.permissions) {
                // One permission at a time shows that the list means "any of these": an entry with
                // two permissions is tried twice, each time without the other.
                const auto a = companyFor(l, parent, {p});
                // Fatal, because the optional is dereferenced next.
                ASSERT_TRUE(a) << qPrintable(l.id);
                EXPECT_TRUE(l.visibleFor(*a)) << qPrintable(l.id + u" with "_s + p);
                if (parent) {
                    // A visible leaf inside a hidden group could not be reached, so the group must
                    // open for the same single permission.
                    EXPECT_TRUE(parent->visibleFor(*a)) << qPrintable(parent->id + u" for "_s + l.id);
                }
            }
            // A user holding only unrelated permissions does not see it.
            const auto without = companyFor(l, parent, {u"unrelated.thing.view"_s});
            ASSERT_TRUE(without);
            // The equality covers both kinds of entry: one that lists permissions must be hidden
            // here, and one that lists none must stay visible.
            EXPECT_EQ(l.visibleFor(*without), l.permissions.isEmpty()) << qPrintable(l.id);
            // Before a profile is fetched every permission check passes.
            ModuleAccess m = without->moduleAccess();
            // Only the profile is swapped. The module access is kept from a company whose
            // condition holds, so a failure here can only come from the permission check.
            EXPECT_TRUE(l.visibleFor(AccessControl(m, SessionProfile::initial()))) << qPrintable(l.id);
            ++checked;
        }
    }
    // Guards against a menu that is empty or cut short, for which the loops above would pass
    // without checking anything. At least 91 leaves are needed.
    EXPECT_GT(checked, 90);
}

TEST(MenuVisibility, AConditionThatFailsHidesTheEntryWhateverThePermissions)
{
    // Every business type the tables name, with and without every add-on and switch.
    static const QStringList types{u"general"_s, u"retail"_s, u"grocery"_s, u"wholesale"_s, u"pharmacy"_s,
        u"restaurant"_s, u"garments"_s, u"electronics"_s, u"motorcycle"_s, u"lpg"_s, u"distribution"_s,
        u"service"_s};
    // Written as false rather than left out, because a missing flag does not hide everything: with
    // no flags at all, the warehouse and exchange rate entries still show.
    const QJsonObject allOff{{u"multiWarehouse"_s, false}, {u"multiCurrency"_s, false}, {u"ecommerce"_s, false}};
    const QJsonObject featuresOff{{u"wholesale.collectionSchedule"_s, false}};
    int conditional = 0;
    for (const auto& top : buildMenu()) {
        const QList<MenuEntry> leaves = top.isGroup() ? top.children : QList<MenuEntry>{top};
        for (const auto& l : leaves) {
            const MenuEntry* parent = top.isGroup() ? &top : nullptr;
            // Used only to tell whether any condition applies; both conditions are evaluated
            // separately below. The expression yields a temporary, which the const reference keeps
            // alive to the end of the loop body.
            const MenuPredicate& when = l.when ? l.when : (parent ? parent->when : MenuPredicate{});
            if (!when)
                continue;
            // Counts leaves, not conditions: a conditional group with four children adds four.
            ++conditional;
            bool failedSomewhere = false;
            for (const auto& t : types) {
                // Twelve types with two settings each make 24 companies for every conditional
                // entry.
                for (const bool off : {false, true}) {
                    // The entry gets all its own permissions in both settings, so only the
                    // condition can hide it. The first setting turns flags and the add-on feature
                    // off and has no add-ons; the second leaves the flags absent and has four
                    // add-ons.
                    const auto a = off ? accessFor(l.permissions, t, allOff, {}, featuresOff)
                                       : accessFor(l.permissions, t, {}, {u"samity"_s, u"ecommerce"_s, u"emi"_s,
                                             u"distribution"_s});
                    const bool holds = (!l.when || l.when(a)) && (!parent || !parent->when || parent->when(a));
                    // Compared both ways: an entry that shows although a condition fails is as
                    // wrong as one that stays hidden although both hold.
                    EXPECT_EQ(l.visibleFor(a) && (!parent || parent->visibleFor(a)), holds)
                        << qPrintable(l.id + u" for "_s + t);
                    failedSomewhere = failedSomewhere || !holds;
                }
            }
            // A condition that held for all 24 companies would hide nothing, or would depend on
            // something this test does not vary.
            EXPECT_TRUE(failedSomewhere) << qPrintable(l.id + u": its condition never fails"_s);
        }
    }
    EXPECT_GE(conditional, 20);
}

TEST(MenuVisibility, IdsAreUniqueAndEveryLeafOpensAScreen)
{
    // One set serves groups and children alike, so a child may not reuse the id of any group
    // either.
    QSet<QString> ids;
    for (const auto& e : buildMenu()) {
        EXPECT_FALSE(ids.contains(e.id)) << qPrintable(e.id);
        ids << e.id;
        for (const auto& c : e.children) {
            EXPECT_FALSE(ids.contains(c.id)) << qPrintable(c.id);
            ids << c.id;
            EXPECT_TRUE(c.screen) << qPrintable(c.id);
        }
        if (e.isGroup()) {
            EXPECT_FALSE(e.screen) << qPrintable(e.id);
        }
    }
    const auto menu = buildMenu();
    EXPECT_EQ(menu.constLast().id, u"settings"_s);
    // The dashboard is the top entry without children that has no screen, which is why openSpec
    // gives an empty result for it.
    EXPECT_FALSE(findEntry(menu, u"dashboard"_s)->screen);
}

// Every entry's icon is a ligature of the icon font the program ships: a name the font
// lacks draws as nothing (a blank beside the label in the sidebar).
TEST(MenuVisibility, EveryIconIsInTheIconFont)
{
    // Fatal, because Qt would otherwise substitute another font and the glyph counts below would
    // say nothing about the icons.
    ASSERT_TRUE(QFontDatabase::families().contains(u"Material Icons"_s));
    QFont font(u"Material Icons"_s);
    font.setPixelSize(24);
    // Lays the name out as one line and adds up the glyphs of its runs. A ligature replaces the
    // whole name by one glyph, so the six letters of "search" count as 1. The line has to be
    // created before glyphRuns has anything to return.
    const auto glyphs = [&](const QString& name) {
        QTextLayout layout(name, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        qsizetype n = 0;
        for (const QGlyphRun& run : layout.glyphRuns())
            n += run.glyphIndexes().size();
        return n;
    };
    // These two checks test the measure itself, on a name the font has and on one it lacks, before
    // the menu's icons rely on it.
    ASSERT_EQ(glyphs(u"search"_s), 1) << "a known name is one glyph";
    ASSERT_GT(glyphs(u"no_such_icon_name"_s), 1);
    for (const auto& e : buildMenu()) {
        EXPECT_EQ(glyphs(e.icon), 1) << qPrintable(e.id) << " " << qPrintable(e.icon);
        for (const auto& c : e.children)
            EXPECT_EQ(glyphs(c.icon), 1) << qPrintable(c.id) << " " << qPrintable(c.icon);
    }
}

// One company and the ids expected for it. The cases fill the fields by position, so reordering
// them would silently swap lists of the same type, such as shown and hidden.
struct CompanyCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    QString businessType;
    QStringList permissions;
    // A missing key and a false value are different inputs: stock.warehouses shows without
    // multiWarehouse and is hidden when it is false.
    QJsonObject flags;
    QStringList addons;
    QJsonObject addonFeatures;
    QStringList shown;
    // Ids that must not show. An id in neither list is not checked, so a case names only what it
    // is about.
    QStringList hidden;
};

class MenuForCompany : public ::testing::TestWithParam<CompanyCase> { };

TEST_P(MenuForCompany, ShowsExactlyWhatTheCompanyHas)
{
    const auto& c = GetParam();
    // The case goes through the same flattening as every other, so a child listed in shown also
    // needs its group visible.
    const auto ids = visibleIds(accessFor(c.permissions, c.businessType, c.flags, c.addons, c.addonFeatures));
    for (const auto& id : c.shown)
        EXPECT_TRUE(ids.contains(id)) << qPrintable(id);
    for (const auto& id : c.hidden)
        EXPECT_FALSE(ids.contains(id)) << qPrintable(id);
}

namespace {
// Enough to show the till and its Z report in a grocery, so where a case with this list hides
// them, the business type is the cause.
const QStringList pos{u"pos.sale.create"_s, u"pos.session.manage"_s, u"inventory.stock.view"_s, u"reports.financial.view"_s};
const QStringList electronicsPerms{u"electronics.sale.create"_s, u"electronics.installment.collect"_s,
    u"electronics.product.manage"_s};
// Used in a pair of cases with the same permissions: all five show for an electronics company and
// none for a retail one.
const QStringList electronicsIds{u"sales.electronics"_s, u"sales.electronics_collection"_s,
    u"sales.electronics_service"_s, u"stock.electronics_serials"_s, u"stock.electronics_warranty"_s};
const QStringList verticals{u"restaurant"_s, u"emi"_s, u"manufacturing"_s, u"lpg"_s, u"distribution"_s,
    u"samity"_s, u"ecommerce"_s, u"service"_s, u"pharmacy"_s};
// Given whole to several cases, so that Restaurant and EmiAddon, for example, differ only in
// business type and add-ons.
const QStringList allVerticalPerms{u"restaurant.order.create"_s, u"sales.invoice.create"_s, u"manufacturing.order.view"_s,
    u"inventory.stock.view"_s, u"sales.order.view"_s, u"samity.member.view"_s, u"ecommerce.order.view"_s,
    u"pharmacy.sale.create"_s};

// Works on its own copy, so the shared list stays whole: leaving "restaurant" out of the nine
// verticals gives the eight that must be hidden.
QStringList except(QStringList all, const QStringList& keep)
{
    all.removeIf([&](const QString& s) { return keep.contains(s); });
    return all;
}
} // namespace

// Many cases come in pairs that differ in one input. Absent flags show the warehouses, false hides
// them, and the text "true" hides them too, since only a real boolean counts. Ecommerce goes the
// other way: its entry is hidden while the flag is missing. Distribution shows by type or by
// add-on. The emi add-on shows its entry for retail but not for electronics or motorcycle
// companies, which have their own sales entries.
INSTANTIATE_TEST_SUITE_P(Cases, MenuForCompany,
    ::testing::Values(
        CompanyCase{"RetailShop", u"retail"_s, {u"pos.sale.create"_s}, {}, {}, {}, {u"pos"_s, u"dashboard"_s},
            {u"pos.z_report"_s, u"insights"_s}},
        CompanyCase{"WholesaleNeverHasPos", u"wholesale"_s, pos, {}, {}, {}, {}, {u"pos"_s, u"pos.z_report"_s}},
        CompanyCase{"GeneralNeverHasPos", u"general"_s, pos, {}, {}, {}, {}, {u"pos"_s, u"pos.z_report"_s, u"insights"_s}},
        CompanyCase{"Grocery", u"grocery"_s, pos, {}, {}, {},
            {u"pos"_s, u"pos.z_report"_s, u"stock.batches"_s, u"reports.expiry"_s}, {}},
        CompanyCase{"Pharmacy", u"pharmacy"_s, pos + QStringList{u"pharmacy.sale.create"_s}, {}, {}, {},
            {u"stock.batches"_s, u"reports.expiry"_s, u"pharmacy"_s, u"insights"_s}, {u"pos"_s, u"pos.z_report"_s}},
        CompanyCase{"Electronics", u"electronics"_s, electronicsPerms, {}, {u"emi"_s}, {}, electronicsIds,
            {u"emi"_s, u"sales.showroom"_s}},
        CompanyCase{"NotElectronics", u"retail"_s, electronicsPerms, {}, {}, {}, {}, electronicsIds},
        CompanyCase{"Showroom", u"motorcycle"_s, {u"showroom.sale.create"_s, u"sales.invoice.create"_s}, {},
            {u"emi"_s}, {}, {u"sales.showroom"_s, u"sales"_s}, {u"emi"_s}},
        CompanyCase{"FlagsAbsentShowWarehousesAndCurrency", u"general"_s,
            {u"inventory.stock.view"_s, u"accounting.account.view"_s, u"accounting.payment.view"_s}, {}, {}, {},
            {u"stock.warehouses"_s, u"accounts.exchange_rate"_s, u"customers.collection"_s}, {}},
        CompanyCase{"FlagsFalseHideThem", u"general"_s,
            {u"inventory.stock.view"_s, u"accounting.account.view"_s, u"accounting.payment.view"_s},
            {{u"multiWarehouse"_s, false}, {u"multiCurrency"_s, false}}, {},
            {{u"wholesale.collectionSchedule"_s, false}}, {},
            {u"stock.warehouses"_s, u"accounts.exchange_rate"_s, u"customers.collection"_s}},
        CompanyCase{"FlagAsTextIsNotTrue", u"general"_s, {u"inventory.stock.view"_s},
            {{u"multiWarehouse"_s, u"true"_s}}, {}, {}, {}, {u"stock.warehouses"_s}},
        CompanyCase{"LeaveRequestOnly", u"general"_s, {u"hr.leave.request"_s}, {}, {}, {},
            {u"dashboard"_s, u"hr"_s, u"hr.leaves"_s},
            {u"hr.hub"_s, u"sales"_s, u"stock"_s, u"reports"_s, u"settings"_s, u"quick_entry"_s}},
        CompanyCase{"SalesReportsOnly", u"retail"_s, {u"reports.sales.view"_s}, {}, {}, {},
            {u"reports.all"_s, u"reports.sales_register"_s, u"reports.product_movement"_s,
                u"reports.top_customers"_s, u"sales.report"_s, u"pos.z_report"_s},
            {u"reports.pnl"_s, u"reports.product_profit"_s, u"reports.expiry"_s, u"sales.invoices"_s}},
        CompanyCase{"Restaurant", u"restaurant"_s, allVerticalPerms, {}, {}, {}, {u"restaurant"_s, u"insights"_s},
            except(verticals, {u"restaurant"_s})},
        CompanyCase{"EmiAddon", u"retail"_s, allVerticalPerms, {}, {u"emi"_s}, {}, {u"emi"_s},
            except(verticals, {u"emi"_s})},
        CompanyCase{"DistributionByType", u"distribution"_s, allVerticalPerms, {}, {}, {}, {u"distribution"_s},
            except(verticals, {u"distribution"_s})},
        CompanyCase{"DistributionByAddon", u"wholesale"_s, allVerticalPerms, {}, {u"distribution"_s}, {},
            {u"distribution"_s}, {u"insights"_s}},
        CompanyCase{"EcommerceByFlag", u"general"_s, allVerticalPerms, {{u"ecommerce"_s, true}}, {}, {},
            {u"ecommerce"_s}, {}},
        CompanyCase{"EcommerceMissingFlagHides", u"general"_s, allVerticalPerms, {}, {}, {}, {}, {u"ecommerce"_s}},
        CompanyCase{"Garments", u"garments"_s, allVerticalPerms, {}, {}, {}, {u"manufacturing"_s, u"stock.batches"_s},
            except(verticals, {u"manufacturing"_s})},
        CompanyCase{"SamityNeedsItsAddon", u"general"_s,
            {u"samity.member.view"_s, u"samity.loan.view"_s, u"samity.report.view"_s, u"samity.savings.view"_s}, {},
            {}, {}, {}, {u"samity"_s, u"samity.dashboard"_s}},
        CompanyCase{"SamityReportsOnly", u"general"_s, {u"samity.report.view"_s}, {}, {u"samity"_s}, {},
            {u"samity"_s, u"samity.collection"_s, u"samity.overdue"_s},
            {u"samity.dashboard"_s, u"samity.members"_s, u"samity.setup"_s}},
        CompanyCase{"InsightsForAnyOtherTrade", u"service"_s, {}, {}, {}, {},
            {u"insights"_s, u"insights.crm"_s, u"insights.projects"_s, u"insights.todo"_s},
            {u"insights.ai"_s, u"settings"_s}},
        CompanyCase{"EmptyBusinessTypeIsGeneral", u""_s, pos, {}, {}, {}, {}, {u"pos"_s, u"insights"_s}},
        CompanyCase{"Settings", u"general"_s, {u"settings.view"_s}, {}, {}, {}, {u"settings"_s}, {u"sales"_s}}),
    [](const ::testing::TestParamInfo<CompanyCase>& info) { return std::string(info.param.name); });

TEST(MenuPredicates, BusinessTypes)
{
    // No permissions, flags or add-ons are given in this test, so the answers can only differ by
    // business type.
    const auto general = accessFor({}, u"general"_s);
    EXPECT_TRUE(isBasicTrade(general));
    EXPECT_FALSE(isShop(general));
    EXPECT_TRUE(isShop(accessFor({}, u"grocery"_s)));
    EXPECT_TRUE(hasBatches(accessFor({}, u"restaurant"_s)));
    EXPECT_FALSE(hasBatches(accessFor({}, u"retail"_s)));
    EXPECT_TRUE(isMotorcycle(accessFor({}, u"motorcycle"_s)));
    EXPECT_FALSE(isBasicTrade(accessFor({}, u"pharmacy"_s)));
}

TEST(MenuEntryModel, GroupsAndLabels)
{
    const auto menu = buildMenu();
    const MenuEntry* sales = findEntry(menu, u"sales"_s);
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->label(u"bn"_s), u"বিক্রয়"_s);
    EXPECT_EQ(sales->label(u"en"_s), u"Sales"_s);
    // A language other than Bengali falls back to the English label.
    EXPECT_EQ(sales->label(u"fr"_s), u"Sales"_s);
    // A group whose children are all hidden is hidden, though it needs no permission.
    EXPECT_FALSE(sales->visibleFor(accessFor({u"hr.leave.request"_s})));
    // A failing group condition hides the group whatever its children would say.
    EXPECT_FALSE(findEntry(menu, u"samity"_s)->visibleFor(accessFor({u"samity.report.view"_s})));
    // The restricted profile denies every entry that needs a permission.
    const AccessControl restricted(ModuleAccess{}, SessionProfile::restrictedProfile());
    // The dashboard is left because it needs no permission. A new entry without permissions whose
    // condition holds for a default ModuleAccess would also appear here and break the equality.
    EXPECT_EQ(visibleIds(restricted), (QSet<QString>{u"dashboard"_s}));
    // Visible children keep table order.
    const auto kids = findEntry(menu, u"reports"_s)->visibleChildren(accessFor({u"reports.sales.view"_s}, u"retail"_s));
    QStringList order;
    for (const auto& k : kids)
        order << k.id;
    // The same user also sees sales.report and pos.z_report, but those sit in other groups and so
    // are not among these children.
    EXPECT_EQ(order, (QStringList{u"reports.all"_s, u"reports.sales_register"_s, u"reports.product_movement"_s,
                          u"reports.top_customers"_s}));
}

TEST(MenuOpening, WhatAnEntryOpens)
{
    const auto menu = buildMenu();
    const auto admitted = accessFor({u"reports.financial.view"_s}, u"pharmacy"_s);
    // An empty result means there is nothing to open, as for an entry without a screen or a group.
    // A refusal is not empty: it gives a page, as below.
    EXPECT_TRUE(openSpec(*findEntry(menu, u"dashboard"_s), admitted).isEmpty());
    EXPECT_TRUE(openSpec(*findEntry(menu, u"reports"_s), admitted).isEmpty());

    // Not permitted: the no-permission page names the entry in Bengali.
    const auto denied = openSpec(*findEntry(menu, u"sales.invoices"_s), admitted);
    EXPECT_TRUE(denied.value(u"url"_s).toUrl().path().endsWith(u"/NoPermissionScreen.qml"_s));
    // The page receives the entry's label as a property, so the user reads which feature was
    // refused.
    EXPECT_EQ(denied.value(u"properties"_s).toMap().value(u"featureName"_s), u"বিক্রি ও চালান"_s);

    // A permitted entry opens its own screen.
    const auto pnl = openSpec(*findEntry(menu, u"reports.pnl"_s), admitted);
    EXPECT_TRUE(pnl.value(u"url"_s).toUrl().path().endsWith(u"/ProfitLossScreen.qml"_s));
}
