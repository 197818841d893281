/*
 * Builds a product page from two sources: live queries on this device's database and values
 * fetched from the server. The product row drives the rest: when it arrives, its category id gives
 * the breadcrumb, its server id selects the movements and variants to watch, and its stock figure
 * anchors the ledger. Each source's change signal leads to a rebuild that replaces the matching
 * member and then notifies the page. The ledger merges local and server movements, dropping local
 * ones that the server already lists, and works its balances backwards from the current stock.
 */
#include "features/inventory/providers/product_view_controller.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/network/api_config.h"
#include "core/utils/assign.h"
#include "features/inventory/data/category_tree.h"
#include "features/inventory/data/product_online_repository.h"
#include "features/inventory/domain/catalogue_text.h"
#include "features/inventory/providers/catalogue_providers.h"
#include "features/inventory/providers/product_list_controller.h"
#include "features/sales/providers/remote_list_state.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "core/utils/stock_direction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The ledger's date: day, month and year as the row gives them, no time-zone shift.
QString ledgerDate(const QDateTime& t)
{
    return t.isValid() ? BusinessDay::dayOf(t).toString(u"dd-MM-yyyy"_s) : u"—"_s;
}

QString movementTypeText(const QString& type)
{
    static const QStringList known{u"purchase"_s, u"sale"_s, u"adjustment"_s, u"transfer_in"_s, u"transfer_out"_s,
        u"opening"_s, u"production"_s, u"consumption"_s};
    // Only listed types have a text key put together for them; another type is shown as it came.
    if (known.contains(type))
        return Localization::instance().t(u"auto.movement_"_s + type);
    return type;
}

QString signedText(double q)
{
    // The plus goes before amounts above zero only, so zero stays bare.
    return (q > 0 ? u"+"_s : QString()) + CatalogueText::viewNumber(q);
}

// The same document on both sides: a movement this device wrote and the server's row
// for it, before the pull has tied the two together.
bool sameReference(const StockMovement& local, const StockMovementRow& server)
{
    // Without this, a blank number here would equal a blank one in the server's row and tie
    // unrelated movements together.
    if (local.referenceNo.isEmpty())
        return false;
    const auto eq = [](const std::optional<QString>& a, const QString& b) {
        return a && a->compare(b, Qt::CaseInsensitive) == 0;
    };
    // A type missing on the server's side agrees with any local type. The document number may then
    // sit in either of the server's two reference fields.
    const bool type = !server.referenceType || server.referenceType->isEmpty() || eq(server.referenceType, local.referenceType);
    return type && (eq(server.refNumber, local.referenceNo) || eq(server.referenceId, local.referenceNo));
}

// A local movement's signed quantity: what it did to this device's stock; a row the
// pull brought (no stock before and after of its own) by the server's rule for its type,
// the one the movement list reads too, with "in" (a row that came without a type) adding.
double localSignedQuantity(const StockMovement& m)
{
    // Both stock figures at zero mark a pulled row, whose difference would wrongly read as 0.
    // Other rows use the difference: 10 before and 7 after give -3.
    if (m.remoteId && !m.remoteId->isEmpty() && m.stockBefore == 0 && m.stockAfter == 0)
        return signedStoredMovementQuantity(m.movementType, m.quantity);
    return m.stockAfter - m.stockBefore;
}

} // namespace

ProductViewController::ProductViewController(QObject* parent)
    : FormController(parent), m_repo(ProductRepository::forCurrentDatabase())
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &ProductViewController::accessChanged);
    m_categories = CatalogueProviders::productCategoriesProvider(this);
    connect(m_categories, &RemoteValue::changed, this, &ProductViewController::rebuildCategory);
    // The category's path and the unit names are in the page's language: a switch
    // rewrites them in place.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        // This describes the product again only if the breadcrumb changed. The unit names change
        // with the language too, so the map is rebuilt below in either case.
        rebuildCategory();
        if (m_row)
            m_product = describe(*m_row, m_categoryLabel);
        emit productChanged();
        rebuildVariants();
    });
}

