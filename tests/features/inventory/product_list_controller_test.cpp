/*
 * Drives the product list controller over a local database and a scripted server. Tests usually
 * add their products first, open the list through the fixture and wait for its first load, then
 * act on it. Writes are judged twice: by what the products table holds and by what was put in the
 * sync queue, so an action that must do nothing has to leave both alone. Several tests change the
 * database epoch, the scope or the permissions while the list stays open, since the controller has
 * to notice these by itself.
 */
#include "core/database/scope_ticket.h"
#include "core/database/db_epoch.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/inventory/domain/catalogue_text.h"
#include "features/inventory/providers/product_list_controller.h"
#include "support/language_scope.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class ProductListTest : public CatalogueTest {
protected:
    std::unique_ptr<ProductListController> openList()
    {
        // Scripted before the controller is made, so that a request sent during its construction
        // already finds an answer.
        server.on("GET", "/api/inventory/categories", ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonArray{}}}));
        auto list = std::make_unique<ProductListController>();
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(spinUntil([&] { return !list->loading(); }));
        return list;
    }
    QStringList names(const ProductListController& list)
    {
        QStringList out;
        for (const QVariant& r : list.rows())
            out << r.toMap().value(u"name"_s).toString();
        return out;
    }
};

TEST_F(ProductListTest, ANewProductShowsAtOnce)
{
    auto list = openList();
    EXPECT_TRUE(list->rows().isEmpty());
    wait(repo().createProduct(QJsonObject{{u"name"_s, u"Tea"_s}}));
    // Nothing asks the list to reload: the write alone must bring the new row in.
    EXPECT_TRUE(spinUntil([&] { return list->rows().size() == 1; }));
    EXPECT_EQ(list->total(), 1);
}

TEST_F(ProductListTest, FilterChangesEmptyTheSelectionButPagesKeepIt)
{
    // Names run from P00 to P24, so 25 products fill one page of 20 and leave 5 for the second.
    for (int i = 0; i < 25; ++i)
        product(u"P%1"_s.arg(i, 2, 10, QChar(u'0')));
    auto list = openList();
    ASSERT_EQ(list->totalPages(), 2);
    list->toggleAllOnPage();
    EXPECT_EQ(list->selectedCount(), 20);
    EXPECT_TRUE(list->allOnPageSelected());
    list->goToPage(2);
    EXPECT_TRUE(spinUntil([&] { return list->page() == 2 && list->rows().size() == 5; }));
    EXPECT_EQ(list->selectedCount(), 20);
    // The 20 selected ids are all on page 1, so the flag is judged against the rows now shown, not
    // the size of the selection.
    EXPECT_FALSE(list->allOnPageSelected());
    list->setSearch(u"P1"_s);
    // Checked without spinning: the selection and the page number change within setSearch itself,
    // before any new rows arrive.
    EXPECT_EQ(list->selectedCount(), 0);
    EXPECT_EQ(list->query().page, 1);
}

TEST_F(ProductListTest, StockCardsToggleTheirFilter)
{
    auto list = openList();
    list->toggleStockCard(u"low"_s);
    EXPECT_EQ(list->stockState(), u"low"_s);
    list->toggleStockCard(u"low"_s);
    EXPECT_EQ(list->stockState(), QString());
    list->toggleStockCard(u"low"_s);
    // A different card replaces the active one; only the same card pressed again clears the
    // filter.
    list->toggleStockCard(u"out"_s);
    EXPECT_EQ(list->stockState(), u"out"_s);
    list->setCategory(u"c1"_s);
    list->setBrand(u"Pran"_s);
    list->setCategory(u"c2"_s); // a category change clears the brand
    EXPECT_EQ(list->brand(), QString());
    list->reset();
    EXPECT_EQ(list->query(), ProductQuery::initial());
}

TEST_F(ProductListTest, BulkReportsItsFailures)
{
    const qint64 a = product(u"A"_s, u"srv-a"_s);
    const qint64 b = product(u"B"_s, u"srv-b"_s);
    auto list = openList();
    list->toggleSelected(a);
    list->toggleSelected(b);
    exec(u"DELETE FROM products WHERE id = ?"_s, {b}); // gone behind the screen's back
    QSignalSpy notices(list.get(), &FormController::notice);
    // One of the two products fails because its row is gone. The other must still be changed, so a
    // failure doesn't end the run.
    EXPECT_EQ(wait(list->bulkSetCategoryAsync(u"c9"_s)), 1);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][1].toString(), u"error"_s);
    EXPECT_EQ(notices[0][0].toString(), Localization::instance().t(u"auto.bulk_n_of_m_failed"_s, {{u"failed"_s, 1}, {u"total"_s, 2}}));
    EXPECT_EQ(list->selectedCount(), 2); // kept, so the user can try again
    EXPECT_EQ(value(u"SELECT category_id FROM products WHERE id = ?"_s, {a}).toString(), u"c9"_s);
    const auto rows = queue();
    // Only the product that was really updated is queued for the server.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(payloadOf(rows[0]).value(u"categoryId"_s).toString(), u"c9"_s);
}

