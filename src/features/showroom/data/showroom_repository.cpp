#include "features/showroom/data/showroom_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_connection.h"
#include "core/database/repeated_text.h"
#include "core/database/statement.h"
#include "core/domain/installment_engine.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/doc_number.h"
#include "core/utils/rounding.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Every sale of this showroom is sold with one month of grace before the first payment.
constexpr int kShowroomGraceMonths = 1;
// The longest term a schedule is built for. The form offers up to 36 months; a sale
// read from the server may carry any count, and one of a million months would build a
// million rows while the detail screen waits.
constexpr qint64 kShowroomMaxMonths = 1000;

double showroomRound4(double x)
{
    return Rounding::halfUp(x, 4);
}

std::optional<QString> showroomBlankToNone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// The part of `rest` an instalment that still owes `open` takes, taken off `rest`.
double showroomTake(double& rest, double open)
{
    const double part = showroomRound4(std::min(std::max(open, 0.0), rest));
    rest = showroomRound4(rest - part);
    return part;
}

void putShowroomText(QJsonObject& p, const QString& key, const std::optional<QString>& value)
{
    if (value)
        p.insert(key, *value);
}

// A sale made elsewhere (or kept across a reset) reaches this device without its
// instalment rows: they are rebuilt from the sale's terms, and what it has collected is
// laid over them first to last. When each was paid is not known here.
std::vector<InstallmentSchedule> rebuildShowroomSchedule(DbConnection& c, const ShowroomSale& sale)
{
    if (sale.paymentType != u"installment"_s || sale.durationMonths <= kShowroomGraceMonths
        || sale.durationMonths > kShowroomMaxMonths)
        return {}; // no schedule to show, and nothing stored
    const double principal = sale.principal > 0 ? sale.principal : sale.bikePrice - sale.downPayment;
    ScheduleResult plan;
    try {
        plan = InstallmentEngine::buildFlatSchedule(kShowroomGraceMonths, int(sale.durationMonths),
            sale.saleDate.toLocalTime(), sale.interestRateMonthly, principal);
    } catch (const std::exception&) {
        return {}; // terms no schedule can be made of: shown as none, nothing stored
    }
    double collected = std::max(0.0, sale.totalCollected);
    for (const InstallmentRow& r : plan.rows) {
        InstallmentSchedulesCompanion row = InstallmentSchedulesCompanion::insert(sale.id, r.installmentNo, r.dueDate, r.amount);
        const double paid = showroomTake(collected, r.amount);
        if (paid > 0) {
            row.paidAmount = paid;
            row.status = paid >= r.amount ? u"paid"_s : u"partial"_s;
        }
        c.insert(row);
    }
    return c.select(InstallmentSchedulesTable(), u"WHERE sale_id = ? ORDER BY installment_number, id"_s, {sale.id});
}

// The instalment rows stay on the device that holds them: what another device collected
// comes here as the sale's total alone. The part of it the rows here do not hold yet is
// laid over the open instalments first to last, as a rebuilt schedule takes it, so an
// instalment paid elsewhere is never offered for payment (and counted) again. Rows paid
// here keep what they hold. Whether anything was laid.
bool layShowroomCollectedElsewhere(DbConnection& c, const ShowroomSale& sale, const std::vector<InstallmentSchedule>& rows)
{
    double held = 0;
    for (const InstallmentSchedule& r : rows)
        held += r.paidAmount;
    double rest = showroomRound4(sale.totalCollected - showroomRound4(held));
    if (!(rest > 0))
        return false;
    for (const InstallmentSchedule& r : rows) {
        const double part = showroomTake(rest, r.amount - r.paidAmount);
        if (part > 0) {
            const double paid = showroomRound4(r.paidAmount + part);
            c.execute(u"UPDATE installment_schedules SET paid_amount = ?, status = ? WHERE id = ?"_s,
                {paid, paid >= r.amount ? u"paid"_s : u"partial"_s, r.id});
        }
        if (!(rest > 0))
            break;
    }
    return true;
}

} // namespace

ShowroomRepository ShowroomRepository::forCurrentDatabase()
{
    return ShowroomRepository(databaseProvider());
}