bool ProductViewController::canDelete() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(ProductListController::deletePermission));
}

bool ProductViewController::canEdit() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(ProductListController::editPermission));
}

QString ProductViewController::totalIn() const
{
    return CatalogueText::viewNumber(m_ledger.in);
}

QString ProductViewController::totalOut() const
{
    return CatalogueText::viewNumber(m_ledger.out);
}

QString ProductViewController::broughtForward() const
{
    // The walk back through fractions can leave a rounding residue: 0.3 - 0.1 - 0.2 is about
    // -2.8e-17 in doubles. Anything that small counts as nothing brought forward and gives an
    // empty text.
    return std::fabs(m_ledger.opening) < 1e-9 ? QString() : CatalogueText::viewNumber(m_ledger.opening);
}

void ProductViewController::setProductId(qint64 id)
{
    if (!assignIfChanged(m_id, id))
        return;
    // Deleting the queries ends their connections, so a late result for the previous product
    // cannot reach onProduct or rebuildLedger.
    delete m_live;
    delete m_liveMovements;
    m_loading = true;
    m_live = m_repo.watchProduct(id, this);
    connect(m_live, &LiveQueryBase::changed, this, &ProductViewController::onProduct);
    m_liveMovements = m_repo.watchLedgerMovements(id, this);
    connect(m_liveMovements, &LiveQueryBase::changed, this, &ProductViewController::rebuildLedger);
    emit productChanged();
}

void ProductViewController::onProduct()
{
    // Loading ends with the first result, found or not, so an absent product shows as not found
    // instead of loading on.
    m_loading = false;
    m_row = m_live->value();
    m_found = m_row.has_value();
    m_product = m_row ? describe(*m_row, m_categoryLabel) : QVariantMap();
    emit productChanged();
    if (!m_row)
        return;
    // The map above was made with the label held so far; this corrects it, with a second signal,
    // if the row's category gives another one.
    rebuildCategory();
    watchServer(m_row->remoteId.value_or(QString()));
    rebuildLedger(); // the stock figure the balances end at may have moved
}

void ProductViewController::watchServer(const QString& remoteId)
{
    // onProduct calls this on each change of the row. An unchanged server id must keep its watch,
    // or every stock change would drop and remake the subscriptions.
    if (!assignIfChanged(m_watchedRemote, remoteId))
        return;
    // These connections have the page as receiver, not the watch object, so deleting the watch
    // does not end them. A value that outlives it would go on triggering rebuilds for the old
    // product.
    if (m_serverMovements)
        disconnect(m_serverMovements, nullptr, this, nullptr);
    if (m_serverVariants)
        disconnect(m_serverVariants, nullptr, this, nullptr);
    delete m_serverWatch; // lets go of the previous id's values
    m_serverWatch = nullptr;
    m_serverMovements = nullptr;
    m_serverVariants = nullptr;
    // No server id means there is nothing to fetch. Only the variants are cleared here, as
    // onProduct rebuilds the ledger right after this call.
    if (remoteId.isEmpty()) {
        rebuildVariants();
        return;
    }
    m_serverWatch = new QObject(this);
    m_serverMovements = CatalogueProviders::stockMovementsProvider(remoteId, m_serverWatch);
    connect(m_serverMovements, &RemoteValue::changed, this, &ProductViewController::rebuildLedger);
    m_serverVariants = CatalogueProviders::productVariantsProvider(remoteId, m_serverWatch);
    connect(m_serverVariants, &RemoteValue::changed, this, &ProductViewController::rebuildVariants);
    // Shows what the value already holds, or its loading state, without waiting for a signal.
    rebuildVariants();
}