// The selection names local products: another company's file (or the same one emptied
// and pulled again) gives the same ids to other products, which a bulk action must not
// reach, neither from a selection kept over the change nor from a run it interrupts.
TEST_F(ProductListTest, ASelectionAndItsBulkRunEndWithTheirDatabase)
{
    const qint64 a = product(u"A"_s, u"srv-a"_s);
    const qint64 b = product(u"B"_s, u"srv-b"_s);
    const qint64 c = product(u"C"_s, u"srv-c"_s);
    auto list = openList();
    list->toggleSelected(a);
    list->toggleSelected(b);
    ASSERT_EQ(list->selectedCount(), 2);
    DbEpoch::advance();
    EXPECT_EQ(list->selectedCount(), 0) << "a kept selection goes with its file";

    list->clearSelection();
    for (qint64 id : {a, b, c})
        list->toggleSelected(id);
    ASSERT_EQ(list->selectedCount(), 3);
    auto run = list->bulkDeleteAsync(); // the first delete is on its way
    // Moved on while the run is unfinished and not yet awaited, so the change falls between the
    // first delete and the second.
    DbEpoch::advance();
    // The result counts the products not deleted: 3 selected, 1 deleted, 2 left.
    EXPECT_EQ(wait(std::move(run)), 2) << "the products after the change are not touched";
    EXPECT_EQ(value(u"SELECT count(*) FROM products"_s).toInt(), 2);
    EXPECT_EQ(queue().size(), 1u);
}

// A row's delete dialog holds a local id of the file the list was read from: confirmed
// after that file was put away, it deletes nothing; only the product it opened on goes.
TEST_F(ProductListTest, ARowDeleteConfirmedAfterTheFileChangedDeletesNothing)
{
    const qint64 a = product(u"A"_s, u"srv-a"_s);
    const qint64 b = product(u"B"_s, u"srv-b"_s);
    auto list = openList();
    const auto stored = [&](qint64 id) { return value(u"SELECT count(*) FROM products WHERE id = ?"_s, {id}).toInt(); };
    list->pickForDelete(a);
    // Ends the scope the pick was made in, so the delete that follows must be ignored although the
    // id matches.
    ScopeTicket::endScope();
    list->deleteProduct(a);
    list->pickForDelete(a);
    // The pick is fresh here but names another product, so this must delete nothing as well.
    list->deleteProduct(b);
    list->pickForDelete(b);
    list->deleteProduct(b);
    // deleteProduct gives nothing to wait on, so the test waits for the last call's effect. One
    // queue entry then shows that the earlier calls queued nothing.
    ASSERT_TRUE(spinUntil([&] { return stored(b) == 0; }));
    EXPECT_EQ(stored(a), 1);
    EXPECT_EQ(queue().size(), 1u);
}

TEST_F(ProductListTest, DeletingNeedsTheProductPermission)
{
    const qint64 a = product(u"A"_s, u"srv-a"_s);
    grantOnly({u"inventory.product.view"_s});
    auto list = openList();
    EXPECT_FALSE(list->canDelete());
    EXPECT_FALSE(wait(list->deleteProductAsync(a)));
    list->toggleSelected(a);
    // -1 means refused, which keeps it apart from 0, a run without failures.
    EXPECT_EQ(wait(list->bulkDeleteAsync()), -1);
    EXPECT_EQ(value(u"SELECT count(*) FROM products"_s).toInt(), 1);
    EXPECT_TRUE(queue().empty());

    // Deleting goes by the update permission. The list isn't reopened, so the grant must take
    // effect on a live controller.
    grantOnly({u"inventory.product.view"_s, u"inventory.product.update"_s});
    EXPECT_TRUE(wait(list->deleteProductAsync(a)));
    EXPECT_EQ(value(u"SELECT count(*) FROM products"_s).toInt(), 0);
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(queue()[0].operation, u"DELETE"_s);
}

TEST_F(ProductListTest, BadgeAndShortNumbers)
{
    // Arguments are tracked, stock, reorder level. Zero stock is out even though it also equals
    // the reorder level; 5 against a level of 5 is already low; an untracked product has no state.
    EXPECT_EQ(CatalogueText::stockState(true, 0, 0), u"out"_s);
    EXPECT_EQ(CatalogueText::stockState(true, 5, 5), u"low"_s);
    EXPECT_EQ(CatalogueText::stockState(true, 5, 0), u"in"_s);
    EXPECT_EQ(CatalogueText::stockState(false, 0, 0), QString());
    EXPECT_EQ(CatalogueText::shortNumber(12.0), u"12"_s);
    EXPECT_EQ(CatalogueText::shortNumber(7.5), u"7.5"_s);
    EXPECT_EQ(CatalogueText::viewNumber(2.5), u"2.50"_s);
    EXPECT_EQ(CatalogueText::oneDecimalNumber(12), u"12.0"_s);
    EXPECT_EQ(CatalogueText::oneDecimalNumber(2.5), u"2.5"_s);
}

// A bulk action's "n of m failed" is written in the page's digits, grouped as every
// count is.
TEST(ProductListBulk, TheFailedCountIsInThePageDigits)
{
    struct Case {
        const char* language;
        int failed, total;
        QString text;
    };
    // The two languages put the numbers in opposite order: the Bengali text gives the total first,
    // the English one the failures.
    for (const Case& c : std::vector<Case>{{"bn", 3, 1250, u"১,২৫০টির মধ্যে ৩টি ব্যর্থ হয়েছে"_s},
             {"en", 3, 1250, u"3 of 1,250 failed"_s}}) {
        const LanguageScope language(QString::fromLatin1(c.language));
        EXPECT_EQ(ProductListController::bulkOutcome(c.failed, c.total, u"auto.category_set"_s).toStdString(), c.text.toStdString())
            << c.language;
    }
    const LanguageScope bengali(u"bn"_s);
    // With no failures the result is the plain success text of the given key, and the total of 12
    // isn't mentioned.
    EXPECT_EQ(ProductListController::bulkOutcome(0, 12, u"auto.category_set"_s),
        Localization::instance().t(u"auto.category_set"_s));
}

} // namespace
} // namespace brovan::test
