#include "features/team/providers/team_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/access/session_profile_store.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/utils/fmt.h"
#include "features/team/providers/company_switch_controller.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace team_controllers_detail {
QString messageOf(std::exception_ptr e)
{
    return TeamException::from(e).message();
}

// What a read of the team's server data ended with: its rows, or its failure (no rows).
template <class T>
struct TeamRead {
    T rows;
    std::exception_ptr failure;
};

template <class T>
QCoro::Task<TeamRead<T>> teamRead(QCoro::Task<T> read)
{
    TeamRead<T> out;
    try {
        out.rows = co_await std::move(read);
    } catch (...) {
        out.failure = std::current_exception();
    }
    co_return out;
}

// Reads a side list anew (`read()`): `loading` while the answer is awaited, or with
// `keepShown` only until the first answer; the rows are kept on success and a failure
// is worded, keeping the rows before. `changed` is told before and after. A controller
// gone meanwhile is left alone; an answer for a session that has ended is not kept.
template <class Owner, class Read, class T>
QCoro::Task<> loadSideList(
    Owner* owner, void (Owner::*changed)(), TeamSideList<T>& list, Read read, bool keepShown)
{
    QPointer guard{owner};
    const SessionTicket session;
    list.loading = !(keepShown && list.loaded);
    emit (owner->*changed)();
    auto [rows, failure] = co_await teamRead(read());
    if (!guard)
        co_return;
    // Read for a session that has ended (a sign-out, another company): the rows are that
    // session's, and the list is read again for the one there is now.
    if (!session) {
        co_await loadSideList(owner, changed, list, std::move(read), keepShown);
        co_return;
    }
    list.loading = false;
    if (failure) {
        list.error.setFailure(failure, messageOf);
    } else {
        list.error.clear();
        list.rows = std::move(rows);
        list.loaded = true;
    }
    emit (owner->*changed)();
}

// A list's records as the screen shows them, and the one record of an id (empty when
// none has it), both made by the same `show`.
template <class Record, class Show>
QVariantList shownRows(const QList<Record>& records, Show show)
{
    QVariantList out;
    out.reserve(records.size());
    for (const Record& r : records)
        out << show(r);
    return out;
}

template <class Record, class Show>
QVariantMap shownRow(const QList<Record>& records, const QString& id, Show show)
{
    for (const Record& r : records)
        if (r.id == id)
            return show(r);
    return {};
}

QVariantMap userRow(const TeamUser& u)
{
    return {{u"id"_s, u.id}, {u"email"_s, u.email}, {u"fullName"_s, u.fullName},
        {u"title"_s, u.fullNameBn.value_or(u.fullName)},
        {u"initial"_s, CompanySwitchController::initialOf(u.fullName)}, {u"roleId"_s, u.roleId.value_or(QString())},
        {u"displayRole"_s, u.displayRole()}, {u"isActive"_s, u.isActive},
        {u"isSelf"_s, TeamUsersController::isSignedInUser(u.id)}};
}

QVariantMap branchRow(const TeamBranch& b)
{
    QStringList sub;
    if (b.address)
        sub << *b.address;
    if (b.phone)
        sub << *b.phone;
    return {{u"id"_s, b.id}, {u"code"_s, b.code}, {u"name"_s, b.name}, {u"nameBn"_s, b.nameBn.value_or(QString())},
        {u"address"_s, b.address.value_or(QString())}, {u"phone"_s, b.phone.value_or(QString())},
        {u"title"_s, pageName(b.name, b.nameBn)}, {u"subtitle"_s, sub.join(u" · "_s)}, {u"isDefault"_s, b.isDefault}};
}
} // namespace team_controllers_detail

using namespace team_controllers_detail;

// --- shared ---

TeamListController::TeamListController(QObject* parent) : FormController(parent), m_repository(TeamRepository::instance())
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &TeamListController::accessChanged);
    // The records are named (and the role cards' counts written) in the page's language
    // on each read: a switch while a screen is open has them read again.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        emit listChanged();
        emit rolesChanged();
    });
    // Another company's file: the records held are the last company's, so they go at
    // once and the screen reads the next one's.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        m_everLoaded = false;
        m_loadError.clear();
        m_roles = {};
        readAgain();
        emit listChanged();
        emit rolesChanged();
    });
}

bool TeamListController::canManageUsers()
{
    return AccessControlProvider::instance().can(u"users.user.manage"_s);
}

bool TeamListController::canManageRoles()
{
    return AccessControlProvider::instance().can(u"users.role.manage"_s);
}

