#include "features/inventory/providers/opening_stock_controller.h"

#include "core/utils/assign.h"
#include "core/utils/typed_number.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "features/inventory/data/product_online_repository.h"
#include "features/inventory/providers/opening_stock_poster.h"
#include "core/utils/fmt.h"
#include "features/inventory/domain/catalogue_text.h"
#include "core/utils/typed_number.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QJsonObject>
#include <QPointer>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// An opening quantity is a number of 0 or more; an empty box, or 0, is no entry.
TypedNumber openingQuantity(const QString& text)
{
    return checkTypedNumber(text, NumberRule::NonNegative);
}

} // namespace

OpeningStockController::OpeningStockController(QObject* parent) : FormController(parent)
{
    watch();
    // One run of posts at a time in the whole program: a screen opened while an earlier
    // one's posts still go shows them as its own saving.
    OpeningStockPoster& poster = OpeningStockPoster::instance();
    setBusy(poster.busy());
    connect(&poster, &OpeningStockPoster::busyChanged, this, [this, &poster] { setBusy(poster.busy()); });
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &OpeningStockController::accessChanged);
    // The boxes are keyed by local product ids, which name other products in another
    // company's file (or in this one emptied and pulled again): what was typed goes.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        m_texts.clear();
        m_sent.clear();
        m_order.clear();
        m_shownOnce.clear();
        emit rowsChanged();
    });
}

void OpeningStockController::watch()
{
    delete m_live;
    m_live = ProductRepository::forCurrentDatabase().watchProducts(this);
    connect(m_live, &LiveQueryBase::changed, this, &OpeningStockController::rowsChanged);
    // A failure comes without rows: the screen reads its loading and error again.
    connect(m_live, &LiveQueryBase::errorChanged, this, &OpeningStockController::rowsChanged);
}

void OpeningStockController::retry()
{
    watch();
    emit rowsChanged();
}

bool OpeningStockController::canSave() const
{
    return AccessControlProvider::instance().canAny({u"inventory.stock.move"_s, u"inventory.stock.adjust"_s});
}

void OpeningStockController::setSearch(const QString& s)
{
    if (assignIfChanged(m_search, s))
        emit rowsChanged();
}

QString OpeningStockController::stockText(double stock)
{
    return Fmt::localiseDigits(stock == std::floor(stock) ? QString::number(stock, 'f', 0) : Fmt::fixed(stock));
}


QVariantList OpeningStockController::rows() const
{
    std::vector<const Product*> shown;
    const QString needle = m_search.toLower();
    for (const Product& p : m_live->value())
        if (p.isActive && (needle.isEmpty() || p.name.toLower().contains(needle)))
            shown.push_back(&p);
    std::stable_sort(shown.begin(), shown.end(), [](const Product* a, const Product* b) { return a->name.toLower() < b->name.toLower(); });
    QVariantList out;
    for (const Product* p : shown)
        noteShown(p->id);
    for (const Product* p : shown)
        out << QVariantMap{{u"id"_s, p->id}, {u"name"_s, p->name},
            {u"hasServerId"_s, !p->remoteId.value_or(QString()).isEmpty()},
            // The unit as the interface names it ("kg" and "কেজি" alike); the row keeps it as stored.
            {u"stockText"_s, t(u"auto.current_stock_value"_s, {{u"value"_s, stockText(p->currentStock)}, {u"unit"_s, CatalogueText::unitName(p->baseUnit)}})},
            {u"unit"_s, CatalogueText::unitName(p->baseUnit)}, {u"qtyText"_s, m_texts.value(p->id)}, {u"qtyError"_s, quantityError(p->id)},
            {u"sent"_s, m_sent.contains(p->id)}};
    return out;
}

void OpeningStockController::noteShown(qint64 productId) const
{
    if (m_shownOnce.contains(productId))
        return;
    m_shownOnce.insert(productId);
    m_order.push_back(productId);
}

