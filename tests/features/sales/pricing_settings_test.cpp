// The pricing and offers settings: the rail's selection, the four panels' rows over
// the live queries (checked by the model tester as they change), the dialogs' rules
// and their saves, the permission, and failed writes shown as destructive snack bars.
#include "core/utils/business_day.h"
#include "core/l10n/localization.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/sales/pricing_test_env.h"
#include "features/sales/providers/pricing_forms.h"
#include "features/sales/providers/pricing_providers.h"
#include "features/sales/providers/pricing_settings_controller.h"
#include "support/language_scope.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace pricing_settings_test {

class PricingSettingsTest : public PricingTest {
protected:
    PricingRepository pricing() { return PricingRepository(*database); }
    // The model's rows, one role of each.
    static QStringList column(const PricingRowsModel& m, const QString& role)
    {
        QStringList out;
        for (const QVariantMap& r : m.rows())
            out << r.value(role).toString();
        return out;
    }
    static void settled(PricingSettingsController& c)
    {
        ASSERT_TRUE(spinUntil([&] {
            return !c.priceListsLoading() && !c.promotionsLoading() && !c.targetsLoading() && !c.slabsLoading();
        }));
    }
    qint64 invoice(double total, const QString& status, const QDateTime& at, double rate = 1)
    {
        return exec(u"INSERT INTO invoices (invoice_number, sub_total, grand_total, status, currency, exchange_rate, "
                    "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
            {u"INV-"_s + QString::number(total), total, total, status, rate == 1 ? u"BDT"_s : u"USD"_s, rate,
                at.toSecsSinceEpoch()});
    }
    static QString errorOf(const QString& key) { return Localization::instance().t(key); }
};

// Every rule of the three dialogs that check their input, in the order they are
// checked: the first broken rule is the one shown.
struct FormCase {
    const char* form;
    std::vector<QString> fields;
    const char* expected; // "" when the input passes
};

class FormRules : public ::testing::TestWithParam<FormCase> { };

