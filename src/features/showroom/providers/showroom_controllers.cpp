#include "features/showroom/providers/showroom_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/database/database_provider.h"
#include "core/database/db_epoch.h"
#include "core/domain/installment_engine.h"
#include "core/utils/assign.h"
#include "core/utils/rounding.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/providers/live_contacts.h"
#include "features/sales/domain/new_sale_rules.h"
#include "features/showroom/data/showroom_repository.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString kShowroomCreateKey = u"showroom.sale.create"_s;
const QString kShowroomCollectKey = u"showroom.installment.collect"_s;

// A typed amount: empty is none (0); text that is no number is refused (none).
std::optional<double> showroomAmountOrZero(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    return NewSaleRules::readDecimal(text);
}

QVariantMap showroomSaleMap(const ShowroomSale& s)
{
    return {{u"id"_s, s.id}, {u"saleNumber"_s, s.saleNumber}, {u"bikeName"_s, s.bikeName},
        {u"bikeColor"_s, s.bikeColor.value_or(QString())}, {u"engineNumber"_s, s.engineNumber.value_or(QString())},
        {u"chassisNumber"_s, s.chassisNumber.value_or(QString())}, {u"bikePrice"_s, s.bikePrice},
        {u"downPayment"_s, s.downPayment}, {u"paymentType"_s, s.paymentType}, {u"months"_s, s.durationMonths},
        {u"emiAmount"_s, s.emiAmount}, {u"totalInterest"_s, s.totalInterest}, {u"totalPayable"_s, s.totalPayable},
        {u"totalCollected"_s, s.totalCollected}, {u"totalDue"_s, s.totalDue}, {u"status"_s, s.status}};
}

// A row of the hub's table: what its cells and its tap read.
QVariantMap showroomHubRow(const ShowroomHubLine& s)
{
    return {{u"id"_s, s.id}, {u"bikeName"_s, s.bikeName}, {u"saleNumber"_s, s.saleNumber},
        {u"paymentType"_s, s.paymentType}, {u"months"_s, s.durationMonths}, {u"totalPayable"_s, s.totalPayable},
        {u"totalDue"_s, s.totalDue}, {u"status"_s, s.status}};
}

// A sale the engine refused is worded by the engine; any other failure as every write's.
QString showroomSaleFailure(std::exception_ptr failure)
{
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const InstallmentArgumentError& e) {
        text = e.message;
    } catch (const InstallmentStateError& e) {
        text = e.message;
    } catch (...) {
        text = failureText(failure);
    }
    return Localization::instance().t(u"ui_showroom.error"_s, {{u"e"_s, text}});
}

} // namespace

ShowroomHubController::ShowroomHubController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &ShowroomHubController::accessChanged);
    reload();
}

void ShowroomHubController::reload()
{
    delete m_live;
    m_live = ShowroomRepository::forCurrentDatabase().watchHubList(this);
    connect(m_live, &LiveQueryBase::changed, this, &ShowroomHubController::refresh);
    connect(m_live, &LiveQueryBase::errorChanged, this, &ShowroomHubController::rowsChanged);
    emit rowsChanged();
}

void ShowroomHubController::refresh()
{
    m_list = m_live->value();
    emit rowsChanged();
}

bool ShowroomHubController::loading() const
{
    return m_live && !m_live->isReady() && m_live->error().isEmpty();
}

QString ShowroomHubController::loadError() const
{
    return m_live ? m_live->error() : QString();
}

bool ShowroomHubController::canCreate() const
{
    return AccessControlProvider::instance().can(kShowroomCreateKey);
}

QVariantMap ShowroomHubController::row(int index) const
{
    if (!m_list || index < 0 || size_t(index) >= m_list->lines.size())
        return {};
    return showroomHubRow(m_list->lines[size_t(index)]);
}

CreateBikeSaleController::CreateBikeSaleController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &CreateBikeSaleController::accessChanged);
    m_contacts = new LiveContacts(
        ContactRepository::forCurrentDatabase(),
        [this](const std::vector<Customer>& rows) {
            m_customers.clear();
            for (const Customer& c : rows)
                m_customers.append(QVariantMap{{u"id"_s, c.id}, {u"name"_s, c.name}});
        },
        this);
    connect(m_contacts, &LiveContacts::changed, this, &CreateBikeSaleController::customersChanged);
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &CreateBikeSaleController::customersReleased);
}

