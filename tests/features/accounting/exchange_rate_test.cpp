#include "core/l10n/localization.h"
#include "features/accounting/data/exchange_rate_api.h"
#include "features/accounting/providers/exchange_rate_controller.h"
#include "features/inventory/catalogue_test_env.h"
#include "support/language_scope.h"
#include "support/scoped_time_zone.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace exchange_rate_test {

using test::ScriptedResponse;
using test::wait;

class ExchangeRates : public test::CatalogueTest {
protected:
    ExchangeRateApi api() { return ExchangeRateApi(*database); }
    void list(const QJsonValue& body, int status = 200)
    {
        server.on("GET", "/api/accounting/exchange-rates", ScriptedResponse::json(status, body));
    }
    std::vector<ExchangeRate> rows()
    {
        return wait(database->select(ExchangeRatesTable(), u"ORDER BY effective_date DESC, id DESC"_s));
    }
    qint64 deviceRow(const QString& currency, double rate)
    {
        return exec(u"INSERT INTO exchange_rates (from_currency, rate, effective_date) VALUES (?, ?, ?)"_s,
            {currency, rate, QDateTime(QDate(2025, 1, 1), QTime()).toSecsSinceEpoch()});
    }
};

// A refresh caches each usable rate under its upper-case code at 00:00 of its day, and
// the answer is the whole truth of the server's rows: a rate it no longer gives usably
// is removed, a device-only row stays, a rate updated by id keeps its row.
TEST_F(ExchangeRates, RefreshCachesUsableRatesAndPrunesTheRest)
{
    const qint64 device = deviceRow(u"GBP"_s, 150);
    list(test::obj(R"({"data":[{"id":1,"currency":" usd ","rateToBdt":"110.5","rateDate":"2025-03-07"},
        {"id":"e2","currency":"EUR","rateToBdt":131,"rateDate":"2025-03-06T20:30:00Z"},
        {"id":"bad1","currency":"INR","rateToBdt":"abc","rateDate":"2025-03-07"},
        {"id":"bad2","currency":"AED","rateDate":"2025-03-07"},
        {"id":"bad3","currency":"SAR","rateToBdt":32,"rateDate":"soon"},
        {"id":"bad4","currency":"   ","rateToBdt":32,"rateDate":"2025-03-07"},
        {"currency":"SGD","rateToBdt":88,"rateDate":"2025-03-07"},
        "not a rate"]})"));
    EXPECT_EQ(wait(api().refresh()), 2);
    auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    const auto usd = ExchangeRateApi::latestRatesByCurrency(r).value(u"USD"_s);
    EXPECT_EQ(usd.remoteId, u"1"_s);
    EXPECT_DOUBLE_EQ(usd.rate, 110.5);
    EXPECT_EQ(usd.toCurrency, u"BDT"_s);
    EXPECT_EQ(usd.effectiveDate, QDateTime(QDate(2025, 3, 7), QTime(0, 0)));
    // A UTC time gives its UTC day, though it is the 7th in Dhaka already.
    EXPECT_EQ(ExchangeRateApi::latestRatesByCurrency(r).value(u"EUR"_s).effectiveDate, QDateTime(QDate(2025, 3, 6), QTime(0, 0)));
    const qint64 usdRow = usd.id;

    // The euro's rate turns unusable and goes; the dollar changes in its own row.
    list(test::obj(R"({"data":[{"id":1,"currency":"USD","rateToBdt":111,"rateDate":"2025-03-08"},
        {"id":"e2","currency":"EUR","rateDate":"2025-03-06"}]})"));
    EXPECT_EQ(wait(api().refresh()), 1);
    r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].id, usdRow);
    EXPECT_DOUBLE_EQ(r[0].rate, 111);
    EXPECT_EQ(r[1].id, device);

    // An empty list (or an answer without one) leaves the device-only rows alone.
    list(test::obj(R"({"data":[]})"));
    EXPECT_EQ(wait(api().refresh()), 0);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].id, device);
    list(test::obj(R"({"message":"ok"})"));
    EXPECT_EQ(wait(api().refresh()), 0);
    EXPECT_EQ(rows().size(), 1u);
}

