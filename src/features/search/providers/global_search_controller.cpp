#include "features/search/providers/global_search_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/database_provider.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/navigation/menu_registry.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"
#include "features/search/data/global_search_repository.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

GlobalSearchController::Runner& searchRunner()
{
    static GlobalSearchController::Runner r = &GlobalSearchController::runSearch;
    return r;
}

QList<MenuEntry> searchMenuRoots()
{
    QList<MenuEntry> roots;
    for (const MenuEntry& e : buildMenu())
        if (e.id != u"quick_entry")
            roots << e;
    return roots;
}

const char* searchIconOf(SearchKind k)
{
    switch (k) {
    case SearchKind::customer: return "person_outline";
    case SearchKind::supplier: return "local_shipping";
    case SearchKind::product: return "inventory_2";
    case SearchKind::invoice: return "receipt_long";
    case SearchKind::purchase: return "shopping_cart";
    case SearchKind::customerPayment: return "call_received";
    case SearchKind::supplierPayment: return "call_made";
    case SearchKind::menu: break;
    }
    return "apps";
}

QVariantMap searchHitVariant(const SearchHit& h, const QString& lang)
{
    // The amount in the hit's own currency, as the document's list writes it: an invoice
    // of 50 euros is no sale of 50 taka.
    QVariantMap m{{u"kind"_s, searchKindName(h.kind)}, {u"amount"_s, h.amount ? QVariant(*h.amount) : QVariant()},
        {u"amountText"_s, h.amount ? Fx::money(*h.amount, h.currency) : QString()}};
    QStringList sub;
    if (h.kind == SearchKind::menu && h.entry) {
        m.insert(u"title"_s, h.entry->label(lang));
        if (h.parent)
            sub << h.parent->label(lang);
        m.insert(u"icon"_s, h.entry->icon.isEmpty() ? u"apps"_s : h.entry->icon);
        m.insert(u"menuId"_s, h.entry->id);
    } else {
        m.insert(u"title"_s, h.kind == SearchKind::product ? pageName(h.title, h.titleBn) : h.title);
        m.insert(u"icon"_s, QString::fromLatin1(searchIconOf(h.kind)));
        if (h.subtitle && !h.subtitle->isEmpty())
            sub << *h.subtitle;
        else if (h.kind == SearchKind::invoice)
            sub << Localization::instance().t(u"global_search.walk_in"_s);
    }
    if (h.date)
        sub << Fmt::date(*h.date);
    m.insert(u"subtitle"_s, sub.join(u" · "_s));
    // What opening the hit shows: a payment opens its party's profile.
    QString screen;
    QVariantMap props;
    switch (h.kind) {
    case SearchKind::customer:
    case SearchKind::customerPayment:
        screen = u"CustomerProfileScreen"_s;
        props = {{u"contact"_s, h.contact}};
        break;
    case SearchKind::supplier:
    case SearchKind::supplierPayment:
        screen = u"SupplierProfileScreen"_s;
        props = {{u"contact"_s, h.contact}};
        break;
    case SearchKind::product:
        screen = u"ProductProfileScreen"_s;
        props = {{u"productId"_s, h.recordId}};
        break;
    case SearchKind::invoice:
        screen = u"InvoiceReceiptScreen"_s;
        props = {{u"invoiceId"_s, h.recordId}};
        break;
    case SearchKind::purchase:
        screen = u"PurchaseReceiptScreen"_s;
        props = {{u"purchaseId"_s, h.recordId}};
        break;
    case SearchKind::menu:
        break;
    }
    m.insert(u"screen"_s, screen);
    m.insert(u"props"_s, props);
    return m;
}

QVariantMap searchGroupVariant(const SearchGroup& g, const QString& lang)
{
    QVariantList hits;
    for (const SearchHit& h : g.hits)
        hits << searchHitVariant(h, lang);
    return {{u"kind"_s, searchKindName(g.kind)}, {u"hasMore"_s, g.hasMore}, {u"hits"_s, hits}};
}

} // namespace