qint64 ShowroomRepository::createSaleWithSchedule(DbConnection& c, const ShowroomSalesCompanion& sale, const ScheduleBuilder& schedule)
{
    return c.transaction([&](DbConnection& t) {
        const qint64 id = t.insert(sale);
        if (schedule)
            for (const InstallmentSchedulesCompanion& row : schedule(id))
                t.insert(row);
        const ShowroomSale stored = t.selectOne(ShowroomSalesTable(), u"WHERE id = ?"_s, {id});
        SyncHelpers::enqueueCreate(t, u"ShowroomSale"_s, id, salePayload(t, stored));
        return id;
    });
}

QCoro::Task<qint64> ShowroomRepository::createSaleWithSchedule(ShowroomSalesCompanion sale, ScheduleBuilder schedule) const
{
    return m_db->run([sale = std::move(sale), schedule = std::move(schedule)](DbConnection& c) {
        return createSaleWithSchedule(c, sale, schedule);
    });
}

QCoro::Task<std::optional<ShowroomSale>> ShowroomRepository::getSale(qint64 id) const
{
    return m_db->run([id](DbConnection& c) { return c.selectOneOrNull(ShowroomSalesTable(), u"WHERE id = ?"_s, {id}); });
}

std::vector<InstallmentSchedule> ShowroomRepository::getSchedules(DbConnection& c, qint64 saleId)
{
    return c.transaction([&](DbConnection& t) {
        const QString ordered = u"WHERE sale_id = ? ORDER BY installment_number, id"_s;
        auto rows = t.select(InstallmentSchedulesTable(), ordered, {saleId});
        const auto sale = t.selectOneOrNull(ShowroomSalesTable(), u"WHERE id = ?"_s, {saleId});
        if (!sale)
            return rows;
        if (rows.empty())
            return rebuildShowroomSchedule(t, *sale);
        if (layShowroomCollectedElsewhere(t, *sale, rows))
            rows = t.select(InstallmentSchedulesTable(), ordered, {saleId});
        return rows;
    });
}

QCoro::Task<std::vector<InstallmentSchedule>> ShowroomRepository::getSchedules(qint64 saleId) const
{
    return m_db->run([saleId](DbConnection& c) { return getSchedules(c, saleId); });
}

LiveQuery<std::vector<ShowroomSale>>* ShowroomRepository::watchSales(QObject* parent, std::optional<QString> status) const
{
    if (status)
        return m_db->watch(ShowroomSalesTable(), u"WHERE status = ? ORDER BY created_at DESC, id DESC"_s, {*status}, parent);
    return m_db->watch(ShowroomSalesTable(), u"ORDER BY created_at DESC, id DESC"_s, {}, parent);
}

ShowroomHubList ShowroomRepository::readHubList(DbConnection& c)
{
    ShowroomHubList out;
    {
        // The list is made to its size at once: grown by doubling, 10,000 lines were
        // moved about 16,000 times over and taken from the heap in ever larger blocks.
        Statement count = c.prepare(u"SELECT COUNT(*) FROM showroom_sales"_s);
        if (count.step())
            out.lines.reserve(size_t(std::max<qint64>(0, count.readInt64(0, u"showroom_sales.count"))));
    }
    Statement st = c.prepare(u"SELECT id, sale_number, bike_name, payment_type, duration_months, total_payable, "
                             u"total_collected, total_due, status FROM showroom_sales ORDER BY created_at DESC, id DESC"_s);
    // The payment type and the status take a few values down the list.
    RepeatedText paymentType, status;
    while (st.step()) {
        ShowroomHubLine l;
        l.id = st.readInt64(0, u"showroom_sales.id");
        l.saleNumber = st.readText(1, u"showroom_sales.sale_number");
        l.bikeName = st.readText(2, u"showroom_sales.bike_name");
        l.paymentType = paymentType.of(st.readUtf8(3, u"showroom_sales.payment_type"));
        l.durationMonths = st.readInt64(4, u"showroom_sales.duration_months");
        l.totalPayable = st.readDouble(5, u"showroom_sales.total_payable");
        l.totalCollected = st.readDouble(6, u"showroom_sales.total_collected");
        l.totalDue = st.readDouble(7, u"showroom_sales.total_due");
        l.status = status.of(st.readUtf8(8, u"showroom_sales.status"));
        out.totalDue += l.totalDue;
        out.totalCollected += l.totalCollected;
        out.lines.push_back(std::move(l));
    }
    return out;
}