void ProductViewController::rebuildLedger()
{
    // Needs both the local movements and the product row, since the balances start from the row's
    // stock. They may arrive in either order; each arrival calls this again.
    if (!m_liveMovements || !m_liveMovements->isReady() || !m_row)
        return;
    // No value and an empty list differ: without a value the ledger is marked as device only,
    // while an empty list is an answer, which makes the local movements without a server id
    // pending.
    std::optional<QList<StockMovementRow>> server;
    m_ledgerError.clear();
    bool waiting = false;
    if (m_serverMovements) {
        // A value is asked for before the failure state, so a list already fetched stays in use,
        // with no error shown, when a later fetch fails.
        if (m_serverMovements->hasValue())
            server = CatalogueProviders::movementsOf(m_serverMovements);
        else if (m_serverMovements->state() == RemoteValue::State::Failed)
            m_ledgerError = m_serverMovements->error();
        else
            waiting = true;
    }
    m_ledger = ledger(m_liveMovements->value(), server, m_row->currentStock);
    m_movementsLoading = waiting;
    emit movementsChanged();
}

void ProductViewController::rebuildCategory()
{
    QString label;
    // No row, no category or an id not in the list leaves the label empty. If the categories
    // arrive later, their changed signal brings the call back here.
    const QString id = m_row ? m_row->categoryId.value_or(QString()) : QString();
    if (!id.isEmpty()) {
        const QList<ProductCategory> list = CatalogueProviders::categoriesOf(m_categories);
        const CategoryTree::Index index = CategoryTree::indexById(list);
        if (const auto it = index.constFind(id); it != index.cend())
            label = CategoryTree::breadcrumb(*it, Fmt::bengali() ? u"bn"_s : u"en"_s, index);
    }
    if (!assignIfChanged(m_categoryLabel, label))
        return;
    if (m_row)
        m_product = describe(*m_row, m_categoryLabel);
    emit productChanged();
}

void ProductViewController::rebuildVariants()
{
    m_variants.clear();
    // Only the first fetch counts as loading; during a refresh the variants already held stay in
    // view.
    m_variantsLoading = m_serverVariants && m_serverVariants->loading() && !m_serverVariants->hasValue();
    m_variantsError = RemoteList::error(m_serverVariants);
    for (const catalogue::ProductVariant& v : CatalogueProviders::variantsOf(m_serverVariants)) {
        QStringList values;
        // The title joins the values without their names: Size "M" and Colour "Red" give "M /
        // Red". If all values are empty the SKU stands in.
        for (const auto& [k, val] : v.attributes)
            if (!val.isEmpty())
                values.append(val);
        m_variants.append(QVariantMap{{u"title"_s, values.isEmpty() ? v.sku : values.join(u" / "_s)},
            {u"line"_s, v.sku + u" · "_s + Fmt::localiseDigits(CatalogueText::viewNumber(v.currentStock)) + u' ' + CatalogueText::unitName(u"pcs"_s)},
            {u"isActive"_s, v.isActive}});
    }
    emit variantsChanged();
}

