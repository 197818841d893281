/*
 * Runs the pricing settings screen and the guarded writes that its dialogs share. Live queries
 * signal a change, rebuild turns their rows into ready texts, and the row models pass these to the
 * view. A write goes the other way: an id is looked up in the query's current rows where the
 * repository needs the whole row, and guardedWrite checks permission and busy state before it
 * runs. The panels are not updated by the write itself but when their query reports a change.
 * Slabs and products are watched just while a price list is open, which watchSlabs arranges from
 * m_openList.
 */
#include "features/sales/providers/pricing_settings_controller.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/utils/fmt.h"
#include "features/inventory/data/product_repository.h"
#include "features/sales/providers/invoice_providers.h"
#include "features/sales/providers/pricing_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// Forwards the change of access as this object's own signal, so what depends on canEdit can be
// read again when rights change while the screen is open.
PricingController::PricingController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &PricingController::accessChanged);
}

bool PricingController::canEdit() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(editPermission));
}

// The common gate for pricing writes: without the permission, or with a save running, it returns
// false and the write is not called. The repository is made inside the lambda, when runWrite calls
// it.
QCoro::Task<bool> PricingController::guardedWrite(std::function<QCoro::Task<void>(PricingRepository)> write)
{
    if (refuseWithout(QString::fromLatin1(editPermission)) || busy())
        co_return false;
    co_return co_await runWrite([write] { return write(PricingProviders::pricingRepositoryProvider()); },
        {.failureKey = u"auto.failed_with_error"_s, .wordFailure = detail::describe});
}

QCoro::Task<bool> PricingController::submitChecked(
    QString brokenRule, std::function<QCoro::Task<void>(PricingRepository)> write)
{
    // Comes before the error line is touched, so a second tap during a save changes nothing on
    // show.
    if (busy())
        co_return false;
    // The rule is kept as its key, so the dialog's error line follows a switch of language.
    if (!brokenRule.isEmpty()) {
        setErrorKey(brokenRule);
        co_return false;
    }
    setErrorText(QString());
    // The dialog may be destroyed while the write is suspended. After the wait `this` is used just
    // if the guard still holds, while the result comes from a local and can be returned either
    // way.
    QPointer guard{this};
    const bool ok = co_await guardedWrite(std::move(write));
    if (ok && guard)
        emit saved(true);
    co_return ok;
}

namespace {
// The position in a list fixes the role number: "minQtyText", third in slabRoles, is Qt::UserRole
// + 3. The names must match the keys of the row functions below, or the view reads an empty value.
const QStringList priceListRoles{u"localId"_s, u"title"_s, u"notes"_s, u"isDefault"_s};
const QStringList slabRoles{u"localId"_s, u"productName"_s, u"minQtyText"_s, u"unitPriceText"_s};
const QStringList promotionRoles{u"localId"_s, u"title"_s, u"detail"_s, u"minimumText"_s, u"isActive"_s};
const QStringList targetRoles{u"localId"_s, u"title"_s, u"periodMonth"_s, u"amountText"_s, u"wholeShop"_s,
    u"completed"_s, u"fraction"_s, u"achievedText"_s, u"remainingText"_s};

// The rows a panel shows of a query: none until its first answer.
template <class Row>
QList<QVariantMap> shownRows(const LiveQuery<std::vector<Row>>* query, QVariantMap (*rowOf)(const Row&))
{
    QList<QVariantMap> rows;
    if (query && query->isReady())
        for (const Row& r : query->value())
            rows << rowOf(r);
    return rows;
}

} // namespace

// Takes up the queries, connects them, then builds the rows once by hand, because a shared query
// that is already loaded need not signal again.
PricingSettingsController::PricingSettingsController(QObject* parent)
    : PricingController(parent),
      m_priceLists(priceListRoles),
      m_slabs(slabRoles),
      m_promotions(promotionRoles),
      m_targets(targetRoles)
{
    m_listQuery = PricingProviders::priceListsStreamProvider();
    m_promotionQuery = PricingProviders::promotionsStreamProvider();
    m_targetQuery = PricingProviders::salesTargetsStreamProvider();
    m_invoiceQuery = InvoiceProviders::invoicesStreamProvider();
    // A change in one query rebuilds the panels together, as targets depend on invoices too. An
    // error alters no rows, so it just has the loading and error properties read again.
    for (LiveQueryBase* q : std::initializer_list<LiveQueryBase*>{m_listQuery, m_promotionQuery, m_targetQuery, m_invoiceQuery}) {
        connect(q, &LiveQueryBase::changed, this, &PricingSettingsController::rebuild);
        connect(q, &LiveQueryBase::errorChanged, this, &PricingSettingsController::streamsChanged);
    }
    // The texts are made in the interface's language and its digits.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        // The slabs need their own call, since rebuild does not refill them.
        rebuild();
        fillSlabs();
    });
    rebuild();
}

