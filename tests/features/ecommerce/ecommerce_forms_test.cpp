// The store's forms when the write fails for a reason that is no refusal (here the file
// refuses the row): the failure's own text is shown and the form is usable again, so
// the same save goes through once the cause is gone.
#include "core/access/session_profile_store.h"
#include "features/ecommerce/providers/store_catalogue_controllers.h"
#include "features/ecommerce/providers/store_promotion_controllers.h"
#include "features/sales/process_database_env.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace ecommerce_forms_test {

using namespace test;

class StoreForms : public ProcessDatabaseTest {
protected:
    void SetUp() override
    {
        ProcessDatabaseTest::SetUp();
        SessionProfile p;
        p.fetchedAt = QDateTime::currentDateTimeUtc();
        p.permissions = {u"ecommerce.store.manage"_s};
        wait(SessionProfileStore::save(p));
    }
    void TearDown() override
    {
        SessionProfileStore::resetForTests();
        ProcessDatabaseTest::TearDown();
    }
    // Every insert into the table fails with this text until `heal` drops the trigger.
    void breakInserts(const QString& table)
    {
        sql(u"CREATE TRIGGER broken_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk is full'); END"_s.arg(table));
    }
    void heal(const QString& table) { sql(u"DROP TRIGGER broken_%1"_s.arg(table)); }
    qint64 rows(const QString& table)
    {
        return wait(database->scalar(u"SELECT COUNT(*) FROM "_s + table)).toLongLong();
    }
};

// The last notice of a save, once the form is no longer busy.
template <class Controller, class Save>
std::pair<QString, QString> outcome(Controller& form, Save save)
{
    QSignalSpy notices(&form, &FormController::notice);
    save();
    EXPECT_TRUE(spinUntil([&] { return !form.busy() && notices.count() > 0; }));
    if (notices.isEmpty())
        return {};
    return {notices.last().at(0).toString(), notices.last().at(1).toString()};
}

TEST_F(StoreForms, AFailedSaveShowsItsTextAndTheFormSavesAgainAfterwards)
{
    {
        BrandsController brands;
        breakInserts(u"store_brands"_s);
        const auto save = [&] { brands.save(0, u"Pran"_s, QString(), u"1"_s, true, false); };
        const auto failed = outcome(brands, save);
        EXPECT_TRUE(failed.first.contains(u"disk is full"_s)) << failed.first.toStdString();
        EXPECT_EQ(failed.second, u"error"_s);
        EXPECT_FALSE(brands.busy());
        EXPECT_EQ(rows(u"store_brands"_s), 0);
        heal(u"store_brands"_s);
        EXPECT_EQ(outcome(brands, save).second, u"success"_s);
        EXPECT_EQ(rows(u"store_brands"_s), 1);
    }
    {
        CouponsController coupons;
        breakInserts(u"ecommerce_coupons"_s);
        const auto save = [&] {
            coupons.save(0, u"EID10"_s, u"percent"_s, u"10"_s, QString(), QString(), QString(), u"2030-01-31"_s);
        };
        const auto failed = outcome(coupons, save);
        EXPECT_TRUE(failed.first.contains(u"disk is full"_s)) << failed.first.toStdString();
        EXPECT_EQ(failed.second, u"error"_s);
        heal(u"ecommerce_coupons"_s);
        EXPECT_EQ(outcome(coupons, save).second, u"success"_s);
        EXPECT_EQ(rows(u"ecommerce_coupons"_s), 1);
    }
}

} // namespace ecommerce_forms_test
} // namespace brovan