// A rate's day is the calendar day its stamp writes, on a computer in any zone: a wall
// time near midnight, a UTC time whose day in Dhaka is already the next one and a time
// with Dhaka's offset all stay on the day they name.
TEST_F(ExchangeRates, ARateStampedNearMidnightKeepsItsWrittenDayInAnyMachineZone)
{
    for (const char* zone : {"Asia/Dhaka", "UTC", "America/New_York", "Pacific/Kiritimati"}) {
        SCOPED_TRACE(zone);
        const test::ScopedTimeZone machine(zone);
        list(test::obj(R"({"data":[{"id":"w","currency":"USD","rateToBdt":110,"rateDate":"2025-03-06T23:30:00"},
            {"id":"z","currency":"EUR","rateToBdt":130,"rateDate":"2025-03-06T20:30:00.000Z"},
            {"id":"o","currency":"GBP","rateToBdt":150,"rateDate":"2025-03-06T00:10:00+06:00"},
            {"id":"d","currency":"INR","rateToBdt":1.4,"rateDate":"2025-03-06"}]})"));
        ASSERT_EQ(wait(api().refresh()), 4);
        const auto latest = ExchangeRateApi::latestRatesByCurrency(rows());
        for (const QString& code : {u"USD"_s, u"EUR"_s, u"GBP"_s, u"INR"_s})
            EXPECT_EQ(latest.value(code).effectiveDate, QDateTime(QDate(2025, 3, 6), QTime(0, 0))) << code.toStdString();
    }
}

// More cached ids than one statement may bind: the sweep still removes every one the
// answer left out, and a failed list changes nothing.
TEST_F(ExchangeRates, PruneOfManyRowsAndAFailedRefresh)
{
    exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
         "INSERT INTO exchange_rates (remote_id, from_currency, rate, effective_date) SELECT 'r' || i, 'USD', i, i FROM n"_s);
    list(QJsonArray{test::obj(R"({"id":"r7","currency":"USD","rateToBdt":7,"rateDate":"2025-03-07"})")});
    EXPECT_EQ(wait(api().refresh()), 1);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].remoteId, u"r7"_s);

    list(test::obj(R"({"message":"down"})"), 503);
    EXPECT_ANY_THROW(wait(api().refresh()));
    EXPECT_EQ(rows().size(), 1u);
}

// A create posts the currency upper-cased, today's date and the rate, in that order,
// and caches the answer; a refused create writes nothing.
TEST_F(ExchangeRates, CreatePostsAndCachesTheAnswer)
{
    wait(api().create(u" usd"_s, QDateTime(QDate(2025, 3, 7), QTime(15, 0), QTimeZone("Asia/Dhaka")), 119.75)); // the shop's afternoon
    const auto posts = server.requestsTo("POST", "/api/accounting/exchange-rates");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(QString::fromStdString(posts[0].body), uR"({"currency":"USD","rateDate":"2025-03-07","rateToBdt":119.75})"_s);
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].remoteId);
    EXPECT_DOUBLE_EQ(r[0].rate, 119.75);

    server.on("POST", "/api/accounting/exchange-rates", ScriptedResponse::json(500, test::obj(R"({"message":"no"})")));
    EXPECT_ANY_THROW(wait(api().create(u"EUR"_s, QDateTime::currentDateTime(), 130)));
    // An answer that is no rate object caches nothing.
    server.on("POST", "/api/accounting/exchange-rates", ScriptedResponse::json(test::obj(R"({"data":"saved"})")));
    wait(api().create(u"EUR"_s, QDateTime::currentDateTime(), 130));
    EXPECT_EQ(rows().size(), 1u);
}

// The rate of a currency: its latest server row (ties: the highest local id), a device
// row only when the server has none.
TEST(ExchangeRateRules, LatestRatePerCurrency)
{
    const auto row = [](qint64 id, const char* cur, int day, std::optional<QString> remote) {
        ExchangeRate r;
        r.id = id;
        r.fromCurrency = QString::fromLatin1(cur);
        r.effectiveDate = QDateTime(QDate(2025, 3, day), QTime());
        r.remoteId = remote;
        return r;
    };
    // In the order of the watch: latest date first, then highest id.
    const std::vector<ExchangeRate> rows = {row(9, "usd", 9, std::nullopt), row(8, "USD", 8, u"a"_s),
        row(5, "USD", 8, u"b"_s), row(4, "EUR", 7, std::nullopt), row(3, "EUR", 6, std::nullopt)};
    const auto latest = ExchangeRateApi::latestRatesByCurrency(rows);
    EXPECT_EQ(latest.value(u"USD"_s).id, 8);
    EXPECT_EQ(latest.value(u"EUR"_s).id, 4);
}

// A tile's rate with its four decimals is rounded half up as every shown figure is, not
// by the binary form of the rate: 121.99995 is held as a hair below the half.
TEST_F(ExchangeRates, ATilesRateIsRoundedHalfUpToFourDecimals)
{
    list(test::obj(R"({"data":[{"id":"u","currency":"USD","rateToBdt":121.99995,"rateDate":"2025-03-07"},
        {"id":"e","currency":"EUR","rateToBdt":"131.00004","rateDate":"2025-03-07"},
        {"id":"g","currency":"GBP","rateToBdt":154.25,"rateDate":"2025-03-07"}]})"));
    const test::LanguageScope bengali(u"bn"_s);
    ExchangeRateController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return ctl.ready() && !ctl.loading() && ctl.tiles().value(2).toMap().value(u"hasRate"_s).toBool(); }));
    const QVariantList tiles = ctl.tiles();
    struct Shown {
        int tile;
        QString text, shown;
    };
    for (const Shown& c : std::vector<Shown>{{0, u"122.0000"_s, u"১২২.০০০০"_s}, {1, u"131.0000"_s, u"১৩১.০০০০"_s},
             {2, u"154.2500"_s, u"১৫৪.২৫০০"_s}}) {
        EXPECT_EQ(tiles[c.tile].toMap().value(u"rateText"_s).toString(), c.text) << c.tile;
        EXPECT_EQ(tiles[c.tile].toMap().value(u"rateShown"_s).toString(), c.shown) << c.tile;
    }
}

