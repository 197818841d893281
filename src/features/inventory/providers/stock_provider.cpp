#include "features/inventory/providers/stock_provider.h"

#include "core/utils/assign.h"
#include "core/utils/business_day.h"
#include "core/utils/typed_number.h"

#include "core/access/access_control_provider.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_scope.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/l10n/status_labels.h"
#include "core/utils/fmt.h"
#include "core/utils/stock_direction.h"
#include "features/inventory/data/product_online_repository.h"
#include "features/inventory/domain/catalogue_text.h"

#include <QDateTime>
#include <QHash>
#include <QThreadPool>
#include <utility>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

constexpr auto kAdjustPermission = "inventory.stock.adjust";

} // namespace

QString stockWordLabel(const QHash<QString, QString>& keys, const QString& word)
{
    const auto it = keys.constFind(word);
    if (it != keys.constEnd())
        return Localization::instance().t(*it);
    // A status the one label table knows reads as its label; any other word as stored.
    return StatusLabels::knows(word) ? StatusLabels::of(word) : word;
}

StockService stockServiceProvider()
{
    return StockService(StockRepository::forCurrentDatabase());
}

LiveQuery<std::vector<StockMovement>>* stockMovementsStreamProvider(std::optional<qint64> productId, QObject* parent)
{
    return StockRepository::forCurrentDatabase().watchMovements(productId, parent);
}

// --- the kept lines ---

StockAdjustmentNotifier& StockAdjustmentNotifier::instance()
{
    static StockAdjustmentNotifier* notifier = new StockAdjustmentNotifier();
    return *notifier;
}

void StockAdjustmentNotifier::follow()
{
    AppDatabase* db = &databaseProvider();
    const QString scope = currentDbScope().toString();
    if (m_db == db && m_scope == scope)
        return;
    if (m_db != db) {
        if (m_db)
            disconnect(m_db, nullptr, this, nullptr);
        connect(db, &AppDatabase::wasReset, this, &StockAdjustmentNotifier::clear);
    }
    m_db = db;
    m_scope = scope;
    if (!m_items.empty()) {
        m_items.clear();
        emit changed();
    }
}

const std::vector<AdjustmentItem>& StockAdjustmentNotifier::items()
{
    follow();
    return m_items;
}

void StockAdjustmentNotifier::addProduct(qint64 productId, const QString& name, double currentStock, const QString& nameBn)
{
    follow();
    if (std::any_of(m_items.begin(), m_items.end(), [productId](const AdjustmentItem& i) { return i.productId == productId; }))
        return;
    m_items.push_back(AdjustmentItem{productId, name, currentStock, 0, u"increase"_s, nameBn});
    emit changed();
}

void StockAdjustmentNotifier::removeProduct(qint64 productId)
{
    follow();
    std::erase_if(m_items, [productId](const AdjustmentItem& i) { return i.productId == productId; });
    emit changed();
}

void StockAdjustmentNotifier::updateItem(qint64 productId, std::optional<double> qty, std::optional<QString> type)
{
    follow();
    for (AdjustmentItem& i : m_items) {
        if (i.productId != productId)
            continue;
        if (qty)
            i.qty = *qty;
        if (type)
            i.type = *type;
    }
    emit changed();
}

void StockAdjustmentNotifier::clear()
{
    m_items.clear();
    emit changed();
}

// --- the entry screen ---

CreateStockAdjustmentController::CreateStockAdjustmentController(QObject* parent) : FormController(parent)
{
    connect(&StockAdjustmentNotifier::instance(), &StockAdjustmentNotifier::changed, this,
        &CreateStockAdjustmentController::linesChanged);
    connect(&Localization::instance(), &Localization::languageChanged, this, &CreateStockAdjustmentController::linesChanged);
}