bool CreateBikeSaleController::customersLoading() const
{
    return m_contacts->loading() || !m_contacts->error().isEmpty();
}

bool CreateBikeSaleController::canCreate() const
{
    return AccessControlProvider::instance().can(kShowroomCreateKey);
}

QVariantMap CreateBikeSaleController::plan(
    const QString& paymentType, const QString& price, const QString& downPayment, int months, const QString& rate) const
{
    if (paymentType != u"installment"_s)
        return {};
    const double p = NewSaleRules::readDecimal(price).value_or(0);
    if (!(p > 0))
        return {};
    // Asked on every key: terms the schedule refuses on the way to what the user means
    // (a rest of a few paisa) preview nothing, and saving says why. A throw out of the
    // view's call would end the program.
    EmiPlan plan;
    try {
        plan = ShowroomService::calcEmi(months, p, NewSaleRules::readDecimal(downPayment).value_or(0),
            NewSaleRules::readDecimal(rate).value_or(0));
    } catch (const InstallmentArgumentError&) {
        return {};
    } catch (const InstallmentStateError&) {
        return {};
    }
    return {{u"principal"_s, plan.principal}, {u"totalInterest"_s, plan.totalInterest},
        {u"totalPayable"_s, plan.totalPayable}, {u"monthlyInstalment"_s, plan.monthlyInstalment}};
}

void CreateBikeSaleController::submit(qint64 customerId, const QString& bikeName, const QString& engine,
    const QString& chassis, const QString& colour, const QString& price, const QString& paymentType,
    const QString& downPayment, int months, const QString& rate)
{
    submitAsync(customerId, bikeName, engine, chassis, colour, price, paymentType, downPayment, months, rate);
}

QCoro::Task<bool> CreateBikeSaleController::submitAsync(qint64 customerId, QString bikeName, QString engine,
    QString chassis, QString colour, QString price, QString paymentType, QString downPayment, int months, QString rate)
{
    if (busy() || customerId <= 0)
        co_return false;
    const std::optional<double> p = NewSaleRules::readDecimal(price);
    if (bikeName.trimmed().isEmpty() || !p || !(*p > 0)) {
        showInfo(t(u"auto.enter_bike_name_and_price"_s));
        co_return false;
    }
    // An instalment's terms that are no number are refused, never stored as 0.
    const std::optional<double> down = paymentType == u"cash"_s ? 0.0 : showroomAmountOrZero(downPayment);
    const std::optional<double> monthlyRate = paymentType == u"cash"_s ? 0.0 : showroomAmountOrZero(rate);
    if (!down || !monthlyRate || *down < 0 || *monthlyRate < 0) {
        showError(t(u"auto.enter_valid_amount"_s));
        co_return false;
    }
    if (refuseWithout(kShowroomCreateKey))
        co_return false;
    const auto blankToNone = [](const QString& s) {
        return s.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(s.trimmed());
    };
    // The page closes with `saved` and says so on the screen below it.
    co_return co_await runWrite(
        [name = bikeName.trimmed(), chassis = blankToNone(chassis), colour = blankToNone(colour), customerId, months,
            price = *p, down = *down, rate = *monthlyRate, engine = blankToNone(engine), paymentType]() -> QCoro::Task<> {
            co_await ShowroomService::forCurrentDatabase().createSale(
                name, chassis, colour, customerId, months, price, down, rate, engine, paymentType);
        },
        {.syncNow = true, .wordFailure = showroomSaleFailure, .saved = QVariant(true)});
}

SaleDetailController::SaleDetailController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &SaleDetailController::accessChanged);
    // The sale and its instalments are local ids of the file they were read from. Once
    // those rows are gone (a reset that empties the file, another company's file) the
    // same ids name another sale's rows or none: the detail lets the sale go, so a
    // payment is never taken on an instalment of that other sale.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        if (m_saleId == 0)
            return;
        delete m_live;
        m_live = nullptr;
        m_saleId = 0;
        ++m_generation;
        m_found = false;
        m_sale.clear();
        m_schedule.clear();
        emit saleIdChanged();
        emit detailChanged();
    });
}