GlobalSearchController::GlobalSearchController(QObject* parent) : QObject(parent)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { run(m_pendingText); });
    // The hits are worded as they are read (a screen's label in the page's language, a
    // product's name, the dates' digits): after a switch of language the last query is
    // read again, so the results on screen follow the rest of the page.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        if (!m_asked.isEmpty())
            run(m_asked);
    });
    // Another company's file open (a switch, a reset): the last company's hits leave the
    // page at once (a run still out for them ends as nothing read), and the query on
    // screen is asked of the file open now.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        clearShown();
        if (!m_asked.isEmpty())
            run(m_asked);
    });
}

void GlobalSearchController::setRunnerForTests(Runner runner)
{
    searchRunner() = runner ? std::move(runner) : Runner(&GlobalSearchController::runSearch);
}

QCoro::Task<QVariantList> GlobalSearchController::runSearch(QString query, QString kind, int limit)
{
    const AccessControl access = AccessControlProvider::current();
    const QList<MenuEntry> roots = searchMenuRoots();
    const QString lang = Localization::instance().language() == u"en" ? u"en"_s : u"bn"_s;
    GlobalSearchRepository repo(databaseProvider());
    QVariantList out;
    if (kind.isEmpty()) {
        const auto groups = co_await repo.search(query, access, allowedSearchKinds(access, roots), roots, limit);
        for (const SearchGroup& g : groups)
            out << searchGroupVariant(g, lang);
    } else if (const auto k = searchKindFromName(kind); k && allowedSearchKinds(access, roots).contains(*k)) {
        // A kind the user may not search (its leaf or right gone since) gives nothing.
        const SearchGroup g = co_await repo.searchKind(*k, query, access, limit, roots);
        out << searchGroupVariant(g, lang);
    }
    co_return out;
}

void GlobalSearchController::textEdited(const QString& text)
{
    m_pendingText = text;
    m_debounce.start();
}

void GlobalSearchController::submit(const QString& text)
{
    m_debounce.stop();
    run(text);
}

void GlobalSearchController::clearShown()
{
    ++m_search.run; // a run still out is overtaken
    m_shown.clear();
    m_groups.clear();
    m_search.loading = false;
    m_search.error.clear();
    emit changed();
}

QCoro::Task<> GlobalSearchController::run(QString text)
{
    const QString q = text.trimmed();
    m_asked = q;
    if (q.isEmpty()) {
        // Nothing to look for: a run still out is overtaken and the screen is emptied.
        clearShown();
        co_return;
    }
    QVariantList groups;
    co_await runLoad(this, &m_search,
        {{}, [&groups, q]() -> QCoro::Task<> { groups = co_await searchRunner()(q, QString(), 5); },
            [](std::exception_ptr failure) {
                QString words;
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception& e) {
                    words = QString::fromUtf8(e.what());
                } catch (...) {
                }
                return Localization::instance().t(u"global_search.failed"_s, {{u"error"_s, words}});
            },
            [this, &groups, q](bool ok) {
                // After a failure the old groups stay; the progress stops and the failure is said.
                if (ok) {
                    m_shown = q;
                    m_groups = groups;
                }
            },
            [this] { emit changed(); }});
}

void GlobalSearchController::seeAll(const QString& kind) { runSeeAll(kind); }

QCoro::Task<> GlobalSearchController::runSeeAll(QString kind)
{
    QPointer guard{this};
    const int mine = m_search.run;
    QVariantList one;
    try {
        one = co_await searchRunner()(m_shown, kind, 50);
    } catch (...) {
        co_return; // a failed see-all changes nothing
    }
    if (!guard || mine != m_search.run || one.isEmpty())
        co_return;
    const QVariantMap group = one.first().toMap();
    for (qsizetype i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].toMap().value(u"kind"_s) == kind) {
            m_groups[i] = group;
            emit changed();
            break;
        }
}

} // namespace brovan