QVariantMap ProductViewController::describe(const Product& p, const QString& categoryLabel)
{
    // Text that is not a JSON object parses to an empty object, so the page then has no image and
    // displayOnline is false.
    const QJsonObject attrs = QJsonDocument::fromJson(p.customAttributes.toUtf8()).object();
    QString image;
    if (const QJsonValue imgs = attrs.value(u"images"_s); imgs.isArray() && !imgs.toArray().isEmpty())
        image = CatalogueText::loadableImageUrl(imgs.toArray().first().toString(), ApiConfig::baseUrl());
    const double profit = p.salePrice - p.costPrice;
    // The margin is a share of the sale price, not of the cost: cost 80 and sale 100 give a profit
    // of 20 and a margin of 20%. A sale price of zero would divide by zero, so it gives 0.
    const double margin = p.salePrice > 0 ? profit / p.salePrice * 100 : 0;
    const QString unit = CatalogueText::unitName(p.unit);
    return {
        {u"localId"_s, p.id},
        {u"remoteId"_s, p.remoteId.value_or(QString())},
        {u"name"_s, p.name},
        {u"sku"_s, p.sku.value_or(QString()).isEmpty() ? u"N/A"_s : *p.sku},
        {u"barcode"_s, p.barcode.value_or(QString())},
        {u"brand"_s, p.brand.value_or(QString())},
        {u"category"_s, categoryLabel},
        {u"isActive"_s, p.isActive},
        {u"description"_s, p.description.value_or(QString())},
        {u"unit"_s, unit},
        {u"purchaseUnit"_s, CatalogueText::unitName(p.purchaseUnit)},
        {u"saleUnit"_s, CatalogueText::unitName(p.saleUnit)},
        {u"trackInventory"_s, p.trackInventory},
        {u"hasVariants"_s, p.hasVariants},
        // The page's number rule: whole numbers plain, others with two decimals.
        {u"stockText"_s, CatalogueText::viewNumber(p.currentStock) + u' ' + unit},
        {u"stockState"_s, CatalogueText::stockState(p.trackInventory, p.currentStock, p.reorderLevel)},
        {u"reorderText"_s, p.reorderLevel > 0 ? CatalogueText::viewNumber(p.reorderLevel) + u' ' + unit : QString()},
        {u"vatText"_s, p.vatRate > 0 ? CatalogueText::viewNumber(p.vatRate) + u'%' : QString()},
        {u"costPrice"_s, p.costPrice},
        {u"salePrice"_s, p.salePrice},
        {u"wholesalePrice"_s, p.wholesalePrice},
        {u"profit"_s, profit},
        {u"marginText"_s, Fmt::fixed(margin, 1) + u'%'},
        {u"imageUrl"_s, image},
        {u"displayOnline"_s, attrs.value(u"displayEcommerce"_s).isBool() && attrs.value(u"displayEcommerce"_s).toBool()},
        {u"synced"_s, p.isSynced},
    };
}

// Tries the strongest evidence first: the linked server id, then the request id, then the source
// document's server id, and the document number last. A false match hides a local movement from
// the ledger, and a missed one shows it twice.
bool ProductViewController::sameMovement(const LocalStockMovement& local, const StockMovementRow& server)
{
    const StockMovement& m = local.row;
    // Once linked, the id decides alone, also when it differs. Going on to the number could match
    // another row of the same document.
    if (m.remoteId && !m.remoteId->isEmpty())
        return server.id == *m.remoteId;
    // The request id decides wherever both sides have it: two documents may share a
    // number (another device's "INV-1"), never a request id.
    if (local.sourceRequestId && server.clientRequestId)
        return *local.sourceRequestId == *server.clientRequestId;
    if (local.sourceServerId && server.referenceId && !server.referenceId->isEmpty()) {
        const bool typeAgrees = !server.referenceType || server.referenceType->isEmpty()
            || server.referenceType->compare(m.referenceType, Qt::CaseInsensitive) == 0;
        // With source id "77", a server reference of "77" matches if the types agree, and "78" is
        // another record. A reference equal to the local document number, such as "INV-5", proves
        // neither and goes on to sameReference.
        if (*server.referenceId == *local.sourceServerId)
            return typeAgrees;
        // Another record's id, unless the server keeps the document's number there.
        if (server.referenceId->compare(m.referenceNo, Qt::CaseInsensitive) != 0)
            return false;
    }
    return sameReference(m, server);
}

ProductViewController::Ledger ProductViewController::ledger(
    const std::vector<StockMovement>& local, const std::optional<QList<StockMovementRow>>& server, double stock)
{
    std::vector<LocalStockMovement> plain;
    // These movements come without a request id or a source server id, so matching them rests on
    // the linked id or the document number.
    for (const StockMovement& m : local)
        plain.push_back({m, std::nullopt, std::nullopt});
    return ledger(plain, server, stock);
}

