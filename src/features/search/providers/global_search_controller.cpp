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

// How each kind of hit looks and what opening it shows: its icon, its screen and the one
// property that screen opens on, the hit's party or its record id (a payment opens its
// party's profile). A menu hit has its entry's icon and opens no screen.
struct SearchHitLook {
    SearchKind kind;
    QStringView icon;
    QStringView screen;
    QStringView prop;
    bool byContact;
};

const SearchHitLook searchHitLooks[] = {
    {SearchKind::customer, u"person_outline", u"CustomerProfileScreen", u"contact", true},
    {SearchKind::supplier, u"local_shipping", u"SupplierProfileScreen", u"contact", true},
    {SearchKind::product, u"inventory_2", u"ProductProfileScreen", u"productId", false},
    {SearchKind::invoice, u"receipt_long", u"InvoiceReceiptScreen", u"invoiceId", false},
    {SearchKind::purchase, u"shopping_cart", u"PurchaseReceiptScreen", u"purchaseId", false},
    {SearchKind::customerPayment, u"call_received", u"CustomerProfileScreen", u"contact", true},
    {SearchKind::supplierPayment, u"call_made", u"SupplierProfileScreen", u"contact", true},
};

const SearchHitLook* searchHitLookOf(SearchKind k)
{
    for (const SearchHitLook& look : searchHitLooks)
        if (look.kind == k)
            return &look;
    return nullptr;
}

QVariantMap searchHitVariant(const SearchHit& h, const QString& lang)
{
    // The amount in the hit's own currency, as the document's list writes it: an invoice
    // of 50 euros is no sale of 50 taka.
    QVariantMap m{{u"kind"_s, searchKindName(h.kind)}, {u"amount"_s, h.amount ? QVariant(*h.amount) : QVariant()},
        {u"amountText"_s, h.amount ? Fx::money(*h.amount, h.currency) : QString()}};
    const SearchHitLook* look = searchHitLookOf(h.kind);
    QStringList sub;
    if (h.kind == SearchKind::menu && h.entry) {
        m.insert(u"title"_s, h.entry->label(lang));
        if (h.parent)
            sub << h.parent->label(lang);
        m.insert(u"icon"_s, h.entry->icon.isEmpty() ? u"apps"_s : h.entry->icon);
        m.insert(u"menuId"_s, h.entry->id);
    } else {
        m.insert(u"title"_s, h.kind == SearchKind::product ? pageName(h.title, h.titleBn) : h.title);
        m.insert(u"icon"_s, look ? look->icon.toString() : u"apps"_s);
        if (h.subtitle && !h.subtitle->isEmpty())
            sub << *h.subtitle;
        else if (h.kind == SearchKind::invoice)
            sub << Localization::instance().t(u"global_search.walk_in"_s);
    }
    if (h.date)
        sub << Fmt::date(*h.date);
    m.insert(u"subtitle"_s, sub.join(u" · "_s));
    QString screen;
    QVariantMap props;
    if (look) {
        screen = look->screen.toString();
        props = {{look->prop.toString(), look->byContact ? QVariant(h.contact) : QVariant(h.recordId)}};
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
