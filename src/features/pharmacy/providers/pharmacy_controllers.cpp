#include "features/pharmacy/providers/pharmacy_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/utils/fmt.h"
#include "features/inventory/providers/active_products_watch.h"
#include "features/pharmacy/data/pharmacy_repository.h"
#include "features/sales/domain/new_sale_rules.h"
#include "platform/platform.h"

#include <QPointer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString kPharmacyManageKey = u"pharmacy.batch.manage"_s;

std::optional<double> pharmacyTypedOrZero(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    return NewSaleRules::readDecimal(text);
}

QString pharmacyFailure(std::exception_ptr failure)
{
    return Localization::instance().t(u"ui_pharmacy.error"_s, {{u"e"_s, failureText(failure)}});
}

} // namespace

LiveQuery<std::vector<PharmacyBatch>>* pharmacyBatchesStream(QObject* parent)
{
    return PharmacyRepository::forCurrentDatabase().watchBatches(parent);
}

namespace {

// A batch's tile from the fields it shows, for a whole row or an expiry list line.
template <class Batch>
QVariantMap batchTile(const Batch& b, const QDateTime& now)
{
    const qint64 days = pharmacyDaysLeft(b.expiryDate, now);
    const QString tone = days < 0 ? u"destructive"_s : days < 30 ? u"warning"_s : u"success"_s;
    const Localization& l = Localization::instance();
    QString suffix;
    if (days < 0)
        suffix = l.t(u"ui_pharmacy.expired"_s);
    else if (days < 30)
        suffix = u" "_s + l.t(u"ui_pharmacy.days_left"_s, {{u"days"_s, Fmt::localiseDigits(QString::number(days))}});
    const QString stock = QString::number(std::round(b.quantity), 'f', 0);
    // The batch number is the record's own text and keeps its digits; the stock is shown
    // in the page's digits (stockShown), stockLine keeps the plain figure.
    return {{u"id"_s, b.id}, {u"productName"_s, b.productName},
        {u"stockLine"_s, l.t(u"ui_pharmacy.batch_stock"_s, {{u"batch"_s, b.batchNumber}, {u"stock"_s, stock}})},
        {u"stockShown"_s, l.t(u"ui_pharmacy.batch_stock"_s, {{u"batch"_s, b.batchNumber}, {u"stock"_s, Fmt::localiseDigits(stock)}})},
        {u"expiryLine"_s,
            l.t(u"ui_pharmacy.expiry_on"_s, {{u"date"_s, b.expiryDate.isValid() ? Fmt::date(b.expiryDate) : QString()}}) + u" "_s + suffix},
        {u"daysLeft"_s, days}, {u"tone"_s, tone}, {u"mrp"_s, b.mrp}};
}

} // namespace

QVariantMap pharmacyBatchTile(const PharmacyBatch& b, const QDateTime& now)
{
    return batchTile(b, now);
}

PharmacyHubController::PharmacyHubController(QObject* parent) : FormController(parent)
{
    reload();
    readBanner();
}

void PharmacyHubController::reload()
{
    delete m_live;
    m_live = pharmacyBatchesStream(this);
    connect(m_live, &LiveQueryBase::changed, this, [this] {
        m_rows = m_live->value();
        emit rowsChanged();
    });
    connect(m_live, &LiveQueryBase::errorChanged, this, &PharmacyHubController::rowsChanged);
    emit rowsChanged();
}

QCoro::Task<> PharmacyHubController::readBanner()
{
    // A count read for a session that ended meanwhile is that session's file's.
    const ScopeTicket session(this);
    int count = -1;
    try {
        count = int(co_await PharmacyRepository::forCurrentDatabase().countExpiring(30));
    } catch (...) {
        count = -1; // a failed banner is simply absent
    }
    if (!session)
        co_return;
    m_expiring = count;
    emit bannerChanged();
}

bool PharmacyHubController::loading() const
{
    return m_live && !m_live->isReady() && m_live->error().isEmpty();
}

QString PharmacyHubController::loadError() const
{
    return m_live ? m_live->error() : QString();
}

QVariantMap PharmacyHubController::row(int index) const
{
    if (index < 0 || size_t(index) >= m_rows.size())
        return {};
    return pharmacyBatchTile(m_rows[size_t(index)], Platform::clock().now());
}

PharmacyExpiryController::PharmacyExpiryController(QObject* parent) : FormController(parent)
{
    load();
}