QVariantList CreateStockAdjustmentController::lines() const
{
    QVariantList out;
    for (const AdjustmentItem& i : StockAdjustmentNotifier::instance().items())
        out << QVariantMap{{u"productId"_s, i.productId}, {u"name"_s, pageName(i.name, i.nameBn)},
            {u"currentQty"_s, Fmt::localiseDigits(QString::number(std::round(i.currentQty), 'f', 0))},
            // The field is filled once, from this, when its row is built (a kept line on the
            // screen opened again): it shows what the save books, 0.5 kg as 0.5, not 1.
            {u"qtyText"_s, i.qty > 0 ? CatalogueText::shortNumber(i.qty) : QString()}, {u"type"_s, i.type}};
    return out;
}

void CreateStockAdjustmentController::setReason(const QString& r)
{
    if (assignIfChanged(m_reason, r))
        emit reasonChanged();
}

QVariantList CreateStockAdjustmentController::reasons()
{
    QVariantList out;
    for (const char* word : {"correction", "damage", "theft", "opening_stock", "return", "other"})
        out << QVariantMap{{u"word"_s, QString::fromLatin1(word)}, {u"label"_s, t(u"ui_inventory.reason_"_s + QString::fromLatin1(word))}};
    return out;
}

void CreateStockAdjustmentController::addProduct(const QVariantMap& product)
{
    const qint64 id = product.value(u"id"_s).toLongLong();
    if (id <= 0)
        return;
    StockAdjustmentNotifier::instance().addProduct(id, product.value(u"name"_s).toString(),
        product.value(u"currentStock"_s).toDouble(), product.value(u"nameBn"_s).toString());
}

void CreateStockAdjustmentController::removeProduct(qint64 productId)
{
    StockAdjustmentNotifier::instance().removeProduct(productId);
}

void CreateStockAdjustmentController::setQuantity(qint64 productId, const QString& text)
{
    // The shared reader (Bengali digits too); a text that is no quantity is refused with
    // a reason and the line keeps its figure, never taken as 0. An empty field is 0.
    if (const std::optional<double> qty = typedOrShown(text, NumberRule::NonNegative, {}, 0.0))
        StockAdjustmentNotifier::instance().updateItem(productId, *qty, std::nullopt);
}

void CreateStockAdjustmentController::setType(qint64 productId, const QString& type)
{
    StockAdjustmentNotifier::instance().updateItem(productId, std::nullopt, type);
}

QVariantMap CreateStockAdjustmentController::check()
{
    const auto& items = StockAdjustmentNotifier::instance().items();
    if (items.empty()) {
        showError(t(u"auto.add_at_least_one_product"_s));
        return {{u"state"_s, u"empty"_s}};
    }
    if (std::none_of(items.begin(), items.end(), [](const AdjustmentItem& i) { return i.qty > 0; })) {
        showError(t(u"auto.give_quantity"_s));
        return {{u"state"_s, u"noQuantity"_s}};
    }
    std::vector<const AdjustmentItem*> beyond;
    for (const AdjustmentItem& i : items)
        if (i.qty > 0 && i.type == u"decrease"_s && i.qty > i.currentQty)
            beyond.push_back(&i);
    if (beyond.empty())
        return {{u"state"_s, u"ready"_s}};
    return {{u"state"_s, u"confirm"_s},
        {u"text"_s, t(u"auto.decrease_exceeds_stock"_s,
                        {{u"name"_s, beyond.front()->name}, {u"qty"_s, Fmt::qty(beyond.front()->qty)},
                            {u"stock"_s, Fmt::qty(beyond.front()->currentQty)}, {u"count"_s, int(beyond.size())}})}};
}

void CreateStockAdjustmentController::submit(const QString& notes)
{
    submitAsync(notes);
}

QCoro::Task<bool> CreateStockAdjustmentController::submitAsync(QString notes)
{
    if (busy())
        co_return false;
    if (!AccessControlProvider::instance().can(QString::fromLatin1(kAdjustPermission))) {
        showError(t(u"auto.no_permission"_s));
        co_return false;
    }
    std::vector<AdjustmentItem> send;
    for (const AdjustmentItem& i : StockAdjustmentNotifier::instance().items())
        if (i.qty > 0)
            send.push_back(i);
    if (send.empty()) {
        showError(t(u"auto.give_quantity"_s));
        co_return false;
    }
    const QString trimmed = notes.trimmed();
    const std::optional<QString> note = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    co_return co_await runWrite(
        [send, reason = m_reason, note] { return stockServiceProvider().createAdjustment(send, reason, note); },
        {.success = t(u"auto.stock_adjustment_is_saved"_s), .failureKey = u"ui_inventory.error_x"_s,
            .wordFailure = catalogueErrorText,
            // The kept lines outlive the screen: once booked they go, whether or not the
            // screen is still open, or the next save would book the same adjustment again.
            .afterSuccess = [] { StockAdjustmentNotifier::instance().clear(); }, .saved = QVariant(true)});
}

