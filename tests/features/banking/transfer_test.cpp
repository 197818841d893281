// Fund transfers against the stand-in server on a real encrypted file: the form's checks
// in order, the payload, the push with its client request id, the row and its outbox
// entry together or not at all, the key that a transfer takes, and no bank balance moved.
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "features/accounting/ledger_test_env.h"
#include "features/banking/data/transfer_repository.h"
#include "features/banking/providers/transfer_controllers.h"
#include "support/language_scope.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace transfer_test {

class TransferTest : public test::LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        cash = account(u"1110"_s, u"Cash"_s, u"asset"_s, u"acc-cash"_s);
        bank = account(u"1120"_s, u"Bank"_s, u"asset"_s, u"acc-bank"_s);
    }
    // A form with its accounts loaded and the given input.
    std::unique_ptr<TransferFormController> form(qint64 from, qint64 to, const QString& amount, const QString& note = {})
    {
        auto f = std::make_unique<TransferFormController>();
        EXPECT_TRUE(test::spinUntil([&] { return f->accounts().size() == 2; }));
        f->setProperty("fromId", from);
        f->setProperty("toId", to);
        f->setProperty("amount", amount);
        f->setProperty("description", note);
        return f;
    }
    Account cash;
    Account bank;
};

struct CheckCase {
    const char* name;
    bool from;
    bool to;
    bool same;
    const char* amount;
    const char* message;
};

class TransferCheckTest : public TransferTest, public ::testing::WithParamInterface<CheckCase> { };

TEST_P(TransferCheckTest, AccountsThenDifferentOnesThenAPositiveAmount)
{
    const CheckCase& k = GetParam();
    auto f = form(k.from ? cash.id : 0, k.to ? (k.same ? cash.id : bank.id) : 0, QString::fromUtf8(k.amount));
    QSignalSpy notice(f.get(), &FormController::notice);
    EXPECT_FALSE(test::wait(f->saveAsync()));
    ASSERT_EQ(notice.size(), 1);
    EXPECT_EQ(notice.at(0).at(0).toString(), Localization::instance().t(QString::fromLatin1(k.message)));
    EXPECT_EQ(value(u"SELECT count(*) FROM transfers"_s).toInt(), 0);
    EXPECT_TRUE(unsent().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TransferCheckTest,
    ::testing::Values(CheckCase{"no_source", false, true, false, "abc", "auto.select_source_destination_account"},
        CheckCase{"no_destination", true, false, false, "100", "auto.select_source_destination_account"},
        CheckCase{"same_account", true, true, true, "0", "auto.source_destination_cannot_be_same"},
        CheckCase{"zero", true, true, false, "0", "auto.enter_valid_amount"},
        CheckCase{"negative", true, true, false, "-50", "auto.enter_valid_amount"},
        CheckCase{"text", true, true, false, "fifty", "auto.enter_valid_amount"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferTest, ATransferGoesWithItsRequestIdAndMovesNoBankBalance)
{
    exec(u"INSERT INTO bank_accounts (name, bank_name, account_number, current_balance) VALUES ('Shop account', 'Sonali', '0012', 5000)"_s);
    auto plain = form(cash.id, bank.id, u" ১২,৫০০.৭৫ "_s, u"   "_s);
    ASSERT_TRUE(test::wait(plain->saveAsync()));
    auto noted = form(bank.id, cash.id, u"300"_s, u" Petty cash for the week "_s);
    ASSERT_TRUE(test::wait(noted->saveAsync()));

    const auto queued = unsent();
    ASSERT_EQ(queued.size(), 2u);
    ASSERT_TRUE(queued[0].clientRequestId);
    const QString today = BusinessDay::dayOf(platform->clock->now()).toString(u"yyyy-MM-dd"_s); // the form opens on now
    EXPECT_EQ(payloadOf(queued[0]), QJsonObject({{u"fromAccountId"_s, u"acc-cash"_s}, {u"toAccountId"_s, u"acc-bank"_s},
                                        {u"amount"_s, 12500.75}, {u"entryDate"_s, today}}))
        << "no description when none was typed";
    EXPECT_EQ(payloadOf(queued[1]).value(u"description"_s).toString(), u"Petty cash for the week"_s);
    EXPECT_EQ(value(u"SELECT description FROM transfers WHERE amount = 12500.75"_s).toString(), u""_s);

    ASSERT_EQ(pushAll().message, std::nullopt);
    const auto sent = standIn.records("/accounting/journal-entries/transfer");
    ASSERT_EQ(sent.size(), 2u);
    QStringList ids;
    for (const auto& r : sent)
        ids << r.body.value(u"clientRequestId"_s).toString();
    EXPECT_TRUE(ids.contains(*queued[0].clientRequestId));
    EXPECT_EQ(value(u"SELECT count(*) FROM transfers WHERE is_synced = 1 AND remote_id IS NOT NULL"_s).toInt(), 2);
    EXPECT_DOUBLE_EQ(value(u"SELECT current_balance FROM bank_accounts"_s).toDouble(), 5000);
    EXPECT_EQ(value(u"SELECT count(*) FROM bank_transactions"_s).toInt(), 0);

    TransferListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 2; }));
    const QStringList shown{list.row(0).value(u"description"_s).toString(), list.row(1).value(u"description"_s).toString()};
    EXPECT_TRUE(shown.contains(u"—"_s)) << "an empty description shows the dash, not a blank";
    EXPECT_TRUE(shown.contains(u"Petty cash for the week"_s));
    EXPECT_TRUE(list.row(0).value(u"synced"_s).toBool());
}