void SaleDetailController::setSaleId(qint64 id)
{
    if (!assignIfChanged(m_saleId, id))
        return;
    emit saleIdChanged();
    delete m_live;
    // Every change of the sales table (a payment, a pull) reads the sale and its
    // schedule again.
    m_live = ShowroomRepository::forCurrentDatabase().watchSales(this);
    connect(m_live, &LiveQueryBase::changed, this, [this] { read(++m_generation); });
}

QCoro::Task<> SaleDetailController::read(int generation)
{
    QPointer guard{this};
    const qint64 id = m_saleId;
    const ShowroomRepository repo = ShowroomRepository::forCurrentDatabase();
    std::optional<ShowroomSale> sale;
    std::vector<InstallmentSchedule> rows;
    try {
        sale = co_await repo.getSale(id);
        if (sale && sale->paymentType == u"installment"_s)
            rows = co_await repo.getSchedules(id);
    } catch (...) {
        sale.reset();
    }
    if (!guard || generation != m_generation)
        co_return;
    m_found = sale.has_value();
    m_sale = sale ? showroomSaleMap(*sale) : QVariantMap();
    m_schedule.clear();
    for (const InstallmentSchedule& r : rows) {
        // A row that owes nothing (the grace month's zero row) is settled as a paid one
        // is: never overdue, nothing to collect. Owing is judged at the four places
        // payments are kept to, as the sale's own due is: a rest under half a paisa
        // keeps the sale active, so its row must stay payable.
        const double owed4 = Rounding::halfUp(r.amount - r.paidAmount, 4);
        const double owed = Rounding::halfUp(r.amount - r.paidAmount);
        m_schedule.append(QVariantMap{{u"id"_s, r.id}, {u"number"_s, r.installmentNumber}, {u"dueDate"_s, r.dueDate},
            {u"amount"_s, r.amount}, {u"paidAmount"_s, r.paidAmount}, {u"owed"_s, r.amount - r.paidAmount},
            // What the payment dialog opens with: the owed amount rounded as every figure
            // is (1.005 is 1.01), so confirming it unchanged settles the instalment; a
            // rest that rounds to 0.00 opens as itself (0.004), since 0 pays nothing.
            {u"owedText"_s, owed <= 0 && owed4 > 0 ? NewSaleRules::exactFieldText(owed4, 2) : NewSaleRules::amountText(std::max(owed, 0.0))},
            {u"status"_s, r.status}, {u"settled"_s, r.status == u"paid"_s || owed4 <= 0}});
    }
    m_scheduleLoading = false;
    emit detailChanged();
}

bool SaleDetailController::canCollect() const
{
    return AccessControlProvider::instance().can(kShowroomCollectKey);
}

void SaleDetailController::pay(qint64 instalmentId, const QString& amount)
{
    payAsync(instalmentId, amount);
}

QCoro::Task<std::optional<double>> SaleDetailController::payAsync(qint64 instalmentId, QString amount)
{
    if (busy() || m_saleId == 0)
        co_return std::nullopt;
    const double requested = NewSaleRules::readDecimal(amount).value_or(0);
    if (!(requested > 0))
        co_return std::nullopt; // nothing happens: the dialog stays as it is
    if (refuseWithout(kShowroomCollectKey)) {
        emit payFailed(t(u"auto.no_permission"_s));
        co_return std::nullopt;
    }
    QPointer guard{this};
    setBusy(true);
    std::optional<double> applied;
    QString failure;
    try {
        applied = co_await ShowroomService::forCurrentDatabase().payInstallment(instalmentId, m_saleId, requested);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    if (applied)
        syncControllerProvider().syncNowFromView(false);
    if (!guard)
        co_return applied;
    setBusy(false);
    if (!applied) {
        // The payment wrote nothing: said so, and the dialog is usable again.
        emit payFailed(t(u"auto.save_failed"_s, {{u"error"_s, failure}}));
        co_return std::nullopt;
    }
    emit paid(*applied, requested);
    co_return applied;
}

} // namespace brovan
