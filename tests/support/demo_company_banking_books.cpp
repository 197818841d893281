// The demo company's cheques, loans, budget and fixed assets as the server holds them:
// pending and settled cheques both ways, two loans (one paid off), this year's budget
// with its heads, and three assets, two of them depreciated for some months.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

// Stores cheques, loans, budgets and fixed assets, each group from a small table or literal
// objects written here. The main records go through seedWrite under their server paths. Budget
// heads and monthly depreciation go through putRow into named tables, with snake_case keys, and
// point to their parent by id. Dates and budget years are taken from today, so a pending cheque is
// still to mature whenever the tests run.
void DemoCompany::seedBankingBooks(SyncStandIn& sync, QDate today)
{
    // The offset is signed: day(5) is five days ahead and day(-10) ten days ago. Capturing today
    // by reference is enough, as the lambda is used only inside this function.
    const auto day = [&today](int offset) { return today.addDays(offset).toString(Qt::ISODate); };
    // The number is text, so the leading zeros of one like 004512 survive. The fields issued and
    // matures are day offsets for the lambda above.
    struct ChequeRow {
        const char* id;
        const char* number;
        const char* type;
        QString bank;
        QString branch;
        double amount;
        int issued;
        int matures;
        const char* status;
    };
    // Status and maturity agree: the pending cheques mature 5, 12 and 20 days from now, while the
    // cleared and the bounced one matured 2 and 6 days ago. Keep that when changing an offset.
    const ChequeRow cheques[] = {
        {"cheque-1", "004512", "received", u"সোনালী ব্যাংক"_s, u"মতিঝিল"_s, 42500, -10, 5, "pending"},
        {"cheque-2", "118830", "received", u"ডাচ-বাংলা ব্যাংক"_s, QString(), 18250.5, -20, -2, "cleared"},
        {"cheque-3", "730021", "issued", u"ব্র্যাক ব্যাংক"_s, u"গুলশান"_s, 35000, -3, 12, "pending"},
        {"cheque-4", "552190", "received", u"ইসলামী ব্যাংক"_s, QString(), 9800, -25, -6, "bounced"},
        {"cheque-5", "004513", "issued", u"সোনালী ব্যাংক"_s, u"মতিঝিল"_s, 12000, -1, 20, "pending"},
    };
    for (const ChequeRow& c : cheques) {
        QJsonObject row{{u"chequeNumber"_s, QString::fromLatin1(c.number)}, {u"type"_s, QString::fromLatin1(c.type)},
            {u"bankName"_s, c.bank}, {u"amount"_s, c.amount}, {u"issueDate"_s, day(c.issued)},
            {u"maturityDate"_s, day(c.matures)}, {u"status"_s, QString::fromLatin1(c.status)}};
        // A cheque with no branch gets no bankBranch key, rather than an empty one.
        if (!c.branch.isEmpty())
            row.insert(u"bankBranch"_s, c.branch);
        sync.seedWrite("/banking/cheques", c.id, row);
    }

    // The outstanding principal is a figure of its own, not calculated: 500000 - 412500 means
    // 87500 has been repaid.
    sync.seedWrite("/loans", "loan-1",
        QJsonObject{{u"loanCode"_s, u"LN-0001"_s}, {u"lenderName"_s, u"সোনালী ব্যাংক"_s}, {u"loanType"_s, u"bank"_s},
            {u"principalAmount"_s, 500000}, {u"interestRate"_s, 9}, {u"tenureMonths"_s, 36}, {u"startDate"_s, day(-200)},
            {u"outstandingPrincipal"_s, 412500}, {u"status"_s, u"active"_s}});
    // The paid-off case: nothing outstanding and status closed go together, and the start 400 days
    // back leaves room for the 12-month term to have ended.
    sync.seedWrite("/loans", "loan-2",
        QJsonObject{{u"loanCode"_s, u"LN-0002"_s}, {u"lenderName"_s, u"রহিম উদ্দিন"_s}, {u"loanType"_s, u"personal"_s},
            {u"principalAmount"_s, 80000}, {u"interestRate"_s, 0}, {u"tenureMonths"_s, 12}, {u"startDate"_s, day(-400)},
            {u"outstandingPrincipal"_s, 0}, {u"status"_s, u"closed"_s}});
    sync.seedWrite("/loans", "loan-3",
        QJsonObject{{u"loanCode"_s, u"LN-0003"_s}, {u"lenderName"_s, u"পিকেএসএফ"_s}, {u"loanType"_s, u"sme"_s},
            {u"principalAmount"_s, 250000}, {u"interestRate"_s, 11.5}, {u"tenureMonths"_s, 24}, {u"startDate"_s, day(-60)},
            {u"outstandingPrincipal"_s, 229000}, {u"status"_s, u"active"_s}});

    const int year = today.year();
    // Only this budget gets heads below; the one for the year before is stored without lines.
    sync.seedWrite("/budget", "budget-1",
        QJsonObject{{u"name"_s, u"দোকানের বার্ষিক বাজেট"_s}, {u"fiscalYear"_s, year}, {u"status"_s, u"draft"_s}});
    sync.seedWrite("/budget", "budget-2",
        QJsonObject{{u"name"_s, u"বিপণন বাজেট"_s}, {u"fiscalYear"_s, year - 1}, {u"status"_s, u"approved"_s}});
    // The four heads add up to 1524000.5. No total is stored with the budget, and the half taka
    // gives the sum a fraction.
    const std::pair<QString, double> heads[] = {{u"দোকান ভাড়া"_s, 420000}, {u"কর্মচারীর বেতন"_s, 960000},
        {u"বিদ্যুৎ ও পানি"_s, 84000}, {u"বিজ্ঞাপন"_s, 60000.5}};
    int line = 1;
    // Each head is known by its name alone, as account_id is 0 in every row. The ids run from
    // bline-1 to bline-4.
    for (const auto& [name, amount] : heads)
        sync.putRow("budget_lines", "bline-" + std::to_string(line++),
            QJsonObject{{u"budget_id"_s, u"budget-1"_s}, {u"account_id"_s, 0}, {u"account_name"_s, name},
                {u"budgeted_amount"_s, amount}, {u"actual_amount"_s, 0}});

    struct AssetRow {
        const char* id;
        const char* code;
        QString name;
        const char* category;
        int purchased;
        double cost;
        double residual;
        int life;
        // Sets both the accumulated depreciation and the number of monthly rows, so the two cannot
        // drift apart.
        int monthsCharged;
        const char* status;
    };
    const AssetRow assets[] = {
        {"asset-1", "FA-10421", u"ডিপ ফ্রিজ"_s, "equipment", -150, 120000, 12000, 60, 4, "active"},
        {"asset-2", "FA-10422", u"ডেলিভারি ভ্যান"_s, "vehicle", -400, 950000, 150000, 96, 12, "active"},
        {"asset-3", "FA-10423", u"পুরোনো কম্পিউটার"_s, "computer", -900, 45000, 0, 36, 0, "disposed"},
    };
    // Runs on across the assets: asset-1 takes adep-1 to adep-4 and asset-2 goes on from adep-5.
    int dep = 1;
    for (const AssetRow& a : assets) {
        // Straight line: (120000 - 12000) / 60 = 1800 a month for asset-1. The life in months must
        // not be 0.
        const double monthly = (a.cost - a.residual) / a.life;
        // Accumulated depreciation is the monthly charge times the months charged: 1800 * 4 = 7200
        // for asset-1, and 0 for the disposed asset-3.
        sync.seedWrite("/fixed-assets", a.id,
            QJsonObject{{u"assetCode"_s, QString::fromLatin1(a.code)}, {u"name"_s, a.name},
                {u"assetCategory"_s, QString::fromLatin1(a.category)}, {u"purchaseDate"_s, day(a.purchased)},
                {u"purchaseCost"_s, a.cost}, {u"residualValue"_s, a.residual}, {u"usefulLifeMonths"_s, a.life},
                {u"depreciationMethod"_s, u"straight_line"_s}, {u"accumulatedDepreciation"_s, monthly * a.monthsCharged},
                {u"status"_s, QString::fromLatin1(a.status)}});
        // Oldest month first, ending with last month. For asset-1, m = 1 gives four months ago and
        // a book value of 118200; m = 4 gives last month and 112800, which is the cost less the
        // accumulated 7200. With no months charged, no row is written. addMonths shortens the day
        // when a month is too short, so a period never slips into the next month.
        for (int m = 1; m <= a.monthsCharged; ++m)
            sync.putRow("asset_depreciations", "adep-" + std::to_string(dep++),
                QJsonObject{{u"asset_id"_s, QString::fromLatin1(a.id)},
                    {u"period"_s, today.addMonths(m - a.monthsCharged - 1).toString(u"yyyy-MM"_s)},
                    {u"depreciation_amount"_s, monthly}, {u"book_value_after"_s, a.cost - monthly * m}});
    }
}

} // namespace brovan::test