QString PricingSettingsController::displayName(const QString& name, const std::optional<QString>& nameBn)
{
    return pageName(name, nameBn);
}

QString PricingSettingsController::openListTitle() const
{
    return m_openList ? displayName(m_openList->name, m_openList->nameBn) : QString();
}

// In these getters a missing query is neither loading nor failed; for the slabs that is the normal
// state while no list is open.
bool PricingSettingsController::priceListsLoading() const { return m_listQuery && !m_listQuery->isReady(); }
QString PricingSettingsController::priceListsError() const { return m_listQuery ? m_listQuery->error() : QString(); }
bool PricingSettingsController::slabsLoading() const { return m_slabQuery && !m_slabQuery->isReady(); }
QString PricingSettingsController::slabsError() const { return m_slabQuery ? m_slabQuery->error() : QString(); }
bool PricingSettingsController::promotionsLoading() const { return m_promotionQuery && !m_promotionQuery->isReady(); }
QString PricingSettingsController::promotionsError() const { return m_promotionQuery ? m_promotionQuery->error() : QString(); }
bool PricingSettingsController::targetsLoading() const { return m_targetQuery && !m_targetQuery->isReady(); }
QString PricingSettingsController::targetsError() const { return m_targetQuery ? m_targetQuery->error() : QString(); }

QVariantMap PricingSettingsController::priceListRow(const PriceList& list)
{
    return {{u"localId"_s, list.id}, {u"title"_s, displayName(list.name, list.nameBn)},
        {u"notes"_s, list.notes.value_or(QString())}, {u"isDefault"_s, list.isDefault}};
}

QVariantMap PricingSettingsController::slabRow(const PriceListItem& slab)
{
    // The plus sign marks a lower bound: a minimum of 10 shows as "10+".
    return {{u"localId"_s, slab.id}, {u"productName"_s, slab.productName}, {u"minQtyText"_s, Fmt::qty(slab.minQty) + u'+'},
        {u"unitPriceText"_s, Fmt::money(slab.unitPrice)}};
}

QVariantMap PricingSettingsController::promotionRow(const Promotion& p)
{
    static const QHash<QString, QString> typeLabels{{u"percent"_s, u"auto.percent_discount"_s},
        {u"flat"_s, u"auto.flat_discount"_s}, {u"buy_x_get_y"_s, u"auto.buy_get_free"_s}};
    QStringList parts;
    // A type without a label is shown as stored, so a row with an unfamiliar type still has a
    // text.
    parts << (typeLabels.contains(p.type) ? t(typeLabels.value(p.type)) : p.type);
    if (p.type == u"percent"_s)
        parts << t(u"auto.percent_off"_s, {{u"value"_s, Fmt::qty(p.value)}});
    else if (p.type == u"flat"_s)
        parts << t(u"auto.amount_off"_s, {{u"value"_s, Fmt::money(p.value)}});
    else if (p.type == u"buy_x_get_y"_s)
        parts << t(u"auto.buy_qty_get_qty_free"_s, {{u"buyQty"_s, Fmt::qty(p.buyQty)}, {u"getQty"_s, Fmt::qty(p.getQty)}});
    else
        parts << p.type;
    // With both dates set they are joined by a dash; a single date stands alone, and with none the
    // part is left out.
    QStringList dates;
    if (p.startDate)
        dates << Fmt::date(*p.startDate);
    if (p.endDate)
        dates << Fmt::date(*p.endDate);
    if (!dates.isEmpty())
        parts << dates.join(u" \u2014 "_s);
    return {{u"localId"_s, p.id}, {u"title"_s, displayName(p.name, p.nameBn)}, {u"detail"_s, parts.join(u" \u00b7 "_s)},
        {u"minimumText"_s,
            p.minAmount > 0 ? t(u"auto.minimum_bill_amount"_s, {{u"amount"_s, Fmt::money(p.minAmount)}}) : QString()},
        {u"isActive"_s, p.isActive}};
}