// --- the adjustment list ---

StockAdjustmentListController::StockAdjustmentListController(QObject* parent) : QObject(parent)
{
    m_live = StockRepository::forCurrentDatabase().watchAdjustments(this);
    m_model.bind(m_live);
    connect(m_live, &LiveQueryBase::changed, this, &StockAdjustmentListController::stateChanged);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this,
        &StockAdjustmentListController::accessChanged);
}

bool StockAdjustmentListController::loading() const
{
    return !m_live->isReady();
}

QString StockAdjustmentListController::loadError() const
{
    return m_live->error();
}

bool StockAdjustmentListController::canAdjust() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(kAdjustPermission));
}

QString StockAdjustmentListController::reasonLabel(const QString& reason)
{
    static const QHash<QString, QString> keys{{u"correction"_s, u"auto.reason_correction"_s},
        {u"damage"_s, u"auto.reason_damage"_s}, {u"theft"_s, u"auto.reason_theft"_s},
        {u"opening_stock"_s, u"ui_inventory.reason_opening_stock"_s}, {u"return"_s, u"auto.reason_return"_s},
        {u"other"_s, u"auto.reason_other"_s}};
    return stockWordLabel(keys, reason);
}

QString StockAdjustmentListController::dateText(const QVariant& date)
{
    const QDateTime d = date.toDateTime();
    return d.isValid() ? Fmt::date(d) : QString();
}

// --- the movement list ---

StockMovementListController::StockMovementListController(QObject* parent) : QObject(parent)
{
    m_live = StockRepository::forCurrentDatabase().watchFoldedMovements(this);
    // The rows come folded from the worker and are moved in, not copied.
    m_live->setDeliveryHook([this](FoldedMovements&& v) { setFolded(std::move(v)); });
    // The hook runs before the query counts as ready; loading and errors are read
    // again once it does.
    connect(m_live, &LiveQueryBase::changed, this, &StockMovementListController::rowsChanged);
}

bool StockMovementListController::loading() const
{
    return m_live && !m_live->isReady();
}

QString StockMovementListController::loadError() const
{
    return m_live ? m_live->error() : QString();
}

void StockMovementListController::setRows(std::vector<StockMovement> rows)
{
    FoldedMovements v;
    for (StockMovement& m : rows)
        v.append(std::move(m));
    setFolded(std::move(v));
}

void StockMovementListController::setFolded(FoldedMovements v)
{
    // The rows of the last delivery are freed on a pool thread: a long ledger is a
    // million strings, and freeing them here would cost the interface thread a frame.
    // Handed over by a plain pointer: a shared one could lose its last owner here, on
    // this thread, when the pool's copy is dropped first.
    auto* old = new FoldedMovements(std::exchange(m_data, std::move(v)));
    QThreadPool::globalInstance()->start([old] { delete old; });
    m_lastNeedle.clear();
    refilter();
}

void StockMovementListController::search(const QString& text)
{
    m_query = text;
    refilter();
}