LiveQuery<std::shared_ptr<const ShowroomHubList>>* ShowroomRepository::watchHubList(QObject* parent) const
{
    return m_db->watchQuery<std::shared_ptr<const ShowroomHubList>>(
        [](DbConnection& c) { return std::make_shared<const ShowroomHubList>(readHubList(c)); }, parent);
}

double ShowroomRepository::payInstallment(DbConnection& c, qint64 instalmentId, qint64 saleId, double amount)
{
    return c.transaction([&](DbConnection& t) -> double {
        // The instalment must be one of this sale's, and the sale there: a payment is on
        // the instalment and in the sale's totals together, or nowhere.
        const auto sale = t.selectOneOrNull(ShowroomSalesTable(), u"WHERE id = ?"_s, {saleId});
        if (!sale)
            return 0.0;
        const auto row = t.selectOneOrNull(InstallmentSchedulesTable(), u"WHERE id = ? AND sale_id = ?"_s, {instalmentId, saleId});
        if (!row)
            return 0.0;
        const double remaining = showroomRound4(row->amount - row->paidAmount);
        if (!(remaining > 0))
            return 0.0;
        const double applied = showroomRound4(std::min(amount, remaining));
        if (!(applied > 0))
            return 0.0;
        const double paid = showroomRound4(row->paidAmount + applied);
        t.execute(u"UPDATE installment_schedules SET paid_amount = ?, status = ?, paid_date = ? WHERE id = ?"_s,
            {paid, paid >= row->amount ? u"paid"_s : u"partial"_s, Platform::clock().nowSecs(), instalmentId});
        const double collected = showroomRound4(sale->totalCollected + applied);
        const double due = showroomRound4(std::max(sale->totalPayable - collected, 0.0));
        t.execute(u"UPDATE showroom_sales SET total_collected = ?, total_due = ?, status = ? WHERE id = ?"_s,
            {collected, due, due > 0 ? u"active"_s : u"completed"_s, saleId});
        const ShowroomSale updated = t.selectOne(ShowroomSalesTable(), u"WHERE id = ?"_s, {saleId});
        // The totals travel with the payment: without them the server keeps its older
        // figures and the next pull writes them back over this payment.
        SyncHelpers::enqueueUpdate(t, u"ShowroomSale"_s, saleId, salePayload(t, updated, true));
        return applied;
    });
}

QCoro::Task<double> ShowroomRepository::payInstallment(qint64 instalmentId, qint64 saleId, double amount) const
{
    return m_db->run([=](DbConnection& c) { return payInstallment(c, instalmentId, saleId, amount); });
}

QJsonObject ShowroomRepository::salePayload(DbConnection& c, const ShowroomSale& sale, bool withTotals)
{
    QJsonObject p;
    putShowroomText(p, u"remoteId"_s, sale.remoteId);
    // A customer made offline has no server id yet: the push fills it in then, and waits.
    const auto customer = SyncHelpers::customerRemoteId(c, sale.customerId);
    if (customer && !customer->isEmpty())
        p.insert(u"customerId"_s, *customer);
    const auto model = SyncHelpers::bikeModelRemoteId(c, sale.bikeModelId);
    if (model && !model->isEmpty())
        p.insert(u"bikeModelId"_s, *model);
    putShowroomText(p, u"bikeColor"_s, sale.bikeColor);
    putShowroomText(p, u"engineNumber"_s, sale.engineNumber);
    putShowroomText(p, u"chassisNumber"_s, sale.chassisNumber);
    putShowroomText(p, u"registrationNumber"_s, sale.registrationNumber);
    p.insert(u"saleDate"_s, BusinessDay::wallTime(sale.saleDate).toString(u"yyyy-MM-ddTHH:mm:ss"_s));
    p.insert(u"bikePrice"_s, sale.bikePrice);
    p.insert(u"downPayment"_s, sale.downPayment);
    p.insert(u"paymentType"_s, sale.paymentType);
    p.insert(u"durationMonths"_s, sale.durationMonths);
    p.insert(u"interestRateMonthly"_s, sale.interestRateMonthly);
    if (sale.paymentType == u"installment"_s)
        p.insert(u"gracePeriodMonths"_s, kShowroomGraceMonths);
    putShowroomText(p, u"notes"_s, sale.notes);
    if (withTotals) {
        p.insert(u"totalCollected"_s, sale.totalCollected);
        p.insert(u"totalDue"_s, sale.totalDue);
        p.insert(u"status"_s, sale.status);
    }
    return p;
}