bool TeamListController::canManageSettings()
{
    return AccessControlProvider::instance().can(u"settings.manage"_s);
}

void TeamListController::setLoading(bool on, LoadError error)
{
    m_loading = on;
    if (!on)
        m_loadError = std::move(error);
    emit listChanged();
}

QVariantList TeamListController::roles() const
{
    QVariantList out;
    for (const TeamRole& r : m_roles.rows) {
        out << QVariantMap{{u"id"_s, r.id}, {u"name"_s, r.name}, {u"nameBn"_s, r.nameBn.value_or(QString())},
            {u"title"_s, pageName(r.name, r.nameBn)}, {u"isSystem"_s, r.isSystem}, {u"permissions"_s, r.permissions},
            {u"userCount"_s, r.userCount},
            {u"subtitle"_s, t(u"auto.role_card_subtitle"_s, {{u"name"_s, r.name}, {u"permCount"_s, Fmt::count(r.permissions.size())},
                                                      {u"userCount"_s, Fmt::count(r.userCount)}})}};
    }
    return out;
}

void TeamListController::reloadRoles()
{
    loadRoles();
}

QCoro::Task<> TeamListController::loadRoles()
{
    // The roles show loading on every reload.
    return loadSideList(
        this, &TeamListController::rolesChanged, m_roles, [this] { return m_repository.listRoles(); }, false);
}

template <class Read, class Rows>
QCoro::Task<> TeamListController::loadList(Read read, Rows& into, QString (*word)(std::exception_ptr))
{
    QPointer guard{this};
    const SessionTicket session;
    // A reload keeps what is on screen until the answer comes.
    m_loading = !m_everLoaded;
    emit listChanged();
    auto [rows, failure] = co_await teamRead(read());
    if (!guard)
        co_return;
    // As for the side lists: another session's rows are never shown.
    if (!session) {
        co_await loadList(std::move(read), into, word);
        co_return;
    }
    if (!failure) {
        into = std::move(rows);
        m_everLoaded = true;
    }
    // Kept as what happened: the line follows a switch of language while it shows.
    LoadError error;
    if (failure)
        error.setFailure(failure, word);
    setLoading(false, std::move(error));
}

// --- users ---

TeamUsersController::TeamUsersController(QObject* parent) : TeamListController(parent)
{
    // Which row is the signed-in user's own follows the grant: one that comes while the
    // page is open (or names another user) has the rows read again.
    connect(this, &TeamListController::accessChanged, this, &TeamListController::listChanged);
    reload();
    reloadRoles();
}

void TeamUsersController::readAgain()
{
    m_users.clear();
    reload();
    reloadRoles();
}

QVariantList TeamUsersController::users() const { return shownRows(m_users, userRow); }

QVariantMap TeamUsersController::user(const QString& id) const { return shownRow(m_users, id, userRow); }

bool TeamUsersController::isSignedInUser(const QString& userId)
{
    const auto me = SessionProfileStore::current().userId;
    return me && !me->isEmpty() && *me == userId;
}

void TeamUsersController::reload()
{
    load();
}

QCoro::Task<> TeamUsersController::load()
{
    return loadList([this] { return m_repository.listUsers(); }, m_users, messageOf);
}

void TeamUsersController::create(const QString& email, const QString& fullName, const QString& password, const QString& roleId)
{
    createAsync(email, fullName, password, roleId);
}

QCoro::Task<> TeamUsersController::createAsync(QString email, QString fullName, QString password, QString roleId)
{
    if (busy() || refuseWithout(u"users.user.manage"_s))
        co_return;
    const QString mail = email.trimmed();
    const QString name = fullName.trimmed();
    // The password goes as typed: spaces are characters of it.
    if (mail.isEmpty() || name.isEmpty() || password.size() < 6) {
        showError(t(u"auto.enter_email_name_password_min_6"_s));
        co_return;
    }
    co_await runWrite(
        [this, mail, name, password, roleId]() -> QCoro::Task<> {
            co_await m_repository.createUser(mail, name, password, roleId.isEmpty() ? std::nullopt : std::optional(roleId));
        },
        {.wordFailure = messageOf, .done = [this] {
             load();
             emit created();
             showSuccess(t(u"auto.user_added_success"_s));
         }});
}

void TeamUsersController::save(const QString& userId, bool isActive, const QString& roleId)
{
    saveAsync(userId, isActive, roleId);
}

