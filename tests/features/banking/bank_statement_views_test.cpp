// The two statement pages as they render, over a real encrypted file and the stand-in:
// every part of the import (pick panel, preview with a duplicate, import button) and of
// the match page (figures, cards, apply buttons) shows without a QML warning. With
// BROVAN_SNAPSHOT_DIR set, each is also pictured in both languages (under xvfb-run).
#include "features/inventory/catalogue_test_env.h"

#include "core/database/generated/ledger.g.h"
#include "core/l10n/localization.h"
#include "core/ui/snack_bus.h"
#include "features/banking/providers/match_reconcile_controller.h"
#include "features/banking/providers/statement_import_controller.h"
#include "platform/file_dialogs.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <functional>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace bank_statement_views_test {

class BankStatementViews : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        SnackBus::resetForTests();
        // Pictures are taken in the language asked for, set before the page is built.
        if (const QString lang = qEnvironmentVariable("BROVAN_SNAPSHOT_LANG"); !lang.isEmpty())
            language.emplace(lang);
        grantOnly({u"banking.transaction.create"_s, u"banking.transaction.reconcile"_s});
        standIn.seedWrite("/banking/accounts", "ba-1",
            QJsonObject{{u"name"_s, u"City Bank"_s}, {u"bankName"_s, u"City"_s}, {u"accountNumber"_s, u"001"_s},
                {u"currentBalance"_s, 48250.5}});
        // The local row carries the same remote id as the record seeded above, and the seeded
        // transactions name that id as their bankAccountId. Change one and the others must follow,
        // or the transactions belong to no account the page knows.
        BankAccountsCompanion a = BankAccountsCompanion::insert(u"City Bank"_s, u"City"_s, u"001"_s);
        a.remoteId = u"ba-1"_s;
        a.isSynced = true;
        accountId = wait(database->run([a](DbConnection& c) { return c.insert(a); }));
    }
    void TearDown() override
    {
        // The page goes before the window it is shown in, and both go before the engine that runs
        // their QML. The language is let go only when no page is left to be reworded.
        view.reset();
        window.reset();
        engine.reset();
        language.reset();
        CatalogueTest::TearDown();
    }
    QQuickItem* open(const QString& type, QVariantMap properties = {})
    {
        // The import page is opened by the local account id alone; the match page passes its own
        // properties, which replace this default entirely.
        if (properties.isEmpty())
            properties = {{u"accountId"_s, int(accountId)}};
        engine = makeEngine();
        window = makeProgramWindow(*engine);
        QmlLoad load = loadQml(*engine, moduleQmlFile(type), properties);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this method returns
        // a pointer. Callers assert on the result instead.
        EXPECT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        view = std::move(load.object);
        auto* item = qobject_cast<QQuickItem*>(view.get());
        if (!item)
            return nullptr;
        // This sets only the visual parent. The view member still owns the item, which is why
        // TearDown releases it itself.
        item->setParentItem(window->contentItem());
        item->setSize({1280, 860});
        window->resize(1280, 860);
        window->show();
        spinFor(100);
        return item;
    }
    void snapshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("BROVAN_SNAPSHOT_DIR");
        if (dir.isEmpty())
            return;
        // Gives the page more time to settle before the picture. The language ends the file name,
        // as in match-en.png, so a run in one language does not overwrite the other's.
        spinFor(400);
        window->grabWindow().save(dir + u'/' + name + u'-' + Localization::instance().language() + u".png"_s);
    }

    qint64 accountId = 0;
    std::optional<LanguageScope> language;
    // Members are destroyed in reverse order of declaration, so this order gives the same view,
    // window, engine, language sequence as TearDown. Keep the two in step.
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> view;
};

