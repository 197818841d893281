// The transactions screen's rows against the full movement row they stand for: every
// shown field, in order, for movements that tie on the second, cross local midnight,
// carry Bengali texts, blank or missing references, server ids or none, under English
// and Bengali digits and under another zone.
#include "banking_test_env.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/banking/providers/bank_transactions_controller.h"
#include "features/banking/providers/banking_hub_controller.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace bank_movement_rows_test {

using test::wait;

// What a row showed when it was made from the whole movement row read by the table's
// own select: the reference of record for the screen's fields.
QVariantMap shownFrom(const BankTransaction& t)
{
    const QString reference = t.reference.value_or(QString());
    return {{u"id"_s, t.id},
        {u"date"_s, Fmt::date(t.transactionDate)},
        {u"description"_s, t.description},
        {u"reference"_s, reference.isEmpty() ? QString::fromUtf16(Fmt::emptyMark) : reference},
        {u"credit"_s, t.creditAmount}, {u"debit"_s, t.debitAmount}, {u"isCredit"_s, t.creditAmount > 0},
        {u"reconciled"_s, t.isReconciled}, {u"remoteId"_s, t.remoteId.value_or(QString())},
        {u"synced"_s, t.remoteId.has_value() && !t.remoteId->isEmpty()}};
}

struct RowsCase {
    const char* name;
    const char* language;
    const char* zone; // empty: the tests' own zone
};

class BankMovementRowsTest : public test::BankingTest, public ::testing::WithParamInterface<RowsCase> {
protected:
    void SetUp() override
    {
        BankingTest::SetUp();
        grantOnly({u"banking.account.view"_s, u"banking.transaction.create"_s});
        language = Localization::instance().language();
        Localization::instance().setLanguage(QString::fromUtf8(GetParam().language));
        zone = qgetenv("TZ");
        if (*GetParam().zone) {
            qputenv("TZ", GetParam().zone);
            tzset();
        }
    }
    void TearDown() override
    {
        qputenv("TZ", zone);
        tzset();
        Localization::instance().setLanguage(language);
        BankingTest::TearDown();
    }
    qint64 raw(qint64 account, qint64 secs, const QString& description, const QVariant& reference, double debit,
        double credit, const QVariant& remoteId, bool reconciled)
    {
        return wait(database->run([=](DbConnection& c) {
            c.execute(u"INSERT INTO bank_transactions (remote_id, bank_account_id, transaction_date, description, "
                      u"reference, debit_amount, credit_amount, running_balance, is_reconciled) "
                      u"VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?)"_s,
                {remoteId, account, secs, description, reference, debit, credit, reconciled});
            return c.lastInsertRowId();
        }));
    }
    QString language;
    QByteArray zone;
};

TEST_P(BankMovementRowsTest, EveryShownFieldMatchesTheFullRowInTheListsOrder)
{
    const qint64 a = openAccount(2500.75);
    const qint64 other = openAccount(99);
    // 2024-03-09 18:00:00 UTC is local midnight in Dhaka: one second either side falls on
    // two different local days there, and on the same one in most other zones.
    const qint64 midnight = QDateTime(QDate(2024, 3, 9), QTime(18, 0), Qt::UTC).toSecsSinceEpoch();
    const QVariant none;
    enter(a, 1200, 0, QDateTime::fromSecsSinceEpoch(midnight - 86400), u"জমা — নগদ"_s);
    enter(a, 0, 300.25, QDateTime::fromSecsSinceEpoch(midnight - 86400), u"Rent"_s);
    raw(a, midnight - 1, u"চেক নং ৪৫"_s, u"রেফ-০১"_s, 0, 75.5, u"srv-1"_s, true);
    raw(a, midnight, u"Same second, first"_s, u""_s, 40, 0, u""_s, false);
    raw(a, midnight, u"Same second, second"_s, none, 0, 0, none, true);
    raw(a, midnight + 1, u"Both sides"_s, u"REF 7"_s, 10, 20, u"srv-2"_s, false);
    raw(a, 0, u"Epoch"_s, none, 1, 0, none, false);
    raw(other, midnight, u"Another account"_s, none, 5, 0, none, false);

    BankTransactionsController txns;
    txns.setAccount(BankingHubController::rowOf(account(a)));
    ASSERT_TRUE(test::spinUntil([&] { return !txns.loading(); }));

    const std::vector<BankTransaction> full = wait(database->select(BankTransactionsTable(),
        u"WHERE bank_account_id = ? ORDER BY transaction_date DESC, id DESC"_s, {a}));
    ASSERT_GE(full.size(), 7u);
    ASSERT_EQ(txns.count(), int(full.size()));
    for (int i = 0; i < txns.count(); ++i) {
        const QVariantMap shown = txns.row(i);
        const QVariantMap expected = shownFrom(full[size_t(i)]);
        EXPECT_EQ(shown.keys(), expected.keys()) << "row " << i;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_EQ(shown.value(it.key()), it.value())
                << "row " << i << " field " << qPrintable(it.key()) << ": " << qPrintable(shown.value(it.key()).toString())
                << " against " << qPrintable(it.value().toString());
    }
    EXPECT_TRUE(txns.row(-1).isEmpty());
    EXPECT_TRUE(txns.row(txns.count()).isEmpty());

    // Fixed points that do not lean on the reference of record.
    const QString mark = QString::fromUtf16(Fmt::emptyMark);
    const QVariantMap first = txns.row(0);
    EXPECT_EQ(first.value(u"description"_s).toString(), u"Both sides"_s);
    EXPECT_TRUE(first.value(u"isCredit"_s).toBool());
    EXPECT_TRUE(first.value(u"synced"_s).toBool());
    EXPECT_EQ(txns.row(1).value(u"description"_s).toString(), u"Same second, second"_s) << "ties: the newer id first";
    EXPECT_EQ(txns.row(1).value(u"reference"_s).toString(), mark);
    EXPECT_EQ(txns.row(2).value(u"reference"_s).toString(), mark) << "an empty reference shows the mark";
    EXPECT_FALSE(txns.row(2).value(u"synced"_s).toBool()) << "an empty server id is not synced";
    EXPECT_EQ(txns.row(3).value(u"reference"_s).toString(), u"রেফ-০১"_s);
    EXPECT_EQ(txns.row(txns.count() - 1).value(u"description"_s).toString(), u"Epoch"_s);
    if (QByteArrayView(GetParam().zone).isEmpty()) {
        const QString day = txns.row(3).value(u"date"_s).toString();
        const QString next = txns.row(2).value(u"date"_s).toString();
        EXPECT_EQ(day, Fmt::localiseDigits(u"09-03-2024"_s));
        EXPECT_EQ(next, Fmt::localiseDigits(u"10-03-2024"_s)) << "local midnight in Dhaka";
    }
}

INSTANTIATE_TEST_SUITE_P(Shown, BankMovementRowsTest,
    ::testing::Values(RowsCase{"English", "en", ""}, RowsCase{"Bengali", "bn", ""},
        RowsCase{"BengaliInLondon", "bn", "Europe/London"}),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

} // namespace bank_movement_rows_test
} // namespace brovan
