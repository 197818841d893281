/*
 * Finds groups of area names that look like variants of one another among the live contacts, and
 * lets the user tidy each group. The groups are rebuilt whenever the contacts change, while the
 * user's decisions (chosen name, variants left out, groups set aside) are held separately under
 * the group's key and so survive a rebuild. A merge renames the other taken variants to the chosen
 * name; a promotion hands over all taken variants, the chosen one included, to be made an area.
 * Both check access first, fix their names before the write starts, and afterwards either set the
 * group aside or leave it for what remains.
 */
#include "features/contacts/providers/area_merge_controller.h"

#include "core/access/access_control_provider.h"
#include "core/utils/fmt.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

AreaMergeController::AreaMergeController(QObject* parent)
    : FormController(parent), m_repo(ContactRepository::forCurrentDatabase())
{
    m_contacts = new LiveContacts(m_repo, [this](const std::vector<Customer>& rows) { m_clusters = areaClusters(rows); }, this);
    connect(m_contacts, &LiveContacts::changed, this, &AreaMergeController::stateChanged);
}

void AreaMergeController::retry()
{
    m_contacts->retry();
}

QVariantList AreaMergeController::clusters() const
{
    QVariantList out;
    for (const AreaCluster& c : m_clusters) {
        if (m_dismissed.contains(c.key()))
            continue;
        QVariantList variants;
        for (const AreaVariant& v : c.variants)
            variants.append(QVariantMap{{u"name"_s, v.name}, {u"count"_s, v.count}, {u"taken"_s, takes(c.key(), v.name)}});
        out.append(QVariantMap{{u"key"_s, c.key()}, {u"total"_s, c.total}, {u"variants"_s, variants},
            {u"choice"_s, choiceOf(c.key())}});
    }
    return out;
}

// Points into m_clusters, which the next delivery of contacts replaces, so the result must not be
// kept across a co_await.
const AreaCluster* AreaMergeController::find(const QString& key) const
{
    for (const AreaCluster& c : m_clusters)
        if (c.key() == key)
            return &c;
    return nullptr;
}

QString AreaMergeController::choiceOf(const QString& key) const
{
    // Until the user picks a name, the group's key itself is the target.
    return m_choice.value(key, key);
}

void AreaMergeController::choose(const QString& key, const QString& name)
{
    m_choice.insert(key, name);
    emit stateChanged();
}

void AreaMergeController::take(const QString& key, const QString& name, bool taken)
{
    // What is stored is the variants left out, so a variant that turns up later starts as taken.
    if (taken)
        m_leftOut[key].remove(name);
    else
        m_leftOut[key].insert(name);
    emit stateChanged();
}

bool AreaMergeController::takes(const QString& key, const QString& name) const
{
    // The chosen name is taken even if it was left out before. Its mark stays, so it is left out
    // again once another name is chosen.
    return name == choiceOf(key) || !m_leftOut.value(key).contains(name);
}

void AreaMergeController::dismiss(const QString& key)
{
    m_dismissed.insert(key);
    emit stateChanged();
}

// A group whose every variant was taken is done with; one the user left variants out of
// stays, so that what is left can be tidied (or set aside) next.
void AreaMergeController::dismissIfAllTaken(const QString& key)
{
    const AreaCluster* c = find(key);
    // A group that no longer exists also counts as done: the contacts may have been delivered
    // again since the write, without the old names.
    if (!c || std::all_of(c->variants.begin(), c->variants.end(), [&](const AreaVariant& v) { return takes(key, v.name); })) {
        dismiss(key);
        return;
    }
    emit stateChanged();
}

// A merge leaves out the chosen name, whose contacts already carry it; a promotion includes it.
QStringList AreaMergeController::affectedNames(const QString& key, bool includeChoice) const
{
    QStringList names;
    if (const AreaCluster* c = find(key))
        for (const AreaVariant& v : c->variants)
            if ((includeChoice || v.name != choiceOf(key)) && takes(key, v.name))
                names << v.name;
    return names;
}

int AreaMergeController::countAffected(const QStringList& names) const
{
    int n = 0;
    // Compares the trimmed area exactly, without folding, because the variants differ in just such
    // details.
    for (const Customer& c : m_contacts->rows())
        if (names.contains(c.areaZone.value_or(QString()).trimmed()))
            ++n;
    return n;
}

int AreaMergeController::mergeCount(const QString& key) const
{
    // With A on 5 contacts, B on 3 and C on 2, A chosen and C left out, a merge affects 3 contacts
    // and a promotion 8.
    return countAffected(affectedNames(key, false));
}

int AreaMergeController::promoteCount(const QString& key) const
{
    return countAffected(affectedNames(key, true));
}

void AreaMergeController::merge(const QString& key)
{
    mergeAsync(key);
}

void AreaMergeController::promote(const QString& key)
{
    promoteAsync(key);
}

// True tells the caller to stop. A write already running is refused silently, a missing permission
// with a message.
bool AreaMergeController::refuseChange()
{
    if (busy())
        return true;
    if (!AccessControlProvider::current().canAny({u"accounting.contact.manage"_s})) {
        showError(t(u"auto.no_permission"_s));
        return true;
    }
    return false;
}

// The key is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<bool> AreaMergeController::mergeAsync(QString key)
{
    if (refuseChange())
        co_return false;
    // Names and target are read before the first suspension, so a choice changed during the write
    // can't alter what is written or reported.
    const QStringList others = affectedNames(key, false);
    const QString target = choiceOf(key);
    // With nothing to rename, the group is set aside and the merge counts as a success without a
    // write.
    if (countAffected(others) == 0) {
        dismiss(key);
        co_return true;
    }
    // Lives in the coroutine's frame, which stays alive while runWrite is awaited, so both lambdas
    // may refer to it.
    int n = 0;
    co_return co_await runWrite(
        [repo = m_repo, others, target, &n]() -> QCoro::Task<> { n = co_await repo.renameContactsArea(others, target); },
        {.failureKey = u"auto.area_merge_failed"_s, .wordFailure = contactFailureText, .done = [this, key, target, &n] {
             dismissIfAllTaken(key);
             showSuccess(t(u"auto.areas_merged"_s, {{u"count"_s, Fmt::count(n)}, {u"name"_s, target}}));
         }});
}

QCoro::Task<bool> AreaMergeController::promoteAsync(QString key)
{
    if (refuseChange())
        co_return false;
    // There is no early exit for a count of 0 as in a merge, so the repository is called even when
    // no contact would change.
    const QStringList names = affectedNames(key, true);
    const QString name = choiceOf(key);
    int n = 0;
    co_return co_await runWrite(
        [repo = m_repo, names, name, &n]() -> QCoro::Task<> { n = co_await repo.promoteArea(names, name); },
        {.failureKey = u"auto.area_promote_failed"_s, .wordFailure = contactFailureText, .done = [this, key, name, &n] {
             dismissIfAllTaken(key);
             showSuccess(t(u"auto.area_created_with_contacts"_s, {{u"name"_s, name}, {u"count"_s, Fmt::count(n)}}));
         }});
}

} // namespace brovan