// The form offers every cash, bank and wallet account that takes postings: those under
// the bank group (a bank account the user added among them), not the group itself, nor
// an account that is closed, unknown to the server or of another kind.
TEST_F(TransferTest, TheBankAccountsUnderTheBankGroupAreOffered)
{
    const struct {
        const char* code;
        const char* name;
        const char* type;
        const char* subType; // nullptr: none
        bool underBank;
        bool active;
        const char* remoteId; // nullptr: not on the server yet
    } rows[] = {
        {"1121", "Sonali current", "asset", "bank", true, true, "acc-1121"},
        {"1122", "BRAC Bank current", "asset", "bank", true, true, "acc-bank-7"},
        {"1123", "Closed account", "asset", "bank", true, false, "acc-1123"},
        {"1124", "Not sent yet", "asset", "bank", true, true, nullptr},
        {"1140", "Nagad wallet", "asset", "mobile_banking", false, true, "acc-nagad"},
        {"1200", "Receivable", "asset", "receivable", false, true, "acc-1200"},
        {"5200", "Shop rent", "expense", nullptr, false, true, "acc-5200"},
    };
    for (const auto& r : rows)
        exec(u"INSERT INTO accounts (code, name, account_type, sub_type, parent_id, is_active, remote_id) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
            {QString::fromLatin1(r.code), QString::fromLatin1(r.name), QString::fromLatin1(r.type),
                r.subType ? QVariant(QString::fromLatin1(r.subType)) : QVariant(), r.underBank ? QVariant(bank.id) : QVariant(),
                r.active, r.remoteId ? QVariant(QString::fromLatin1(r.remoteId)) : QVariant()});
    TransferFormController f;
    QStringList names;
    ASSERT_TRUE(test::spinUntil([&] {
        names.clear();
        for (const QVariant& a : f.accounts())
            names << a.toMap().value(u"name"_s).toString();
        return names.size() >= 4;
    })) << names.join(u", "_s).toStdString();
    EXPECT_EQ(names, (QStringList{u"Cash"_s, u"Sonali current"_s, u"BRAC Bank current"_s, u"Nagad wallet"_s}));
}

// A bank account the user adds gets its ledger account on the server; the next pull
// brings it under its group, and the transfer form offers it and not the group.
TEST_F(TransferTest, ABankAccountTheUserAddsCanTakeATransfer)
{
    standIn.seedRecord("/accounting/accounts", "acc-1120",
        QJsonObject{{u"code"_s, u"1120"_s}, {u"name"_s, u"Bank accounts"_s}, {u"accountType"_s, u"asset"_s},
            {u"accountSubtype"_s, u"bank"_s}, {u"isGroup"_s, true}, {u"isActive"_s, true}});
    standIn.logLedgerRecord("acc-1120");
    const ApiResponse made = test::wait(ApiClient::instance().postData(u"/banking/accounts"_s,
        QJsonObject{{u"name"_s, u"Current account"_s}, {u"bankName"_s, u"BRAC Bank"_s}, {u"accountNumber"_s, u"1501-2020"_s},
            {u"openingBalance"_s, 1000}}));
    const QString bankId = ApiClient::unwrap(made).toObject().value(u"id"_s).toString();
    ASSERT_FALSE(bankId.isEmpty());
    ASSERT_EQ(test::wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_EQ(value(u"SELECT name FROM accounts WHERE remote_id = ?"_s, {u"acc-"_s + bankId}).toString(),
        u"BRAC Bank Current account"_s);

    TransferFormController f;
    QVariant added;
    ASSERT_TRUE(test::spinUntil([&] {
        for (const QVariant& a : f.accounts())
            if (a.toMap().value(u"name"_s) == u"BRAC Bank Current account"_s)
                added = a.toMap().value(u"id"_s);
        return added.isValid();
    }));
    // The group the pull put it under takes no postings: not offered as from or to.
    QStringList offered;
    for (const QVariant& a : f.accounts())
        offered << a.toMap().value(u"name"_s).toString();
    EXPECT_FALSE(offered.contains(u"Bank accounts"_s)) << offered.join(u", "_s).toStdString();
    f.setProperty("fromId", cash.id);
    f.setProperty("toId", added);
    f.setProperty("amount", u"2500"_s);
    ASSERT_TRUE(test::wait(f.saveAsync()));
    ASSERT_EQ(pushAll().message, std::nullopt);
    const auto sent = standIn.records("/accounting/journal-entries/transfer");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body.value(u"toAccountId"_s).toString(), u"acc-"_s + bankId);
}