QVariantMap PricingSettingsController::targetRow(const TargetProgress& progress)
{
    const SalesTarget& target = progress.target;
    // A target of 0 must not count as completed, though 0 achieved would reach it. With a target
    // of 1000, 400 achieved leaves 600; 1200 achieved completes it and leaves 0, not -200.
    const bool completed = progress.achieved >= target.targetAmount && target.targetAmount > 0;
    const double remaining = std::max(0.0, target.targetAmount - progress.achieved);
    return {{u"localId"_s, target.id},
        {u"title"_s, target.salespersonName.isEmpty() ? t(u"auto.whole_shop"_s) : target.salespersonName},
        {u"periodMonth"_s, Fmt::localiseDigits(target.periodMonth)}, {u"amountText"_s, Fmt::money(target.targetAmount)},
        {u"wholeShop"_s, progress.wholeShop}, {u"completed"_s, completed}, {u"fraction"_s, progress.fraction()},
        {u"achievedText"_s, t(u"auto.achieved_amount"_s, {{u"amount"_s, Fmt::money(progress.achieved)}})},
        {u"remainingText"_s, t(u"auto.remaining_amount"_s, {{u"amount"_s, Fmt::money(remaining)}})}};
}

void PricingSettingsController::rebuild()
{
    m_priceLists.setRows(shownRows(m_listQuery.data(), &priceListRow));
    // The open list follows its row: renamed by a pull, or gone.
    if (m_openList && m_listQuery && m_listQuery->isReady()) {
        // Looked up only once the query is ready: before its first answer the list would seem gone
        // and be closed. A renamed list keeps its id, so the copy is replaced and the slab watch
        // can stay.
        const PriceList* now = findRow(m_listQuery.data(), m_openList->id);
        if (!now)
            closeList();
        else if (!(*now == *m_openList)) {
            m_openList = *now;
            emit selectionChanged();
        }
    }
    m_promotions.setRows(shownRows(m_promotionQuery.data(), &promotionRow));
    rebuildTargets();
    emit streamsChanged();
}

void PricingSettingsController::rebuildTargets()
{
    QList<QVariantMap> rows;
    if (m_targetQuery && m_targetQuery->isReady()) {
        // The invoices count once they are there; until then the targets show unreached.
        static const std::vector<Invoice> none;
        // An invoice query with an error counts as empty too, so progress falls back to nothing
        // achieved.
        const auto& invoices = m_invoiceQuery && m_invoiceQuery->isReady() && m_invoiceQuery->error().isEmpty()
            ? m_invoiceQuery->value()
            : none;
        for (const TargetProgress& p : targetProgress(m_targetQuery->value(), invoices))
            rows << targetRow(p);
    }
    m_targets.setRows(rows);
}

// The pointer leads into the query's own vector and holds just until that value changes. Callers
// copy the row before they wait or keep it. Null means no query or no such id.
template <class Row>
const Row* PricingSettingsController::findRow(LiveQuery<std::vector<Row>>* query, qint64 id) const
{
    if (!query)
        return nullptr;
    for (const Row& r : query->value())
        if (r.id == id)
            return &r;
    return nullptr;
}

template <class Row>
QCoro::Task<bool> PricingSettingsController::writeRow(
    LiveQuery<std::vector<Row>>* query, qint64 id, std::function<QCoro::Task<void>(PricingRepository, Row)> write)
{
    // An id no longer in the rows ends here with false and no write. The row is copied into the
    // lambda, because the query may replace its vector while the write is suspended.
    const Row* row = findRow(query, id);
    if (!row)
        co_return false;
    co_return co_await guardedWrite([row = *row, write](PricingRepository repo) { return write(std::move(repo), row); });
}

void PricingSettingsController::selectSection(int section)
{
    if (section < 0 || section > 2)
        return;
    // Set before closeList, whose signal then already shows the new section. The signal below is
    // still needed, as closeList emits nothing when no list was open.
    m_section = section;
    closeList();
    emit selectionChanged();
}

void PricingSettingsController::openList(qint64 priceListId)
{
    const PriceList* row = findRow(m_listQuery.data(), priceListId);
    if (!row)
        return;
    // m_openList must be set before watchSlabs, which reads from it which list to watch. The row
    // is a copy, so it outlives a change of the query.
    m_openList = *row;
    m_section = 0;
    watchSlabs();
    emit selectionChanged();
}

void PricingSettingsController::closeList()
{
    if (!m_openList)
        return;
    // Cleared first, so that watchSlabs takes its closing branch and empties the slabs and
    // products.
    m_openList.reset();
    watchSlabs();
    emit selectionChanged();
}