TEST_P(FormRules, FirstBrokenRuleIsShown)
{
    const FormCase& c = GetParam();
    const auto& f = c.fields;
    QString got;
    if (std::string(c.form) == "slab")
        got = PriceSlabFormController::validate(f[0], f[1]);
    else if (std::string(c.form) == "offer")
        got = PromotionFormController::validate(f[0], f[1], f[2], f[3], f[4], f.size() > 5 ? f[5] : QString());
    else
        got = SalesTargetFormController::validate(f[0], f[1]);
    EXPECT_EQ(got, QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Pricing, FormRules,
    ::testing::Values(
        // Slab: minimum quantity, unit price.
        FormCase{"slab", {u"1"_s, u"110"_s}, ""}, FormCase{"slab", {u" 2.5 "_s, u"0.01"_s}, ""},
        FormCase{"slab", {u"0"_s, u"abc"_s}, "auto.quantity_must_be_positive"},
        FormCase{"slab", {u"2.5"_s, u"-1"_s}, "auto.price_must_be_positive"},
        FormCase{"slab", {u"abc"_s, u"10"_s}, "auto.quantity_must_be_positive"},
        FormCase{"slab", {u"inf"_s, u"10"_s}, "auto.quantity_must_be_positive"},
        FormCase{"slab", {u"1"_s, u""_s}, "auto.price_must_be_positive"},
        FormCase{"slab", {u"1,5"_s, u"10"_s}, "auto.quantity_must_be_positive"},
        // Every field is read as every typed number is: Bengali digits and groupings read,
        // an exponent or a figure past the cap does not reach the server.
        FormCase{"slab", {u"\u09e7\u09e6"_s, u"1,000"_s}, ""}, FormCase{"slab", {u"10"_s, u"\u09e7,\u09e8\u09eb\u09e6.\u09eb\u09e6"_s}, ""},
        FormCase{"slab", {u"1e3"_s, u"10"_s}, "auto.quantity_must_be_positive"},
        FormCase{"slab", {u"1"_s, u"1e20"_s}, "auto.price_must_be_positive"},
        FormCase{"slab", {u"1"_s, QString(20, u'9')}, "auto.price_must_be_positive"},
        FormCase{"slab", {u"1"_s, u"5\u09f350"_s}, "auto.price_must_be_positive"},
        // Offer: name, type, value, buy quantity, get quantity.
        FormCase{"offer", {u"Eid"_s, u"percent"_s, u"100"_s, u"2"_s, u"1"_s}, ""},
        FormCase{"offer", {u"Eid"_s, u"percent"_s, u"100.5"_s, u"2"_s, u"1"_s}, "auto.percent_discount_max_100"},
        FormCase{"offer", {u"Eid"_s, u"percent"_s, u"0"_s, u"2"_s, u"1"_s}, "auto.enter_discount_amount"},
        FormCase{"offer", {u"Eid"_s, u"flat"_s, u"ten"_s, u"2"_s, u"1"_s}, "auto.enter_discount_amount"},
        FormCase{"offer", {u"Eid"_s, u"flat"_s, u"500"_s, u""_s, u""_s}, ""},
        FormCase{"offer", {u"Eid"_s, u"buy_x_get_y"_s, u""_s, u"2"_s, u"1"_s}, ""},
        FormCase{"offer", {u"Eid"_s, u"buy_x_get_y"_s, u""_s, u"2"_s, u""_s}, "auto.buy_get_qty_must_be_positive"},
        FormCase{"offer", {u"   "_s, u"percent"_s, u"500"_s, u"0"_s, u"0"_s}, "auto.enter_offer_name"},
        FormCase{"offer", {u"Eid"_s, u"percent"_s, u"\u09e7\u09e6"_s, u"2"_s, u"1"_s}, ""},
        FormCase{"offer", {u"Eid"_s, u"flat"_s, u"1e3"_s, u""_s, u""_s}, "auto.enter_discount_amount"},
        FormCase{"offer", {u"Eid"_s, u"buy_x_get_y"_s, u""_s, u"\u09e8"_s, u"1e0"_s}, "auto.buy_get_qty_must_be_positive"},
        FormCase{"offer", {u"Eid"_s, u"flat"_s, u"50"_s, u""_s, u""_s, u"1,000"_s}, ""},
        FormCase{"offer", {u"Eid"_s, u"flat"_s, u"50"_s, u""_s, u""_s, u"\u09eb\u09e6\u09e6"_s}, ""},
        FormCase{"offer", {u"Eid"_s, u"flat"_s, u"50"_s, u""_s, u""_s, u"abc"_s}, "app.number_invalid"},
        FormCase{"offer", {u"Eid"_s, u"flat"_s, u"50"_s, u""_s, u""_s, u"-5"_s}, "app.number_negative"},
        FormCase{"offer", {u"Eid"_s, u"flat"_s, u"50"_s, u""_s, u""_s, u"1e20"_s}, "app.number_invalid"},
        // Target: amount, month. The month is 01 to 12, written with two digits.
        FormCase{"target", {u"50000"_s, u"2025-12"_s}, ""}, FormCase{"target", {u"1"_s, u" 2025-01 "_s}, ""},
        FormCase{"target", {u"50000"_s, u"2025-13"_s}, "auto.enter_month_as_yyyy_mm"},
        FormCase{"target", {u"50000"_s, u"2025-00"_s}, "auto.enter_month_as_yyyy_mm"},
        FormCase{"target", {u"50000"_s, u"2025-1"_s}, "auto.enter_month_as_yyyy_mm"},
        FormCase{"target", {u"50000"_s, u"\u09e8\u09e6\u09e8\u09eb-\u09e7\u09e8"_s}, "auto.enter_month_as_yyyy_mm"},
        FormCase{"target", {u"0"_s, u"2025-13"_s}, "auto.target_must_be_positive"},
        FormCase{"target", {u"lots"_s, u"2025-05"_s}, "auto.target_must_be_positive"},
        FormCase{"target", {u"\u09eb\u09e6,\u09e6\u09e6\u09e6"_s, u"2025-05"_s}, ""},
        FormCase{"target", {u"5,00,000"_s, u"2025-05"_s}, ""},
        FormCase{"target", {u"5e4"_s, u"2025-05"_s}, "auto.target_must_be_positive"},
        FormCase{"target", {QString(20, u'9'), u"2025-05"_s}, "auto.target_must_be_positive"}));

// A bilingual name (a promotion, a price list) shows in the page's language: the
// Bengali one on Bengali pages, the name on English pages, either one when it is all
// there is.
TEST(PricingNames, ShowInThePagesLanguage)
{
    const struct {
        const char* language;
        QString name;
        std::optional<QString> nameBn;
        QString shown;
    } cases[] = {
        {"bn", u"10% off tea"_s, u"চায়ে ১০% ছাড়"_s, u"চায়ে ১০% ছাড়"_s},
        {"en", u"10% off tea"_s, u"চায়ে ১০% ছাড়"_s, u"10% off tea"_s},
        {"bn", u"Eid offer"_s, std::nullopt, u"Eid offer"_s},
        {"en", u"Eid offer"_s, u""_s, u"Eid offer"_s},
        {"en", u""_s, u"পাইকারি দর"_s, u"পাইকারি দর"_s},
    };
    for (const auto& c : cases) {
        LanguageScope lang(QString::fromLatin1(c.language));
        EXPECT_EQ(PricingSettingsController::displayName(c.name, c.nameBn), c.shown) << c.language << " " << c.name.toStdString();
    }
}

TEST_F(PricingSettingsTest, RailForgetsTheOpenListAndTheListsFollowTheDatabase)
{
    LanguageScope english(u"en"_s);
    PricingSettingsController c;
    QAbstractItemModelTester lists(c.priceLists(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester slabs(c.slabs(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    settled(c);
    EXPECT_EQ(c.priceLists()->count(), 0);
    const qint64 whole = wait(pricing().createPriceList(true, u"Wholesale"_s, u"Dealers"_s));
    const qint64 eid = wait(pricing().createPriceList(false, u"Eid"_s, std::nullopt));
    exec(u"UPDATE price_lists SET name_bn = ? WHERE id = ?"_s, {u"ঈদ"_s, eid});
    {
        // By name; on a Bengali page the Bengali name shows where there is one.
        LanguageScope bengali(u"bn"_s);
        ASSERT_TRUE(spinUntil([&] { return c.priceLists()->count() == 2 && column(*c.priceLists(), u"title"_s).contains(u"ঈদ"_s); }));
        EXPECT_EQ(column(*c.priceLists(), u"title"_s), (QStringList{u"ঈদ"_s, u"Wholesale"_s}));
    }
    ASSERT_TRUE(spinUntil([&] { return column(*c.priceLists(), u"title"_s) == QStringList{u"Eid"_s, u"Wholesale"_s}; }))
        << "on an English page the name";
    EXPECT_EQ(column(*c.priceLists(), u"isDefault"_s), (QStringList{u"false"_s, u"true"_s}));
    EXPECT_EQ(column(*c.priceLists(), u"notes"_s), (QStringList{u""_s, u"Dealers"_s}));

    // The badge moves with "make default".
    EXPECT_TRUE(wait(c.makeDefaultAsync(eid)));
    ASSERT_TRUE(spinUntil([&] { return column(*c.priceLists(), u"isDefault"_s) == QStringList{u"true"_s, u"false"_s}; }));

    // Slabs by minimum quantity whatever the order of entry; the same product and
    // quantity replaces its price.
    const qint64 tea = product(u"Tea"_s);
    c.openList(whole);
    EXPECT_EQ(c.openListId(), whole);
    EXPECT_EQ(c.openListTitle(), u"Wholesale"_s);
    wait(pricing().addSlab(whole, tea, u"Tea"_s, 10, 95));
    wait(pricing().addSlab(whole, tea, u"Tea"_s, 1, 110));
    wait(pricing().addSlab(whole, tea, u"Tea"_s, 10, 90));
    ASSERT_TRUE(spinUntil([&] { return c.slabs()->count() == 2 && column(*c.slabs(), u"unitPriceText"_s).size() == 2
                                    && column(*c.slabs(), u"minQtyText"_s).last() == u"10+"_s
                                    && !column(*c.slabs(), u"unitPriceText"_s).last().contains(u"95"_s); }));
    EXPECT_EQ(column(*c.slabs(), u"minQtyText"_s), (QStringList{u"1+"_s, u"10+"_s}));
    const qint64 first = c.slabs()->rows().first().value(u"localId"_s).toLongLong();
    EXPECT_TRUE(wait(c.removeSlabAsync(first)));
    ASSERT_TRUE(spinUntil([&] { return c.slabs()->count() == 1; }));

    // Offers and back: the list of lists, not the slabs.
    c.selectSection(1);
    EXPECT_EQ(c.openListId(), 0);
    c.selectSection(0);
    EXPECT_EQ(c.openListId(), 0);
    EXPECT_EQ(c.slabs()->count(), 0);
    // The rail entry already shown closes the open list too.
    c.openList(whole);
    c.selectSection(0);
    EXPECT_EQ(c.openListId(), 0);

    // Deleting the open list takes its slabs and closes it.
    c.openList(whole);
    ASSERT_TRUE(spinUntil([&] { return c.slabs()->count() == 1; }));
    EXPECT_TRUE(wait(c.deleteListAsync(whole)));
    ASSERT_TRUE(spinUntil([&] { return c.priceLists()->count() == 1 && c.openListId() == 0; }));
    EXPECT_EQ(value(u"SELECT count(*) FROM price_list_items"_s).toInt(), 0);
}

TEST_F(PricingSettingsTest, OfferCardsAndTheirSwitch)
{
    PricingSettingsController c;
    QAbstractItemModelTester tester(c.promotions(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    settled(c);
    const qint64 pct = wait(pricing().createPromotion(u"Ten"_s, u"percent"_s, 0, 0, 0, 10));
    const qint64 bxgy = wait(pricing().createPromotion(u"Two for one"_s, u"buy_x_get_y"_s, 2, 1, 0, 0));
    const qint64 flat = wait(pricing().createPromotion(u"Fifty"_s, u"flat"_s, 0, 0, 1000, 50));
    const qint64 odd = wait(pricing().createPromotion(u"Odd"_s, u"bundle"_s, 0, 0, 0, 0));
    const QDateTime end(QDate(2025, 3, 31), QTime(0, 0));
    exec(u"UPDATE promotions SET end_date = ? WHERE id = ?"_s, {end.toSecsSinceEpoch(), pct});
    ASSERT_TRUE(spinUntil([&] { return c.promotions()->count() == 4 && column(*c.promotions(), u"detail"_s).last().contains(u"31"_s); }));
    // Newest first.
    EXPECT_EQ(column(*c.promotions(), u"localId"_s),
        (QStringList{QString::number(odd), QString::number(flat), QString::number(bxgy), QString::number(pct)}));
    const QStringList details = column(*c.promotions(), u"detail"_s);
    EXPECT_EQ(details[0], u"bundle · bundle"_s);
    EXPECT_TRUE(details[1].startsWith(u"Flat discount · "_s)) << qPrintable(details[1]);
    EXPECT_EQ(details[2], u"Buy and get free · Buy 2, get 1 free"_s);
    // Only an end date: that date alone, no separator of a missing start.
    EXPECT_EQ(details[3], u"Percent discount · 10% off · 31-03-2025"_s);
    const QStringList minimums = column(*c.promotions(), u"minimumText"_s);
    EXPECT_TRUE(minimums[1].startsWith(u"Minimum bill "_s));
    EXPECT_EQ(minimums[0], QString());

    // Switched off, it stays in the list, switched off.
    EXPECT_TRUE(wait(c.setPromotionActiveAsync(pct, false)));
    ASSERT_TRUE(spinUntil([&] { return column(*c.promotions(), u"isActive"_s).last() == u"false"_s; }));
    EXPECT_EQ(c.promotions()->count(), 4);
    EXPECT_TRUE(wait(c.deletePromotionAsync(odd)));
    ASSERT_TRUE(spinUntil([&] { return c.promotions()->count() == 3; }));
}

TEST_F(PricingSettingsTest, TargetProgressCountsTheMonthsSales)
{
    PricingSettingsController c;
    QAbstractItemModelTester tester(c.targets(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    settled(c);
    wait(pricing().setTarget(u"2025-05"_s, u""_s, 1000));
    wait(pricing().setTarget(u"2025-06"_s, u"Karim"_s, 500));
    exec(u"INSERT INTO sales_targets (employee_id, salesperson_name, period_month, target_amount) VALUES (4, 'Rana', '2025-06', 300)"_s);
    // Either side of the shop's midnight, whatever zone the machine is in.
    const QTimeZone dhaka("Asia/Dhaka");
    const QDateTime may(QDate(2025, 5, 31), QTime(23, 30), dhaka);
    invoice(400, u"Paid"_s, may);
    invoice(300, u"draft"_s, may);
    invoice(900, u"Voided"_s, may);
    invoice(100, u"Pending"_s, may, 2); // 200 in the base currency
    invoice(700, u"Paid"_s, QDateTime(QDate(2025, 6, 1), QTime(0, 10), dhaka));
    ASSERT_TRUE(spinUntil([&] { return c.targets()->count() == 3 && column(*c.targets(), u"achievedText"_s).join(u'|').contains(u"700"_s); }));
    // Latest month first.
    EXPECT_EQ(column(*c.targets(), u"periodMonth"_s), (QStringList{u"2025-06"_s, u"2025-06"_s, u"2025-05"_s}));
    const QVariantMap june = c.targets()->get(0), rana = c.targets()->get(1), mayRow = c.targets()->get(2);
    EXPECT_EQ(june.value(u"title"_s).toString(), u"Karim"_s);
    EXPECT_TRUE(june.value(u"completed"_s).toBool()); // 700 of 500
    EXPECT_DOUBLE_EQ(june.value(u"fraction"_s).toDouble(), 1.0);
    EXPECT_FALSE(rana.value(u"wholeShop"_s).toBool()); // a salesperson's: no local figure
    EXPECT_FALSE(rana.value(u"completed"_s).toBool());
    EXPECT_FALSE(mayRow.value(u"completed"_s).toBool()); // 600 of 1000
    EXPECT_DOUBLE_EQ(mayRow.value(u"fraction"_s).toDouble(), 0.6);
    EXPECT_TRUE(mayRow.value(u"achievedText"_s).toString().contains(u"600"_s)) << qPrintable(mayRow.value(u"achievedText"_s).toString());
    EXPECT_TRUE(mayRow.value(u"remainingText"_s).toString().contains(u"400"_s));
    // Another sale reaches the target; the remaining figure never goes below 0.
    invoice(1000, u"Paid"_s, may);
    ASSERT_TRUE(spinUntil([&] { return c.targets()->get(2).value(u"completed"_s).toBool(); }));
    EXPECT_TRUE(c.targets()->get(2).value(u"remainingText"_s).toString().contains(u"0"_s));
    EXPECT_FALSE(c.targets()->get(2).value(u"remainingText"_s).toString().contains(u"-"_s));
    const qint64 mayId = c.targets()->get(2).value(u"localId"_s).toLongLong();
    EXPECT_TRUE(wait(c.deleteTargetAsync(mayId)));
    ASSERT_TRUE(spinUntil([&] { return c.targets()->count() == 2; }));
}

TEST_F(PricingSettingsTest, DialogsSaveOnceKeepTheirInputOnAnErrorAndReplaceTheMonthsTarget)
{
    // A blank name closes the dialog and creates nothing.
    PriceListFormController list;
    QSignalSpy listSaved(&list, &FormController::saved);
    list.setProperty("name", u"   "_s);
    EXPECT_FALSE(wait(list.submitAsync()));
    ASSERT_EQ(listSaved.count(), 1);
    EXPECT_FALSE(listSaved[0][0].toBool());
    EXPECT_EQ(value(u"SELECT count(*) FROM price_lists"_s).toInt(), 0);
    // A second save while the first runs is refused: one list.
    list.setProperty("name", u" Wholesale "_s);
    list.setProperty("useForBilling", true);
    auto firstSave = list.submitAsync();
    EXPECT_TRUE(list.busy());
    EXPECT_FALSE(wait(list.submitAsync()));
    EXPECT_TRUE(wait(std::move(firstSave)));
    EXPECT_EQ(value(u"SELECT count(*) FROM price_lists WHERE name = 'Wholesale' AND is_default = 1"_s).toInt(), 1);

    // The offer: the first broken rule shows, the input stays; the starting
    // quantities make a buy 2, get 1 offer; a minimum bill that is no number is refused
    // with its reason (it was sent as 0), one in Bengali digits and groups is read.
    PromotionFormController offer;
    offer.setProperty("name", u"Two for one"_s);
    offer.setProperty("value", u"150"_s);
    EXPECT_FALSE(wait(offer.submitAsync()));
    EXPECT_EQ(offer.errorText(), errorOf(u"auto.percent_discount_max_100"_s));
    EXPECT_EQ(offer.property("value").toString(), u"150"_s);
    offer.setProperty("type", u""_s);
    EXPECT_EQ(offer.type(), u"percent"_s);
    offer.setProperty("type", u"buy_x_get_y"_s);
    offer.setProperty("minBill", u"a lot"_s);
    EXPECT_FALSE(wait(offer.submitAsync()));
    EXPECT_EQ(offer.errorText(), errorOf(u"app.number_invalid"_s));
    offer.setProperty("minBill", u"\u09e7,\u09e6\u09e6\u09e6"_s);
    QSignalSpy offerSaved(&offer, &FormController::saved);
    EXPECT_TRUE(wait(offer.submitAsync()));
    EXPECT_TRUE(offer.errorText().isEmpty());
    ASSERT_EQ(offerSaved.count(), 1);
    const Promotion p = wait(database->selectOne(database->promotions(), u"ORDER BY id DESC"_s));
    EXPECT_EQ(p.type, u"buy_x_get_y"_s);
    EXPECT_EQ(p.buyQty, 2);
    EXPECT_EQ(p.getQty, 1);
    EXPECT_EQ(p.value, 0);
    EXPECT_EQ(p.minAmount, 1000);
    EXPECT_TRUE(p.isActive);

    // The target opens on the current month; "2025-13" is refused; a month that has a
    // shop target takes the new amount and name.
    SalesTargetFormController target;
    EXPECT_EQ(target.property("month").toString(), Platform::clock().now().toLocalTime().toString(u"yyyy-MM"_s));
    target.setProperty("amount", u"5000"_s);
    target.setProperty("month", u"2025-13"_s);
    EXPECT_FALSE(wait(target.submitAsync()));
    EXPECT_EQ(target.errorText(), errorOf(u"auto.enter_month_as_yyyy_mm"_s));
    EXPECT_EQ(value(u"SELECT count(*) FROM sales_targets"_s).toInt(), 0);
    target.setProperty("month", u"2025-12"_s);
    EXPECT_TRUE(wait(target.submitAsync()));
    SalesTargetFormController again;
    again.setProperty("month", u"2025-12"_s);
    again.setProperty("salesperson", u" Karim "_s);
    again.setProperty("amount", u"7000"_s);
    EXPECT_TRUE(wait(again.submitAsync()));
    EXPECT_EQ(value(u"SELECT count(*) FROM sales_targets"_s).toInt(), 1);
    EXPECT_EQ(value(u"SELECT target_amount || '/' || salesperson_name FROM sales_targets"_s).toString(), u"7000.0/Karim"_s);

    // A slab needs its list and product; the saved one replaces the same quantity's.
    const qint64 tea = product(u"Tea"_s);
    PriceSlabFormController slab;
    slab.setProperty("priceListId", value(u"SELECT id FROM price_lists"_s));
    // No product chosen (the product list emptied under the open dialog): the save says
    // so instead of doing nothing.
    slab.setProperty("minQty", u"12"_s);
    slab.setProperty("unitPrice", u"88.5"_s);
    EXPECT_FALSE(wait(slab.submitAsync()));
    EXPECT_EQ(slab.errorText(), errorOf(u"auto.select_product"_s));
    slab.setProperty("productId", tea);
    slab.setProperty("productName", u"Tea"_s);
    slab.setProperty("minQty", u"0"_s);
    slab.setProperty("unitPrice", u"x"_s);
    EXPECT_FALSE(wait(slab.submitAsync()));
    EXPECT_EQ(slab.errorText(), errorOf(u"auto.quantity_must_be_positive"_s));
    slab.setProperty("minQty", u"12"_s);
    slab.setProperty("unitPrice", u"88.5"_s);
    EXPECT_TRUE(wait(slab.submitAsync()));
    EXPECT_EQ(value(u"SELECT min_qty || '/' || unit_price FROM price_list_items"_s).toString(), u"12.0/88.5"_s);
}

template <class Form>
std::unique_ptr<PricingFormController> madeForm()
{
    return std::make_unique<Form>();
}

// A dialog whose save was refused by one of its rules keeps the rule's words on its error
// line in the language of the moment: after a switch at once (the page is told), and back
// again. Once the input is mended the save goes through and the line is empty, also after
// a later switch.
TEST_F(PricingSettingsTest, ARefusedSavesErrorLineFollowsASwitchOfLanguage)
{
    const qint64 listId = wait(pricing().createPriceList(false, u"Retail"_s, std::nullopt));
    const qint64 tea = product(u"Tea"_s);
    using Fields = std::vector<std::pair<const char*, QVariant>>;
    struct Case {
        const char* form;
        std::unique_ptr<PricingFormController> (*make)();
        Fields input; // it breaks the rule
        const char* rule;
        Fields mend;
    };
    const std::vector<Case> cases = {
        {"slab", &madeForm<PriceSlabFormController>,
            {{"priceListId", listId}, {"minQty", u"12"_s}, {"unitPrice", u"88.5"_s}}, "auto.select_product",
            {{"productId", tea}, {"productName", u"Tea"_s}}},
        {"offer", &madeForm<PromotionFormController>, {{"name", u"Eid"_s}, {"value", u"150"_s}},
            "auto.percent_discount_max_100", {{"value", u"15"_s}}},
        {"target", &madeForm<SalesTargetFormController>,
            {{"amount", u"5000"_s}, {"month", u"2025-13"_s}}, "auto.enter_month_as_yyyy_mm", {{"month", u"2025-12"_s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const QString key = QString::fromLatin1(c.rule);
        auto form = c.make();
        for (const auto& [name, v] : c.input)
            form->setProperty(name, v);
        QSignalSpy saved(form.get(), &FormController::saved);
        EXPECT_FALSE(wait(form->submitAsync()));
        ASSERT_EQ(form->errorText(), errorOf(key));
        const QString english = form->errorText();
        QSignalSpy told(form.get(), &FormState::errorTextChanged);
        {
            LanguageScope bengali(u"bn"_s);
            EXPECT_EQ(form->errorText().toStdString(), errorOf(key).toStdString());
            EXPECT_NE(form->errorText().toStdString(), english.toStdString());
            EXPECT_GE(told.count(), 1);
        }
        EXPECT_EQ(form->errorText().toStdString(), english.toStdString());
        // Mended, the save goes through in the other language and clears the line.
        LanguageScope bengali(u"bn"_s);
        for (const auto& [name, v] : c.mend)
            form->setProperty(name, v);
        EXPECT_TRUE(wait(form->submitAsync()));
        EXPECT_TRUE(form->errorText().isEmpty());
        EXPECT_EQ(saved.count(), 1);
        Localization::instance().setLanguage(u"en"_s);
        EXPECT_TRUE(form->errorText().isEmpty());
    }
    EXPECT_EQ(value(u"SELECT count(*) FROM price_list_items"_s).toInt(), 1);
    EXPECT_EQ(value(u"SELECT count(*) FROM promotions"_s).toInt(), 1);
    EXPECT_EQ(value(u"SELECT count(*) FROM sales_targets"_s).toInt(), 1);
}

TEST_F(PricingSettingsTest, FailedWritesShowTheDestructiveSnackBar)
{
    PricingSettingsController c;
    settled(c);
    wait(pricing().setTarget(u"2025-05"_s, u""_s, 1000));
    ASSERT_TRUE(spinUntil([&] { return c.targets()->count() == 1; }));
    const qint64 id = c.targets()->get(0).value(u"localId"_s).toLongLong();
    // The outbox cannot take the delete: the write fails whole.
    exec(u"CREATE TRIGGER refuse_outbox BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'disk is full'); END"_s);
    exec(u"UPDATE sales_targets SET remote_id = 'srv-1'"_s);
    ASSERT_TRUE(spinUntil([&] { return c.targets()->count() == 1; }));
    QSignalSpy notices(&c, &FormController::notice);
    EXPECT_FALSE(wait(c.deleteTargetAsync(id)));
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][1].toString(), u"error"_s);
    EXPECT_TRUE(notices[0][0].toString().contains(u"disk is full"_s)) << qPrintable(notices[0][0].toString());
    EXPECT_FALSE(c.busy());
    EXPECT_EQ(value(u"SELECT count(*) FROM sales_targets"_s).toInt(), 1);

    // A dialog's failed save stays open with its input and says why.
    PromotionFormController offer;
    QSignalSpy offerNotices(&offer, &FormController::notice);
    QSignalSpy offerSaved(&offer, &FormController::saved);
    offer.setProperty("name", u"Ten"_s);
    offer.setProperty("value", u"10"_s);
    EXPECT_FALSE(wait(offer.submitAsync()));
    EXPECT_EQ(offerSaved.count(), 0);
    ASSERT_EQ(offerNotices.count(), 1);
    EXPECT_EQ(offerNotices[0][1].toString(), u"error"_s);
    EXPECT_EQ(offer.property("name").toString(), u"Ten"_s);
    EXPECT_EQ(value(u"SELECT count(*) FROM promotions"_s).toInt(), 0);
}

TEST_F(PricingSettingsTest, WritesNeedThePermissionAndTheFlagFollowsTheProfile)
{
    wait(pricing().createPriceList(false, u"Retail"_s, std::nullopt));
    grantOnly({u"sales.order.view"_s});
    PricingSettingsController c;
    PromotionFormController offer;
    settled(c);
    EXPECT_FALSE(c.canEdit());
    EXPECT_FALSE(offer.canEdit());
    ASSERT_TRUE(spinUntil([&] { return c.priceLists()->count() == 1; }));
    QSignalSpy notices(&c, &FormController::notice);
    EXPECT_FALSE(wait(c.makeDefaultAsync(c.priceLists()->get(0).value(u"localId"_s).toLongLong())));
    EXPECT_FALSE(c.canAddSlab());
    EXPECT_EQ(notices.count(), 2);
    offer.setProperty("name", u"Ten"_s);
    offer.setProperty("value", u"10"_s);
    EXPECT_FALSE(wait(offer.submitAsync()));
    EXPECT_EQ(value(u"SELECT count(*) FROM promotions"_s).toInt(), 0);
    EXPECT_EQ(value(u"SELECT count(*) FROM price_lists WHERE is_default = 1"_s).toInt(), 0);

    QSignalSpy flags(&c, &PricingController::accessChanged);
    grantOnly({QString::fromLatin1(PricingController::editPermission)});
    EXPECT_GE(flags.count(), 1);
    EXPECT_TRUE(c.canEdit());
    // With the permission and no active product, the slab dialog does not open.
    notices.clear();
    EXPECT_FALSE(c.canAddSlab());
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(), errorOf(u"auto.add_product_first"_s));
    EXPECT_TRUE(wait(offer.submitAsync()));
}

} // namespace pricing_settings_test
} // namespace brovan::test