QCoro::Task<> TeamUsersController::saveAsync(QString userId, bool isActive, QString roleId)
{
    if (busy() || refuseWithout(u"users.user.manage"_s))
        co_return;
    if (isSignedInUser(userId)) {
        // Nobody raises his own rights or switches himself off: another manager does.
        // The server decides as well; this stops the request before it is sent.
        const auto mine = std::find_if(m_users.cbegin(), m_users.cend(), [&](const TeamUser& u) { return u.id == userId; });
        if (mine == m_users.cend() || mine->isActive != isActive || mine->roleId.value_or(QString()) != roleId) {
            showError(t(u"auto.cannot_change_own_role"_s));
            co_return;
        }
    }
    co_await runWrite(
        [this, userId, isActive, roleId]() -> QCoro::Task<> {
            co_await m_repository.updateUser(userId, isActive, roleId.isEmpty() ? std::nullopt : std::optional(roleId));
        },
        {.wordFailure = messageOf, .done = [this] {
             load();
             showSuccess(t(u"auto.update_success"_s));
         }});
}

void TeamUsersController::resetPassword(const QString& userId, const QString& password)
{
    resetAsync(userId, password);
}

QCoro::Task<> TeamUsersController::resetAsync(QString userId, QString password)
{
    if (refuseWithout(u"users.user.manage"_s) || !passwordAccepted(password))
        co_return;
    QPointer guard{this};
    const SessionTicket session;
    std::exception_ptr failure;
    try {
        co_await m_repository.resetPassword(userId, password);
    } catch (...) {
        failure = std::current_exception();
    }
    password.clear();
    // Nobody of the session that followed is told of the last one's reset.
    if (!guard || !session)
        co_return;
    if (failure)
        showError(messageOf(failure));
    else
        showSuccess(t(u"auto.password_changed_success"_s));
}

// --- roles ---

TeamRolesController::TeamRolesController(QObject* parent) : TeamListController(parent)
{
    connect(this, &TeamListController::rolesChanged, this, &TeamListController::listChanged);
    // The permission groups are named in the page's language, as the role cards are.
    connect(&Localization::instance(), &Localization::languageChanged, this, &TeamRolesController::catalogueChanged);
    reloadRoles();
    reloadCatalogue();
}

void TeamRolesController::readAgain()
{
    m_catalogue = {};
    reloadRoles();
    reloadCatalogue();
}

QVariantList TeamRolesController::catalogue() const
{
    QVariantList out;
    for (const CatalogModule& m : m_catalogue.rows) {
        QVariantList perms;
        for (const CatalogPermission& p : m.permissions)
            perms << QVariantMap{{u"key"_s, p.key}, {u"label"_s, pageName(p.label, p.labelBn)}};
        out << QVariantMap{{u"key"_s, m.key}, {u"label"_s, pageName(m.label, m.labelBn)}, {u"permissions"_s, perms}};
    }
    return out;
}

QVariantMap TeamRolesController::role(const QString& id) const
{
    for (const QVariant& r : roles())
        if (r.toMap().value(u"id"_s).toString() == id)
            return r.toMap();
    return {};
}

void TeamRolesController::reloadCatalogue()
{
    loadCatalogue();
}

QCoro::Task<> TeamRolesController::loadCatalogue()
{
    return loadSideList(this, &TeamRolesController::catalogueChanged, m_catalogue,
        [this] { return m_repository.permissionCatalog(); }, true);
}

QStringList TeamRolesController::toggled(const QStringList& selected, const QString& key, bool on)
{
    QStringList out = selected;
    out.removeAll(key);
    if (on)
        out << key;
    return out;
}

int TeamRolesController::countIn(const QVariantList& permissions, const QStringList& selected)
{
    int n = 0;
    for (const QVariant& p : permissions)
        n += selected.contains(p.toMap().value(u"key"_s).toString()) ? 1 : 0;
    return n;
}

void TeamRolesController::save(const QString& roleId, const QString& name, const QString& nameBn, const QStringList& permissions)
{
    saveAsync(roleId, name, nameBn, permissions);
}

QCoro::Task<> TeamRolesController::saveAsync(QString roleId, QString name, QString nameBn, QStringList permissions)
{
    if (busy() || refuseWithout(u"users.role.manage"_s))
        co_return;
    const QString english = name.trimmed();
    if (english.isEmpty()) {
        showError(t(u"auto.enter_role_name_english"_s));
        co_return;
    }
    co_await runWrite(
        [this, roleId, english, nameBn, permissions]() -> QCoro::Task<> {
            if (roleId.isEmpty())
                co_await m_repository.createRole(english, nameBn.trimmed(), permissions);
            else
                co_await m_repository.updateRole(roleId, english, nameBn.trimmed(), permissions);
        },
        {.wordFailure = messageOf,
            // The signed-in user's own permissions follow a change of their role, also
            // when the page closed before the answer came; not once the session that
            // saved it has ended (the refresh reads the session it starts under).
            .afterSuccess = [session = ScopeTicket()] {
                if (session.holds())
                    SessionProfileStore::refresh();
            },
            .done = [this, roleId] {
                reloadRoles();
                emit roleSaved(roleId.isEmpty());
            }});
}