ShowroomService ShowroomService::forCurrentDatabase()
{
    return ShowroomService(ShowroomRepository::forCurrentDatabase());
}

ShowroomSalesCompanion ShowroomService::saleCompanion(const QString& saleNumber, const QString& bikeName,
    const std::optional<QString>& chassisNumber, const std::optional<QString>& colour, qint64 customerId, int months,
    double price, double downPayment, double monthlyRate, const std::optional<QString>& engineNumber,
    const QString& paymentType, std::vector<InstallmentSchedulesCompanion>* rowsWithoutSale)
{
    ShowroomSalesCompanion rest;
    rest.bikeColor = showroomBlankToNone(colour);
    rest.engineNumber = showroomBlankToNone(engineNumber);
    rest.chassisNumber = showroomBlankToNone(chassisNumber);
    rest.bikePrice = price;
    if (paymentType == u"cash"_s) {
        rest.downPayment = price;
        rest.principal = 0.0;
        rest.paymentType = u"cash"_s;
        rest.totalPayable = price;
        rest.totalCollected = price;
        rest.status = u"completed"_s;
        return ShowroomSalesCompanion::insert(saleNumber, customerId, bikeName, rest);
    }
    const double principal = price - downPayment;
    // Built before anything is written: bad terms fail here, with nothing stored.
    const ScheduleResult plan = InstallmentEngine::buildFlatSchedule(
        kShowroomGraceMonths, months, Platform::clock().now(), monthlyRate, principal);
    rest.downPayment = downPayment;
    rest.principal = principal;
    rest.paymentType = u"installment"_s;
    rest.durationMonths = qint64(months);
    rest.interestRateMonthly = monthlyRate;
    rest.totalInterest = plan.totalInterest;
    rest.totalPayable = plan.totalPayable;
    rest.emiAmount = plan.instalmentAmount;
    rest.totalCollected = 0.0;
    rest.totalDue = plan.totalPayable;
    if (rowsWithoutSale)
        for (const InstallmentRow& r : plan.rows)
            rowsWithoutSale->push_back(InstallmentSchedulesCompanion::insert(0, r.installmentNo, r.dueDate, r.amount));
    return ShowroomSalesCompanion::insert(saleNumber, customerId, bikeName, rest);
}

QCoro::Task<qint64> ShowroomService::createSale(QString bikeName, std::optional<QString> chassisNumber,
    std::optional<QString> colour, qint64 customerId, int months, double price, double downPayment, double monthlyRate,
    std::optional<QString> engineNumber, QString paymentType) const
{
    const QString number = DocNumber::next(u"SR"_s);
    std::vector<InstallmentSchedulesCompanion> rows;
    const ShowroomSalesCompanion sale = saleCompanion(number, bikeName, chassisNumber, colour, customerId, months, price,
        downPayment, monthlyRate, engineNumber, paymentType, &rows);
    co_return co_await m_repository.createSaleWithSchedule(sale, [rows](qint64 saleId) {
        std::vector<InstallmentSchedulesCompanion> out = rows;
        for (InstallmentSchedulesCompanion& r : out)
            r.saleId = saleId;
        return out;
    });
}

EmiPlan ShowroomService::calcEmi(int months, double price, double downPayment, double monthlyRate)
{
    const double principal = price - downPayment;
    if (months > 1 && principal >= 0) {
        const ScheduleResult plan = InstallmentEngine::buildFlatSchedule(
            kShowroomGraceMonths, months, Platform::clock().now(), monthlyRate, principal);
        return {principal, plan.totalInterest, plan.totalPayable, plan.instalmentAmount};
    }
    const double shown = std::max(principal, 0.0);
    return {shown, 0, shown, 0};
}

QCoro::Task<double> ShowroomService::payInstallment(qint64 instalmentId, qint64 saleId, double amount) const
{
    return m_repository.payInstallment(instalmentId, saleId, amount);
}

} // namespace brovan