void StockMovementListController::refilter()
{
    const QString needle = m_query.trimmed().toLower();
    // Typing on narrows the last result: only the rows it kept can still match.
    const bool narrowing = !m_lastNeedle.isEmpty() && needle.contains(m_lastNeedle) && m_shown.size() <= m_data.rows.size();
    std::vector<int> next;
    if (needle.isEmpty()) {
        next.resize(m_data.rows.size());
        for (size_t i = 0; i < m_data.rows.size(); ++i)
            next[i] = int(i);
    } else if (narrowing) {
        next.reserve(m_shown.size());
        for (int i : m_shown)
            if (m_data.text(size_t(i)).contains(needle))
                next.push_back(i);
    } else {
        if (needle.contains(u'\n')) {
            for (size_t i = 0; i < m_data.rows.size(); ++i)
                if (m_data.text(i).contains(needle))
                    next.push_back(int(i));
        } else {
            // One search through all the texts end to end, each hit naming its row, is
            // far cheaper than a search started per row. No hit spans two rows: each
            // text ends in a line break, which the needle lacks.
            const QStringView all(m_data.folded);
            const auto& ends = m_data.ends;
            auto row = ends.begin();
            for (qsizetype at = all.indexOf(needle); at >= 0; at = all.indexOf(needle, at)) {
                row = std::upper_bound(row, ends.end(), at);
                next.push_back(int(row - ends.begin()));
                at = *row;
            }
        }
    }
    m_shown = std::move(next);
    m_lastNeedle = needle;
    emit rowsChanged();
}

bool StockMovementListController::knowsStockFigures(const StockMovement& m)
{
    // The server's change log brings a movement without the stock around it: the row
    // pulled from it holds 0 and 0, which would read as "the stock was 0". A movement
    // made here (and one made here and linked to the server's since) keeps its own.
    const bool pulled = m.remoteId && !m.remoteId->isEmpty();
    return !(pulled && m.stockBefore == 0 && m.stockAfter == 0);
}

std::pair<QString, QString> StockMovementListController::look(const StockMovement& m)
{
    const double d = m.stockAfter - m.stockBefore;
    if (d > 0)
        return {u"+"_s, u"up"_s};
    if (d < 0)
        return {u"-"_s, u"down"_s};
    // A row the change log brought without the stock around it: which way it went is
    // the server's rule for its type (a purchase or an opening count adds, an adjustment
    // by its quantity's sign), as the product page counts it, not "taken away" for every
    // type but this device's "in".
    if (!knowsStockFigures(m)) {
        const double signedQty = signedStoredMovementQuantity(m.movementType, m.quantity);
        if (signedQty > 0)
            return {u"+"_s, u"muted"_s};
        if (signedQty < 0)
            return {u"-"_s, u"muted"_s};
    }
    if (m.movementType == u"adjustment"_s)
        return {u"±"_s, u"adjust"_s};
    if (m.movementType == u"in"_s)
        return {u"+"_s, u"muted"_s};
    return {u"-"_s, u"muted"_s};
}

QString StockMovementListController::referenceLabel(const QString& type)
{
    static const QHash<QString, QString> keys{{u"invoice"_s, u"ui_inventory.ref_invoice"_s},
        {u"purchase"_s, u"ui_inventory.ref_purchase"_s}, {u"adjustment"_s, u"ui_inventory.ref_adjustment"_s},
        {u"grn"_s, u"ui_inventory.ref_grn"_s}};
    return stockWordLabel(keys, type);
}

QVariantMap StockMovementListController::row(int index) const
{
    if (index < 0 || size_t(index) >= m_shown.size())
        return {};
    const StockMovement& m = m_data.rows[size_t(m_shown[size_t(index)])];
    // The sign is the look's: rows pulled from the server may carry a signed quantity.
    const auto [sign, tone] = look(m);
    const bool figures = knowsStockFigures(m);
    return {{u"productName"_s, m.productName}, {u"reference"_s, referenceLabel(m.referenceType) + u": "_s + m.referenceNo},
        // The shop's wall time, as every other date of the stock screens: a computer
        // running in another zone would show another hour, and near midnight another day.
        {u"date"_s, Fmt::localiseDigits(BusinessDay::wallTime(m.date).toString(u"dd-MM-yyyy H:mm"_s))}, {u"quantity"_s, sign + Fmt::qty(std::fabs(m.quantity))}, {u"tone"_s, tone},
        {u"before"_s, figures ? Fmt::qty(m.stockBefore) : u"—"_s}, {u"after"_s, figures ? Fmt::qty(m.stockAfter) : u"—"_s}};
}

} // namespace brovan