QVariantMap TeamRolesController::deleteQuestion(const QString& roleId) const
{
    const QVariantMap r = role(roleId);
    const int users = r.value(u"userCount"_s).toInt();
    return {{u"title"_s, t(u"auto.delete_role_confirm_title"_s, {{u"name"_s, r.value(u"title"_s).toString()}})},
        {u"text"_s, users < 1 ? t(u"auto.delete_role_permanent_warning"_s)
                              : t(u"auto.delete_role_has_users_warning"_s, {{u"count"_s, Fmt::count(users)}})}};
}

void TeamRolesController::remove(const QString& roleId)
{
    removeAsync(roleId);
}

QCoro::Task<> TeamRolesController::removeAsync(QString roleId)
{
    if (busy() || refuseWithout(u"users.role.manage"_s))
        co_return;
    co_await runWrite([this, roleId]() -> QCoro::Task<> { co_await m_repository.deleteRole(roleId); },
        {.wordFailure = messageOf, .done = [this, roleId] {
             reloadRoles();
             emit roleDeleted(roleId);
         }});
}

// --- branches ---

BranchesController::BranchesController(QObject* parent) : TeamListController(parent)
{
    reload();
}

void BranchesController::readAgain()
{
    m_branches.clear();
    reload();
}

QVariantList BranchesController::branches() const { return shownRows(m_branches, branchRow); }

QVariantMap BranchesController::branch(const QString& id) const { return shownRow(m_branches, id, branchRow); }

void BranchesController::reload()
{
    load();
}

QCoro::Task<> BranchesController::load()
{
    return loadList([this] { return m_repository.listBranches(); }, m_branches, [](std::exception_ptr failure) {
        const TeamException e = TeamException::from(failure);
        return e.fromClient() ? t(u"auto.internet_required_branch_data"_s) : e.message();
    });
}

void BranchesController::save(const QString& branchId, const QString& code, const QString& name, const QString& nameBn,
    const QString& address, const QString& phone)
{
    saveAsync(branchId, BranchForm{code, name, nameBn, address, phone});
}

QCoro::Task<> BranchesController::saveAsync(QString branchId, BranchForm form)
{
    if (busy() || refuseWithout(u"settings.manage"_s))
        co_return;
    if (form.code.trimmed().isEmpty() || form.name.trimmed().isEmpty()) {
        showError(t(u"auto.enter_code_and_name"_s));
        co_return;
    }
    std::optional<TeamBranch> loaded;
    for (const TeamBranch& b : m_branches)
        if (b.id == branchId)
            loaded = b;
    if (!branchId.isEmpty() && !loaded)
        co_return;
    co_await runWrite(
        [this, loaded, form]() -> QCoro::Task<> {
            if (loaded)
                co_await m_repository.updateBranch(*loaded, form);
            else
                co_await m_repository.createBranch(form);
        },
        {.wordFailure =
                [](std::exception_ptr f) {
                    const TeamException e = TeamException::from(f);
                    return e.fromClient() ? e.message() : t(u"auto.save_failed"_s, {{u"error"_s, e.message()}});
                },
            .done = [this, isNew = !loaded.has_value()] {
                load();
                emit branchSaved(isNew);
                showSuccess(t(u"auto.update_success"_s));
            }});
}

void BranchesController::setDefault(const QString& branchId)
{
    setDefaultAsync(branchId);
}

QCoro::Task<> BranchesController::setDefaultAsync(QString branchId)
{
    if (m_settingDefault || refuseWithout(u"settings.manage"_s))
        co_return;
    QPointer guard{this};
    const SessionTicket session;
    m_settingDefault = true;
    emit settingDefaultChanged();
    std::exception_ptr failure;
    try {
        co_await m_repository.setDefaultBranch(branchId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    m_settingDefault = false;
    emit settingDefaultChanged();
    // Answered after its session ended: the next session hears nothing of it.
    if (!session)
        co_return;
    if (failure) {
        showError(t(u"auto.failed_to_set_main_branch"_s, {{u"error"_s, messageOf(failure)}}));
        co_return;
    }
    load();
}

} // namespace brovan