QString OpeningStockController::setQuantity(qint64 productId, const QString& text)
{
    noteShown(productId);
    m_texts.insert(productId, text);
    if (!text.trimmed().isEmpty())
        m_sent.remove(productId);
    return quantityError(productId);
}

QString OpeningStockController::quantityError(qint64 productId) const
{
    const QString text = m_texts.value(productId);
    return text.trimmed().isEmpty() ? QString() : openingQuantity(text).error();
}

void OpeningStockController::save()
{
    saveAsync();
}

QCoro::Task<bool> OpeningStockController::saveAsync()
{
    if (busy())
        co_return false;
    if (!canSave()) {
        showError(t(u"auto.no_permission"_s));
        co_return false;
    }
    std::vector<std::pair<qint64, double>> entries;
    QHash<qint64, QString> names;
    for (const Product& p : m_live->value())
        names.insert(p.id, p.name);
    for (qint64 id : m_order) {
        const QString text = m_texts.value(id);
        if (text.trimmed().isEmpty())
            continue;
        // A box that holds no quantity ("-5", "abc") stops the save: nothing is sent
        // until it is mended or emptied.
        const TypedNumber q = openingQuantity(text);
        if (!q.ok()) {
            showError(q.error(names.value(id)));
            co_return false;
        }
        if (*q.value > 0)
            entries.emplace_back(id, *q.value);
    }
    if (entries.empty()) {
        showError(t(u"auto.enter_quantity_for_one_product"_s));
        co_return false;
    }
    QHash<qint64, Product> products;
    for (const Product& p : m_live->value())
        products.insert(p.id, p);
    const auto unsynced = std::count_if(entries.begin(), entries.end(), [&products](const auto& e) {
        return !products.contains(e.first) || products.value(e.first).remoteId.value_or(QString()).isEmpty();
    });
    if (unsynced > 0) {
        showError(t(u"auto.products_not_synced_yet"_s, {{u"count"_s, int(unsynced)}}));
        co_return false;
    }

    const QString today = BusinessDay::dayOf(Platform::clock().now()).toString(u"yyyy-MM-dd"_s);
    const QString note = t(u"auto.opening_stock_mobile_note"_s);
    std::vector<OpeningStockPost> posts;
    for (const auto& [id, qty] : entries) {
        const Product p = products.value(id);
        posts.push_back(OpeningStockPost{id, p.name, m_texts.value(id),
            QJsonObject{{u"productId"_s, *p.remoteId}, {u"movementType"_s, u"opening"_s}, {u"quantity"_s, qty},
                {u"unit"_s, p.baseUnit}, {u"unitCost"_s, p.costPrice}, {u"movementDate"_s, today}, {u"notes"_s, note}}});
    }
    // The posts and the sync after them belong to the process: closing the screen
    // while they run stops neither, it only leaves nobody to show the outcome to.
    QPointer guard{this};
    const quint64 epoch = DbEpoch::instance().value();
    const OpeningStockOutcome outcome = co_await OpeningStockPoster::instance().post(std::move(posts));
    if (!guard)
        co_return outcome.failedNames.isEmpty();
    // Another file since: the outcome's ids are the old file's, and its boxes are gone.
    if (DbEpoch::instance().value() != epoch)
        co_return false;
    for (qint64 id : outcome.sent) {
        m_texts.remove(id);
        m_sent.insert(id);
    }
    const int sent = int(outcome.sent.size());
    const QStringList& failed = outcome.failedNames;
    emit rowsChanged();
    if (!failed.isEmpty()) {
        showError(t(u"auto.opening_stock_partial_result"_s, {{u"ok"_s, sent}, {u"failedCount"_s, int(failed.size())},
                                                                 {u"failedNames"_s, failed.mid(0, 3).join(u", "_s)}}));
        co_return false;
    }
    showSuccess(t(u"auto.opening_stock_added_count"_s, {{u"count"_s, sent}}));
    emit saved(sent);
    co_return true;
}

} // namespace brovan
