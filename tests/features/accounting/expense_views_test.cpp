// The expense list as the user sees it: without "accounting.expense.manage" there is no
// scan, new or delete control and the detail's attachments take no new file; with it
// they are all there.
#include "features/accounting/data/expense_repository.h"
#include "features/accounting/ledger_test_env.h"
#include "support/qml_harness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace expense_views_test {

class ExpenseViewsTest : public test::LedgerTest { };

TEST_F(ExpenseViewsTest, TheManageKeyDecidesTheScanNewDeleteAndAttachmentControls)
{
    const Account rent = account(u"6100"_s, u"Shop rent"_s, u"expense"_s, u"acc-rent"_s);
    const Account cash = account(u"1110"_s, u"Cash"_s, u"asset"_s, u"acc-cash"_s);
    test::wait(ExpenseRepository(*database).createExpense(rent, QDateTime::currentDateTime(), std::nullopt, cash, 100));
    ASSERT_EQ(pushAll().message, std::nullopt); // the detail's attachments have a record

    for (const bool manage : {false, true}) {
        SCOPED_TRACE(manage ? "with the key" : "without the key");
        grantOnly(manage ? QStringList{u"accounting.expense.view"_s, u"accounting.expense.manage"_s}
                         : QStringList{u"accounting.expense.view"_s});
        auto engine = test::makeEngine();
        auto window = test::makeProgramWindow(*engine);
        test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"ExpenseListScreen"_s));
        ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        auto* page = qobject_cast<QQuickItem*>(load.object.get());
        ASSERT_TRUE(page);
        page->setParentItem(window->contentItem());
        page->setSize(QSizeF(1300, 800));
        ASSERT_TRUE(test::spinUntil([&] { return test::findVisibleItem(page, u"expenseTable"_s) != nullptr; }));
        test::spinFor(100);
        EXPECT_EQ(test::findVisibleItem(page, u"scanReceipt"_s) != nullptr, manage);
        EXPECT_EQ(test::findVisibleItem(page, u"newExpense"_s) != nullptr, manage);
        EXPECT_EQ(test::findVisibleItem(page, u"deleteAction"_s) != nullptr, manage);
        // The attachments of the detail: adding (and removing) follows the key.
        QObject* attachments = page->findChild<QObject*>(u"expenseAttachments"_s);
        ASSERT_TRUE(attachments);
        auto* controller = attachments->property("controller").value<QObject*>();
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->property("canManage").toBool(), manage);
    }
}

}} // namespace brovan::expense_views_test