// The pull keeps an account's Bengali name (a change without one keeps the name it
// has), and the form names the accounts in the page's language.
TEST_F(TransferTest, AccountsAreNamedInThePagesLanguage)
{
    standIn.seedRecord("/accounting/accounts", "acc-1130",
        QJsonObject{{u"code"_s, u"1130"_s}, {u"name"_s, u"Petty cash"_s}, {u"nameBn"_s, u"খুচরা নগদ"_s},
            {u"accountType"_s, u"asset"_s}, {u"accountSubtype"_s, u"cash"_s}, {u"isActive"_s, true}});
    standIn.logLedgerRecord("acc-1130");
    ASSERT_EQ(test::wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_EQ(value(u"SELECT name_bn FROM accounts WHERE remote_id = 'acc-1130'"_s).toString(), u"খুচরা নগদ"_s);

    TransferFormController f;
    const auto nameOf = [&](const QString& code) {
        const QVariant id = value(u"SELECT id FROM accounts WHERE code = ?"_s, {code});
        for (const QVariant& a : f.accounts())
            if (a.toMap().value(u"id"_s) == id)
                return a.toMap().value(u"name"_s).toString();
        return QString();
    };
    ASSERT_TRUE(test::spinUntil([&] { return !nameOf(u"1130"_s).isEmpty(); }));
    {
        test::LanguageScope page(u"bn"_s);
        EXPECT_EQ(nameOf(u"1130"_s), u"খুচরা নগদ"_s);
        EXPECT_EQ(nameOf(u"1110"_s), u"Cash"_s) << "no Bengali name: the name";
    }
    {
        test::LanguageScope page(u"en"_s);
        EXPECT_EQ(nameOf(u"1130"_s), u"Petty cash"_s);
    }

    // A later change that leaves the member out keeps the Bengali name.
    standIn.seedRecord("/accounting/accounts", "acc-1130",
        QJsonObject{{u"code"_s, u"1130"_s}, {u"name"_s, u"Petty cash box"_s}, {u"accountType"_s, u"asset"_s},
            {u"accountSubtype"_s, u"cash"_s}, {u"isActive"_s, true}});
    standIn.logLedgerRecord("acc-1130");
    ASSERT_EQ(test::wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_EQ(value(u"SELECT name FROM accounts WHERE remote_id = 'acc-1130'"_s).toString(), u"Petty cash box"_s);
    EXPECT_EQ(value(u"SELECT name_bn FROM accounts WHERE remote_id = 'acc-1130'"_s).toString(), u"খুচরা নগদ"_s);
}

TEST_F(TransferTest, AFailingOutboxWriteLeavesNoTransferAndTheKeyIsChecked)
{
    exec(u"CREATE TEMP TRIGGER refuse_outbox BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    auto f = form(cash.id, bank.id, u"100"_s);
    QSignalSpy notice(f.get(), &FormController::notice);
    EXPECT_FALSE(test::wait(f->saveAsync()));
    ASSERT_EQ(notice.size(), 1);
    EXPECT_TRUE(notice.at(0).at(0).toString().contains(u"disk full"_s));
    EXPECT_EQ(value(u"SELECT count(*) FROM transfers"_s).toInt(), 0);
    exec(u"DROP TRIGGER refuse_outbox"_s);

    grantOnly({u"banking.account.view"_s});
    TransferListController list;
    EXPECT_FALSE(list.canCreate());
    EXPECT_FALSE(test::wait(f->saveAsync()));
    EXPECT_EQ(value(u"SELECT count(*) FROM transfers"_s).toInt(), 0);
}

// The chosen accounts are local ids of the file the form was filled in: once another
// company's file is open (a switch, a reset) the same ids name that file's accounts, so
// the choices go and a press books no transfer between them.
TEST_F(TransferTest, AnotherFileEmptiesTheChosenAccounts)
{
    auto f = form(cash.id, bank.id, u"100"_s);
    QSignalSpy choice(f.get(), &AccountEntryFormController::choiceChanged);
    DbEpoch::advance();
    EXPECT_EQ(f->property("fromId").toLongLong(), 0);
    EXPECT_EQ(f->property("toId").toLongLong(), 0);
    EXPECT_GE(choice.size(), 1);
    QSignalSpy notice(f.get(), &FormController::notice);
    EXPECT_FALSE(test::wait(f->saveAsync()));
    ASSERT_EQ(notice.size(), 1);
    EXPECT_EQ(notice.at(0).at(0).toString(), Localization::instance().t(u"auto.select_source_destination_account"_s));
    EXPECT_EQ(value(u"SELECT count(*) FROM transfers"_s).toInt(), 0);
    EXPECT_TRUE(unsent().empty());

    // Chosen again in the file now open, the transfer goes.
    f->setProperty("fromId", cash.id);
    f->setProperty("toId", bank.id);
    EXPECT_TRUE(test::wait(f->saveAsync()));
    EXPECT_EQ(value(u"SELECT count(*) FROM transfers"_s).toInt(), 1);
}

}} // namespace brovan::transfer_test