TEST_F(BankStatementViews, TheImportShowsItsPickPanelThenThePreviewWithTheDuplicateUnticked)
{
    // Same account, day and debit as the cheque on the second line of the statement below: 3000
    // paid out on 2 December. This makes that row the duplicate.
    standIn.seedRecord("/banking/transactions", "bt-booked",
        QJsonObject{{u"bankAccountId"_s, u"ba-1"_s}, {u"transactionDate"_s, u"2026-12-02T00:00:00.000"_s},
            {u"debitAmount"_s, 3000}, {u"creditAmount"_s, 0}});
    const QString path = platform->directories().documents() + u"/city-bank-december.csv"_s;
    {
        // The inner scope closes the file, so its text is on disk before the page reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The balances run on from the account's 48250.50: plus 15000 is 63250.50, less 3000 is
        // 60250.50, plus 20000 is 80250.50, less 115 is 80135.50. The last two rows leave the
        // reference empty.
        f.write("date,description,debit,credit,balance,reference\n"
                "2026-12-01,Deposit from Rahim Traders,,15000,63250.50,DEP-0101\n"
                "2026-12-02,Cheque 1024 to Karim Textiles,3000,,60250.50,CHQ-1024\n"
                "2026-12-03,Cash deposit at counter,,20000,80250.50,\n"
                "2026-12-04,Bank charges,115,,80135.50,\n");
    }
    QQuickItem* screen = open(u"BankStatementImportScreen"_s);
    ASSERT_TRUE(screen);
    auto* ctl = screen->findChild<StatementImportController*>();
    ASSERT_TRUE(ctl);
    ASSERT_TRUE(spinUntil([&] { return ctl->state() == u"pick"_s; }));
    EXPECT_TRUE(findVisibleItem(screen, u"bank_import_pick"_s));
    snapshot(u"import-pick"_s);

    // The answer must be in place before the click, because the button's handler asks the dialog
    // for a path.
    platform->dialogs->answers = {path};
    QMetaObject::invokeMethod(findVisibleItem(screen, u"bank_import_pick_button"_s), "clicked");
    ASSERT_TRUE(spinUntil([&] { return ctl->state() == u"preview"_s; })) << qPrintable(ctl->errorText());
    spinFor(100);
    // All four rows show, the duplicate included: it is left unticked, not hidden.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(findVisibleItem(screen, u"bank_import_row_%1"_s.arg(i))) << i;
    QQuickItem* confirm = findVisibleItem(screen, u"bank_import_confirm"_s);
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_FALSE(findVisibleItem(screen, u"bank_import_pick"_s));
    // Four rows less the one duplicate.
    EXPECT_EQ(ctl->chosenCount(), 3);
    snapshot(u"import-preview"_s);

    // With nothing ticked there is nothing to import, so the same button must turn disabled.
    for (int i = 0; i < 4; ++i)
        ctl->setChosen(i, false);
    spinFor(50);
    EXPECT_FALSE(confirm->isEnabled());
}

// A long statement: only the rows on screen are built, and a tick changes its own row
// (the same delegate, now unticked) and the counts, not the whole list.
TEST_F(BankStatementViews, ALongPreviewBuildsTheRowsOnScreenAndATickUpdatesItsRowAlone)
{
    constexpr int kRows = 2000;
    const QString path = platform->directories().documents() + u"/long.csv"_s;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray text = "date,description,debit,credit,balance,reference\n";
        // Days cycle from 01 to 28, valid in any month: row 27 falls on the 28th and row 28 on the
        // 1st again. The amount and reference grow with i, so no two rows are alike.
        for (int i = 0; i < kRows; ++i)
            text += "2026-11-" + QByteArray::number(1 + i % 28).rightJustified(2, '0') + ",Movement " + QByteArray::number(i)
                + ",," + QByteArray::number(100 + i) + ",,R-" + QByteArray::number(i) + "\n";
        f.write(text);
    }
    QQuickItem* screen = open(u"BankStatementImportScreen"_s);
    ASSERT_TRUE(screen);
    auto* ctl = screen->findChild<StatementImportController*>();
    ASSERT_TRUE(ctl);
    ASSERT_TRUE(spinUntil([&] { return ctl->state() == u"pick"_s; }));
    // Reads the file directly, without the dialog, and waits for the end, so the state can be
    // checked at once.
    wait(ctl->readFile(path));
    ASSERT_EQ(ctl->state(), u"preview"_s) << qPrintable(ctl->errorText());
    ASSERT_EQ(ctl->total(), kRows);
    spinFor(100);
    // The rows that exist, in the visual tree (a list view's delegates have no parent
    // object of the page).
    const auto built = [&] {
        int n = 0;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            // The comparison adds 1 for a row and 0 for any other item.
            n += item->objectName().startsWith(u"bank_import_row_"_s);
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(screen);
        return n;
    };
    // Without this lower bound, a walk that found no rows at all would pass the upper one.
    EXPECT_GT(built(), 0);
    EXPECT_LT(built(), 100);
    // The QPointer turns null if the delegate is destroyed, which is how a rebuilt row is noticed
    // after the tick.
    QPointer<QQuickItem> first = findVisibleItem(screen, u"bank_import_row_0"_s);
    ASSERT_TRUE(first);
    QQuickItem* box = nullptr;
    std::function<void(QQuickItem*)> findBox = [&](QQuickItem* item) {
        // Matched by class name, so the test needs no private Qt Quick Controls header.
        if (item->inherits("QQuickCheckBox"))
            box = item;
        for (QQuickItem* child : item->childItems())
            findBox(child);
    };
    findBox(first);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->property("checked").toBool());

    // The spies start after the load, so they count only what the tick causes.
    QSignalSpy resets(ctl->rowModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(ctl->rowModel(), &QAbstractItemModel::dataChanged);
    ctl->setChosen(0, false);
    spinFor(50);
    EXPECT_TRUE(resets.isEmpty());
    // Asserted, since the next line indexes the first signal. Its first argument is the top left
    // index of the change.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    ASSERT_TRUE(first); // the same row, not a new one
    EXPECT_FALSE(box->property("checked").toBool());
    EXPECT_EQ(ctl->chosenCount(), kRows - 1);
    EXPECT_LT(built(), 100);
}

