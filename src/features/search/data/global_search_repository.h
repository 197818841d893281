#pragma once

#include "core/navigation/menu_entry.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace brovan {

class AccessControl;
class AppDatabase;
class DbConnection;

// The order of the groups in every result.
enum class SearchKind { menu, customer, supplier, product, invoice, purchase, customerPayment, supplierPayment };
QString searchKindName(SearchKind kind);
std::optional<SearchKind> searchKindFromName(const QString& name);

struct SearchHit {
    SearchKind kind = SearchKind::menu;
    QString title;
    // Products: the Bengali name beside the title, the hit being named in the page's language.
    QString titleBn;
    std::optional<QString> subtitle;
    qint64 recordId = 0; // the contact (also for payments), product, invoice or purchase
    // Contact kinds and payments: the party's contacts row (id, remoteId, contactType,
    // name, phone), what its profile page is opened with.
    QVariantMap contact;
    std::optional<double> amount;
    // A document's or a payment's currency as stored (none for taka): its amount is in it.
    std::optional<QString> currency;
    std::optional<QDateTime> date;
    // Menu hits: the leaf and its parent (labels in both languages).
    std::optional<MenuEntry> entry;
    std::optional<MenuEntry> parent;
};

struct SearchGroup {
    SearchKind kind = SearchKind::menu;
    std::vector<SearchHit> hits;
    bool hasMore = false;
};

struct MenuLeaf {
    const MenuEntry* entry = nullptr;
    const MenuEntry* parent = nullptr;
};

// The leaves with a screen, depth first, each with its immediate parent.
std::vector<MenuLeaf> menuLeaves(const QList<MenuEntry>& roots);
// The kinds this user may search: menu always; a record kind when its menu leaf is
// visible (payments also need "accounting.payment.view").
QSet<SearchKind> allowedSearchKinds(const AccessControl& access, const QList<MenuEntry>& roots);
// "\" → "\\", then "%" → "\%", then "_" → "\_".
QString escapeLike(const QString& text);
// Bengali digits as ASCII digits; everything else unchanged.
QString asciiDigits(const QString& text);

// The global search over the menu (in memory) and the local records (SQL on the
// worker, the kinds one after another in one job). LIKE as SQLite has it: ASCII
// letters without case, Bengali exactly.
class GlobalSearchRepository {
public:
    explicit GlobalSearchRepository(AppDatabase& db) : m_db(db) { }

    // Groups with hits, in kind order, `limit` hits each.
    // The access and the menu are read before the first wait.
    QCoro::Task<std::vector<SearchGroup>> search(QString query, const AccessControl& access, QSet<SearchKind> allowed,
        QList<MenuEntry> roots, int limit = 5);
    QCoro::Task<SearchGroup> searchKind(SearchKind kind, QString query, const AccessControl& access, int limit,
        QList<MenuEntry> roots);

    // One database kind on the connection (limit + 1 rows asked).
    static SearchGroup searchRecords(DbConnection& c, SearchKind kind, const QString& query, int limit);
    static SearchGroup searchMenu(const QString& query, const AccessControl& access, const QList<MenuEntry>& roots, int limit);

private:
    AppDatabase& m_db;
};

} // namespace brovan