void PricingSettingsController::watchSlabs()
{
    // Deleting the context object cuts the old list's connections first; a late answer for that
    // list can then no longer refill the panel.
    delete m_slabWatch;
    m_slabWatch = nullptr;
    m_slabQuery = nullptr;
    if (!m_openList) {
        m_slabs.setRows({});
        // The product query is this controller's own, not a shared one, so it is ended here with
        // the list.
        delete m_productQuery;
        m_products.setProducts(std::vector<Product>());
        emit streamsChanged();
        return;
    }
    // The connections end with this object when another list opens.
    m_slabWatch = new QObject(this);
    m_slabQuery = PricingProviders::priceListItemsProvider(m_openList->id);
    connect(m_slabQuery, &LiveQueryBase::changed, m_slabWatch, [this] { fillSlabs(); });
    connect(m_slabQuery, &LiveQueryBase::errorChanged, m_slabWatch, [this] { emit streamsChanged(); });
    // Fills at once: the shared query may already hold its rows and not signal again. If it is not
    // ready, this clears the previous list's slabs.
    fillSlabs();
    // Going straight from one list to another keeps the running product query, as the products do
    // not depend on the list.
    if (!m_productQuery) {
        m_productQuery = ProductRepository::forCurrentDatabase().watchProducts(this);
        connect(m_productQuery, &LiveQueryBase::changed, this, [this] { m_products.setProducts(m_productQuery->value()); });
    }
}

void PricingSettingsController::fillSlabs()
{
    m_slabs.setRows(shownRows(m_slabQuery.data(), &slabRow));
    emit streamsChanged();
}

void PricingSettingsController::retry(const QString& panel)
{
    LiveQueryBase* q = nullptr;
    if (panel == u"priceLists"_s)
        q = m_listQuery;
    else if (panel == u"slabs"_s)
        q = m_slabQuery;
    else if (panel == u"promotions"_s)
        q = m_promotionQuery;
    else if (panel == u"targets"_s)
        q = m_targetQuery;
    // An unknown panel name, or "slabs" with no list open, leaves this null and nothing is run.
    // The pricing queries are shared, so a retry also renews them for their other readers.
    if (q)
        q->refresh();
}

bool PricingSettingsController::canAddSlab()
{
    if (refuseWithout(QString::fromLatin1(editPermission)))
        return false;
    // Permission is tested first, so a user who may not edit is not told to add a product.
    if (m_products.total() == 0) {
        showInfo(t(u"auto.add_product_first"_s));
        return false;
    }
    return true;
}

QCoro::Task<bool> PricingSettingsController::makeDefaultAsync(qint64 priceListId)
{
    return writeRow<PriceList>(m_listQuery.data(), priceListId,
        [](PricingRepository repo, PriceList list) { return repo.setDefault(list); });
}

QCoro::Task<bool> PricingSettingsController::deleteListAsync(qint64 priceListId)
{
    // The lambda is a coroutine, so its own copies of the repository and the row last until the
    // deletion ends. If the deleted list was open, rebuild closes it once the query answers
    // without it.
    return writeRow<PriceList>(m_listQuery.data(), priceListId,
        [](PricingRepository repo, PriceList list) -> QCoro::Task<void> { co_await repo.deletePriceList(list); });
}

QCoro::Task<bool> PricingSettingsController::removeSlabAsync(qint64 slabId)
{
    // The id is enough here, so no row is looked up; the permission and busy checks still apply.
    co_return co_await guardedWrite([slabId](PricingRepository repo) -> QCoro::Task<void> { co_await repo.removeSlab(slabId); });
}

QCoro::Task<bool> PricingSettingsController::setPromotionActiveAsync(qint64 promotionId, bool active)
{
    // The row passed on is the one last loaded; the wanted state travels beside it as `active`.
    return writeRow<Promotion>(m_promotionQuery.data(), promotionId,
        [active](PricingRepository repo, Promotion p) { return repo.setPromotionActive(p, active); });
}

QCoro::Task<bool> PricingSettingsController::deletePromotionAsync(qint64 promotionId)
{
    return writeRow<Promotion>(m_promotionQuery.data(), promotionId,
        [](PricingRepository repo, Promotion p) -> QCoro::Task<void> { co_await repo.deletePromotion(p); });
}

QCoro::Task<bool> PricingSettingsController::deleteTargetAsync(qint64 targetId)
{
    return writeRow<SalesTarget>(m_targetQuery.data(), targetId,
        [](PricingRepository repo, SalesTarget target) -> QCoro::Task<void> { co_await repo.deleteTarget(target); });
}

} // namespace brovan