TEST_F(BankStatementViews, TheMatchPageShowsTheFiguresAndTheCardsWithTheirApplyButtons)
{
    // The credit of 12000 equals what is due on inv-1. On inv-2 18500 less 2500 paid leaves 16000,
    // which differs, yet that invoice is offered too.
    standIn.seedRecord("/banking/transactions", "bt-1",
        QJsonObject{{u"bankAccountId"_s, u"ba-1"_s}, {u"transactionDate"_s, u"2026-12-05T00:00:00.000"_s},
            {u"creditAmount"_s, 12000}, {u"description"_s, u"NPSB transfer from Rahim Traders"_s}});
    standIn.seedRecord("/banking/transactions", "bt-2",
        QJsonObject{{u"bankAccountId"_s, u"ba-1"_s}, {u"transactionDate"_s, u"2026-12-06T00:00:00.000"_s},
            {u"debitAmount"_s, 450}, {u"description"_s, u"Bank charges"_s}});
    standIn.seedRecord("/accounting/invoices", "inv-1",
        QJsonObject{{u"invoiceNumber"_s, u"INV-0107"_s}, {u"totalAmount"_s, 12000}, {u"paidAmount"_s, 0}});
    standIn.seedRecord("/accounting/invoices", "inv-2",
        QJsonObject{{u"invoiceNumber"_s, u"INV-0112"_s}, {u"totalAmount"_s, 18500}, {u"paidAmount"_s, 2500}});
    // Opened as the transactions screen opens it: with the account's row.
    QQuickItem* screen = open(u"BankMatchScreen"_s,
        {{u"account"_s, QVariantMap{{u"id"_s, accountId}, {u"name"_s, u"City Bank"_s}, {u"remoteId"_s, u"ba-1"_s}}}});
    ASSERT_TRUE(screen);
    auto* ctl = screen->findChild<MatchReconcileController*>();
    ASSERT_TRUE(ctl);
    // The suggestions and the figures each have a state of their own, so both must be ready before
    // items are looked for.
    ASSERT_TRUE(spinUntil([&] { return ctl->suggestionsState() == u"list"_s && ctl->summaryState() == u"figures"_s; }));
    spinFor(100);
    EXPECT_TRUE(findVisibleItem(screen, u"bank_match_summary"_s));
    EXPECT_TRUE(findVisibleItem(screen, u"bank_match_txn_bt-1"_s));
    EXPECT_TRUE(findVisibleItem(screen, u"bank_match_apply_bt-1_inv-1"_s));
    EXPECT_TRUE(findVisibleItem(screen, u"bank_match_apply_bt-1_inv-2"_s));
    EXPECT_TRUE(findVisibleItem(screen, u"bank_match_refresh"_s));
    // Money paid out has no invoice to match: its card comes last, without buttons.
    EXPECT_TRUE(findVisibleItem(screen, u"bank_match_txn_bt-2"_s));
    // bt-2 is the later of the two by date, so a list sorted newest first would fail here.
    EXPECT_EQ(ctl->transactions().last().toMap().value(u"id"_s), u"bt-2"_s);
    snapshot(u"match"_s);
}

} // namespace bank_statement_views_test
} // namespace brovan::test