// The screen: eight tiles in their order whatever the cache holds, the rate with four
// decimals; a failed refresh says so and keeps the rates; a rate that is no number
// above zero is refused with a reason and nothing is sent; a save offline fails.
TEST_F(ExchangeRates, ScreenTilesOfflineAndSaving)
{
    list(test::obj(R"({"data":[{"id":"u","currency":"USD","rateToBdt":110.5,"rateDate":"2025-03-07"},
        {"id":"j","currency":"JPY","rateToBdt":0.8,"rateDate":"2025-03-07"}]})"));
    deviceRow(u"GBP"_s, 150);
    ExchangeRateController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return ctl.ready() && !ctl.loading() && ctl.tiles().value(0).toMap().value(u"hasRate"_s).toBool(); }));
    const QVariantList tiles = ctl.tiles();
    ASSERT_EQ(tiles.size(), 8);
    QStringList codes;
    for (const QVariant& t : tiles)
        codes << t.toMap().value(u"code"_s).toString();
    EXPECT_EQ(codes, (QStringList{u"USD"_s, u"EUR"_s, u"GBP"_s, u"INR"_s, u"AED"_s, u"SAR"_s, u"SGD"_s, u"MYR"_s}));
    EXPECT_EQ(tiles[0].toMap().value(u"rateText"_s).toString(), u"110.5000"_s);
    EXPECT_FALSE(tiles[0].toMap().value(u"deviceOnly"_s).toBool());
    EXPECT_TRUE(tiles[2].toMap().value(u"deviceOnly"_s).toBool());
    EXPECT_FALSE(tiles[1].toMap().value(u"hasRate"_s).toBool());
    EXPECT_FALSE(ctl.offline());

    list(test::obj(R"({"message":"down"})"), 502);
    ctl.refresh();
    ASSERT_TRUE(test::spinUntil([&] { return ctl.offline() && !ctl.loading(); }));
    EXPECT_TRUE(ctl.tiles().value(0).toMap().value(u"hasRate"_s).toBool());

    const size_t before = server.requestsTo("POST", "/api/accounting/exchange-rates").size();
    for (const QString& text : {u"0"_s, u"-5"_s, u"abc"_s, u""_s}) {
        EXPECT_FALSE(ctl.save(u"EUR"_s, text)) << qPrintable(text);
        EXPECT_FALSE(ctl.rateError(text).isEmpty()) << qPrintable(text);
    }
    EXPECT_FALSE(ctl.save(u""_s, u"12"_s)); // no currency chosen
    test::spinFor(50);
    EXPECT_EQ(server.requestsTo("POST", "/api/accounting/exchange-rates").size(), before);

    // Without the screen's key nothing is saved.
    QSignalSpy refused(&ctl, &ExchangeRateController::saveFailed);
    grantOnly({u"accounting.journal.view"_s});
    EXPECT_FALSE(ctl.save(u"EUR"_s, u"131.5"_s));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0][0].toString(), Localization::instance().t(u"auto.no_permission"_s));
    test::spinFor(50);
    EXPECT_EQ(server.requestsTo("POST", "/api/accounting/exchange-rates").size(), before);
    grantOnly({u"accounting.account.view"_s});

    // Bengali digits read as the number they are.
    QSignalSpy saved(&ctl, &ExchangeRateController::saved);
    ASSERT_TRUE(ctl.save(u"EUR"_s, u"১৩১.৫"_s));
    ASSERT_TRUE(saved.wait(30000));
    EXPECT_TRUE(test::spinUntil([&] { return ctl.tiles().value(1).toMap().value(u"rateText"_s).toString() == u"131.5000"_s; }));

    ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s);
    QSignalSpy failed(&ctl, &ExchangeRateController::saveFailed);
    ASSERT_TRUE(ctl.save(u"INR"_s, u"1.4"_s));
    ASSERT_TRUE(failed.wait(30000));
    EXPECT_EQ(failed[0][0].toString(), Localization::instance().t(u"fx.save_failed_online_only"_s));
}

} // namespace exchange_rate_test
} // namespace brovan
