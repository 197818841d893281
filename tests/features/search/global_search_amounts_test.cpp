// The amounts the global search writes beside its hits, over a real encrypted file: a
// document or a payment in another currency is written in it, as its own list writes it,
// on the screen as in what the screen is given.
#include "features/dashboard/dashboard_test_env.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"
#include "features/search/providers/global_search_controller.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace global_search_amounts_test {

using test::wait;

class GlobalSearchAmountsTest : public test::DashboardTest {
protected:
    // The hits of one kind for the query, as the screen gets them.
    QVariantList hits(const QString& query, const QString& kind)
    {
        for (const QVariant& g : wait(GlobalSearchController::runSearch(query, QString(), 5)))
            if (g.toMap().value(u"kind"_s).toString() == kind)
                return g.toMap().value(u"hits"_s).toList();
        return {};
    }
    test::LanguageScope english{u"en"_s};
};

TEST_F(GlobalSearchAmountsTest, ADocumentInAnotherCurrencyIsWrittenInIt)
{
    const qint64 at = QDateTime(QDate(2026, 12, 10), QTime(12, 0)).toSecsSinceEpoch();
    const qint64 karim = contact(u"Karim Traders"_s, u"both"_s);
    invoice(karim, 50, at, u"Pending"_s, 0, {}, u"EUR"_s, 120.0, u"EXP-7"_s);
    invoice(karim, 1000, at - 60, u"Pending"_s, 0, {}, {}, {}, u"EXP-8"_s);
    insert(u"INSERT INTO purchases (purchase_no, supplier_id, grand_total, currency, exchange_rate, date) VALUES (?, ?, ?, ?, ?, ?)"_s,
        {u"EXP-P1"_s, karim, 80.5, u"USD"_s, 110.0, at});
    insert(u"INSERT INTO customer_payments (payment_no, customer_id, amount, currency, exchange_rate, date) VALUES (?, ?, ?, ?, ?, ?)"_s,
        {u"EXP-R1"_s, karim, 20, u"EUR"_s, 120.0, at});
    insert(u"INSERT INTO supplier_payments (payment_no, supplier_id, amount, date) VALUES (?, ?, ?, ?)"_s,
        {u"EXP-S1"_s, karim, 300, at});

    const struct {
        const char16_t* kind;
        QStringList amounts; // newest first
    } cases[] = {
        {u"invoice", {Fx::money(50, u"EUR"_s), Fmt::money(1000)}},
        {u"purchase", {Fx::money(80.5, u"USD"_s)}},
        {u"customerPayment", {Fx::money(20, u"EUR"_s)}},
        {u"supplierPayment", {Fmt::money(300)}},
    };
    for (const auto& c : cases) {
        const QString kind = QString::fromUtf16(c.kind);
        SCOPED_TRACE(kind.toStdString());
        QStringList shown;
        for (const QVariant& h : hits(u"EXP-"_s, kind))
            shown << h.toMap().value(u"amountText"_s).toString();
        EXPECT_EQ(shown, c.amounts);
    }

    // The screen writes what it is given: the euro invoice is no invoice of 50 taka.
    test::ShownView view = test::showView(u"GlobalSearchScreen"_s);
    ASSERT_TRUE(view.page) << view.load.problems.join(u'\n').toStdString();
    auto* ctl = view.page->findChild<GlobalSearchController*>(u"searchController"_s);
    ASSERT_TRUE(ctl);
    ctl->submit(u"EXP-"_s);
    ASSERT_TRUE(test::spinUntil([&] { return ctl->shownQuery() == u"EXP-"_s; }));
    QStringList texts;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->isVisible() && item->metaObject()->indexOfProperty("text") >= 0)
            texts << item->property("text").toString();
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    ASSERT_TRUE(test::spinUntil([&] {
        texts.clear();
        walk(view.window->contentItem());
        return texts.contains(Fx::money(50, u"EUR"_s));
    })) << texts.join(u" | "_s).toStdString();
    EXPECT_FALSE(texts.contains(Fmt::money(50)));
    EXPECT_TRUE(texts.contains(Fmt::money(1000)));
}

} } // namespace brovan::global_search_amounts_test