ProductViewController::Ledger ProductViewController::ledger(
    const std::vector<LocalStockMovement>& local, const std::optional<QList<StockMovementRow>>& server, double stock)
{
    struct Line {
        QString date, type, reference, notes;
        double signedQty = 0;
        bool pending = false;
    };
    // Local lines go in first, then the server's, and nothing is sorted here: the balances rely on
    // the order in which the callers' lists arrive.
    std::vector<Line> lines;
    for (const LocalStockMovement& l : local) {
        const StockMovement& m = l.row;
        if (server) {
            // In the server's list already: its own row stands for it. A movement the
            // server has taken since that list was fetched is not in it, and stays.
            const bool listed = std::any_of(
                server->begin(), server->end(), [&l](const StockMovementRow& r) { return sameMovement(l, r); });
            if (listed)
                continue;
        }
        // An adjustment gets its translated type; other local rows show the kind of document in
        // capitals, so "sale" becomes "SALE".
        const QString type = m.movementType == u"adjustment"_s ? movementTypeText(m.movementType) : m.referenceType.toUpper();
        // Pending: not yet taken by the server at all.
        const bool linked = m.remoteId && !m.remoteId->isEmpty();
        // Without the server's list no line is marked pending, as there is nothing to compare
        // with.
        lines.push_back({ledgerDate(m.date), type, m.referenceNo.isEmpty() ? u"—"_s : m.referenceNo, u"—"_s,
            localSignedQuantity(m), server.has_value() && !linked});
    }
    if (server) {
        for (const StockMovementRow& r : *server) {
            lines.push_back({ledgerDate(r.movementDate), movementTypeText(r.movementType), r.refNumber.value_or(u"—"_s),
                r.notes && !r.notes->isEmpty() ? *r.notes : u"—"_s, r.isInbound() ? r.quantity : -r.quantity, false});
        }
    }

    Ledger out;
    out.deviceOnly = !server.has_value();
    // Newest first, so the balance walks back from the stock figure.
    double balance = stock;
    // With stock 12 and lines +5 then -3, the rows show balances 12 and 7, in is 5, out is 3 and
    // the opening is 10. Forwards it agrees: 10 - 3 + 5 = 12.
    for (const Line& l : lines) {
        // A zero quantity falls on the "in" side, here and in the tone, and adds nothing to the
        // total.
        if (l.signedQty >= 0)
            out.in += l.signedQty;
        else
            out.out -= l.signedQty;
        out.rows.append(QVariantMap{
            {u"date"_s, l.date},
            {u"type"_s, l.type},
            {u"reference"_s, l.reference},
            {u"qty"_s, signedText(l.signedQty)},
            {u"tone"_s, l.signedQty >= 0 ? u"in"_s : u"out"_s},
            {u"balance"_s, CatalogueText::viewNumber(balance)},
            {u"notes"_s, l.notes},
            {u"pending"_s, l.pending},
        });
        // Taken off after the row is written, so each row shows the stock as it stood after its
        // own movement.
        balance -= l.signedQty;
    }
    out.opening = balance;
    return out;
}

void ProductViewController::reloadLedger()
{
    // There is no value to refresh while the product has no server id; the local movements are
    // live and need no reload.
    if (m_serverMovements)
        m_serverMovements->invalidate();
}

void ProductViewController::reloadVariants()
{
    if (m_serverVariants)
        m_serverVariants->invalidate();
}

void ProductViewController::pickForDelete()
{
    // Notes the product when the question is asked, so that deleteProduct can check on
    // confirmation that the id still means the same one.
    m_deletePick.pick(m_id);
}

void ProductViewController::deleteProduct()
{
    // Confirmed after a switch or a reset: the page's id now names another company's
    // product, or none.
    if (m_deletePick.take(m_id))
        deleteProductAsync();
}

QCoro::Task<bool> ProductViewController::deleteProductAsync()
{
    QPointer guard{this};
    // Checked again at the moment of deletion, as access can change while the page is open.
    if (!canDelete()) {
        showError(t(u"auto.no_permission"_s));
        co_return false;
    }
    // An id of zero or less names no product, and a write still running blocks a second one.
    if (busy() || m_id <= 0)
        co_return false;
    // The repository and id are copied into the call, so a change of the page's product meanwhile
    // cannot redirect the deletion.
    co_return co_await runWrite([repo = m_repo, id = m_id] { return repo.deleteProduct(id); },
        {.success = t(u"auto.product_deleted"_s), .failureKey = u"auto.delete_failed"_s, .wordFailure = catalogueErrorText,
            .done = [this] { emit closed(); }});
}

} // namespace brovan