void PharmacyExpiryController::reload()
{
    load();
}

QCoro::Task<> PharmacyExpiryController::load()
{
    ExpiringBatchLines lines;
    const QDateTime now = Platform::clock().now();
    // A read overtaken by a later one (a reload while it ran) leaves the list to that
    // one: its rows, and the time their days are counted from, may be of another zone.
    co_await runLoad(this, &m_load,
        {.fetch = [&lines]() -> QCoro::Task<> {
             lines = co_await PharmacyRepository::forCurrentDatabase().getExpiringLines(90);
         },
            // Not read (a failure, or a file put away while it ran, whose batches these
            // are): the screen holds none.
            .store =
                [this, &lines, now](bool ok) {
                    m_lines = ok ? std::move(lines) : ExpiringBatchLines();
                    m_readAt = now;
                },
            .changed = [this] { emit rowsChanged(); }});
}

QVariantMap PharmacyExpiryController::row(int index) const
{
    if (index < 0 || size_t(index) >= m_lines.size())
        return {};
    return batchTile(m_lines.at(size_t(index)), m_readAt);
}

AddPharmacyBatchController::AddPharmacyBatchController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &AddPharmacyBatchController::accessChanged);
    m_watch = new ActiveProductsWatch(this);
    connect(m_watch, &ActiveProductsWatch::changed, this, &AddPharmacyBatchController::refreshProducts);
    connect(m_watch, &ActiveProductsWatch::stateChanged, this, &AddPharmacyBatchController::productsChanged);
    // The sheet holds its product by local id: in the file that takes the open one's
    // place the same id is another product, and the batch and its stock would go there.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        m_choiceDropped = true;
        emit choiceDropped();
    });
    refreshProducts();
}

void AddPharmacyBatchController::choose()
{
    m_choiceDropped = false;
}

void AddPharmacyBatchController::refreshProducts()
{
    m_products.clear();
    if (m_watch->hasList())
        for (const Product& p : m_watch->products())
            m_products.append(QVariantMap{{u"id"_s, p.id}, {u"name"_s, p.name}, {u"salePrice"_s, p.salePrice}});
    emit productsChanged();
}

bool AddPharmacyBatchController::productsLoading() const
{
    return m_watch->loading() || !m_watch->error().isEmpty();
}

bool AddPharmacyBatchController::canManage() const
{
    return AccessControlProvider::instance().can(kPharmacyManageKey);
}

QDateTime AddPharmacyBatchController::defaultExpiry() const
{
    return Platform::clock().now().addDays(365);
}

void AddPharmacyBatchController::submit(qint64 productId, const QString& batchNumber, const QDateTime& expiry,
    const QString& quantity, const QString& mrp, const QString& costPrice)
{
    submitAsync(productId, batchNumber, expiry, quantity, mrp, costPrice);
}

QCoro::Task<bool> AddPharmacyBatchController::submitAsync(
    qint64 productId, QString batchNumber, QDateTime expiry, QString quantity, QString mrp, QString costPrice)
{
    if (busy() || m_choiceDropped)
        co_return false;
    std::optional<Product> product;
    if (m_watch->hasList())
        for (const Product& p : m_watch->products())
            if (p.id == productId)
                product = p;
    if (!product)
        co_return false;
    // Empty means 0; text that is no number, or a negative figure, is refused rather
    // than stored as 0.
    const auto qty = pharmacyTypedOrZero(quantity);
    const auto price = pharmacyTypedOrZero(mrp);
    const auto cost = pharmacyTypedOrZero(costPrice);
    if (!qty || *qty < 0) {
        showError(t(u"auto.enter_valid_quantity"_s));
        co_return false;
    }
    if (!price || !cost || *price < 0 || *cost < 0) {
        showError(t(u"auto.enter_valid_amount"_s));
        co_return false;
    }
    if (refuseWithout(kPharmacyManageKey))
        co_return false;
    co_return co_await runWrite(
        [batch = batchNumber.trimmed(), expiry, product = *product, cost = *cost, price = *price, qty = *qty]() -> QCoro::Task<> {
            co_await PharmacyService::forCurrentDatabase().addBatch(batch, expiry, product, cost, price, qty);
        },
        {.syncNow = true, .wordFailure = pharmacyFailure, .saved = QVariant(true)});
}

} // namespace brovan
