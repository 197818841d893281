/*
 * Turns the team, role and branch calls of the HTTP client into typed values, and the failures of
 * those calls into TeamException. A list call sends one GET, unwraps the answer, lets a static
 * reader check its shape and has fromJson build each row. A write sends its request and drops the
 * answer through ignoreAnswer. Both run inside guarded, so a refused request and an answer of the
 * wrong shape reach the caller as the same type. Nothing is kept between calls but the reference
 * to the client, so a caller has to list again to see its change.
 */
#include "features/team/data/team_repository.h"

#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/json_members.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"

#include <QJsonArray>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace team_repository_detail {
// The text form of a member whatever its kind; missing or null give none (or no text).
std::optional<QString> optionalText(const QJsonObject& o, const QString& key)
{
    return JsonRead::looseTextOrNone(o.value(key));
}
QString textOf(const QJsonObject& o, const QString& key)
{
    return JsonRead::looseText(o.value(key));
}

// Awaits the call and turns every failure into TeamException::from.
template <class T>
QCoro::Task<T> guarded(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    try {
        // Awaiting inside the try catches both a failed request and a reader's runtime_error,
        // since each is rethrown on resumption. With T void the same line awaits and returns
        // nothing.
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    throw TeamException::from(failure);
}

// Gives a write the type Task<>, so guarded can wrap it like a read. A failure of the call still
// passes through the await.
QCoro::Task<> ignoreAnswer(QCoro::Task<ApiResponse> call)
{
    co_await std::move(call);
}

// A list answer: the array itself, or the array inside {"data": […]} (after unwrap);
// null is an empty list, anything else a failure.
QJsonArray listOf(const QJsonValue& payload, const char* what)
{
    const QJsonValue v = JsonRead::dataList(payload);
    // Tested before isArray, since null and a missing value are no arrays and would otherwise
    // throw.
    if (v.isNull() || v.isUndefined())
        return {};
    if (!v.isArray())
        throw std::runtime_error(std::string(what) + ": the answer is not a list");
    return v.toArray();
}

// Each object of a list read as T; anything else in the list is passed over.
template <class T>
QList<T> objectsOf(const QJsonArray& list)
{
    QList<T> out;
    for (const QJsonValue& v : list)
        if (v.isObject())
            out << T::fromJson(v.toObject());
    return out;
}
} // namespace team_repository_detail

using namespace team_repository_detail;

namespace team_repository_detail {
// The words of a failure that is no TeamException and no other error of the program's
// own: an ApiError by the rules of TeamException::from, anything unknown by "—".
QString clientFailureText(std::exception_ptr failure)
{
    auto& l10n = Localization::instance();
    try {
        // An exception_ptr cannot be inspected directly, so the failure is rethrown to let the
        // handlers pick by type. The server's words come first: a 403 whose body has a message
        // shows that message, a 403 without one the permission text.
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        if (const std::optional<QString> message = JsonRead::bodyMessage(error.body(), &JsonRead::textForm, u", "_s))
            return *message;
        const auto status = error.status();
        if (status && *status == 403)
            return l10n.t(u"auto.no_permission_for_action"_s);
        if (error.kind() == ApiError::Kind::ConnectionError || error.kind() == ApiError::Kind::ConnectionTimeout)
            return l10n.t(u"auto.no_internet_user_role_management"_s);
        return l10n.t(u"auto.request_failed_status"_s, {{u"status"_s, failureStatus(status)}});
    } catch (...) {
    }
    return l10n.t(u"auto.request_failed_status"_s, {{u"status"_s, u"—"_s}});
}
} // namespace team_repository_detail

// Sorts a failure by type. A TeamException comes back as it is, so a second wrapping changes
// nothing; another std::exception becomes fixed text; an ApiError or an unknown type is kept as
// the cause. The ApiError handler has to stand before the std::exception one: handlers are tried
// in order, and the wider one would take an ApiError derived from it.
TeamException TeamException::from(std::exception_ptr failure)
{
    bool fromClient = false;
    try {
        std::rethrow_exception(failure);
    } catch (const TeamException& e) {
        return e;
    } catch (const ApiError&) {
        fromClient = true;
    } catch (const std::exception& error) {
        return TeamException(QString::fromUtf8(error.what()));
    } catch (...) {
    }
    // Kept as what happened and worded when read.
    TeamException made(clientFailureText(failure), fromClient);
    // Moved only after clientFailureText has read it above. From here message() follows the
    // language, while what() keeps the words of this moment, since m_utf8 is filled once in the
    // constructor.
    made.m_cause = std::move(failure);
    return made;
}

QString TeamException::message() const
{
    return m_cause ? clientFailureText(m_cause) : m_message;
}

TeamUser TeamUser::fromJson(const QJsonObject& json)
{
    TeamUser u;
    readJsonMembers<LooseTextReads>(json, u,
        {{u"id", &TeamUser::id}, {u"email", &TeamUser::email}, {u"fullName", &TeamUser::fullName},
            {u"fullNameBn", &TeamUser::fullNameBn}, {u"roleId", &TeamUser::roleId}, {u"roleName", &TeamUser::roleName},
            {u"roleNameBn", &TeamUser::roleNameBn}, {u"role", &TeamUser::role}});
    // Only a literal false makes the account inactive: a missing member, null, 0 or the text
    // "false" leaves it active.
    u.isActive = json.value(u"isActive"_s) != QJsonValue(false);
    return u;
}

QString TeamUser::displayRole() const
{
    // One of the two names is enough for pageName to decide, with empty text standing in for a
    // missing roleName. The code in role is looked at only when both are absent.
    if (roleName || roleNameBn)
        return pageName(roleName.value_or(QString()), roleNameBn);
    if (role == u"tenant_admin"_s)
        return Localization::instance().t(u"auto.owner_role"_s);
    return role;
}

TeamRole TeamRole::fromJson(const QJsonObject& json)
{
    TeamRole r;
    readJsonMembers<LooseTextReads>(
        json, r, {{u"id", &TeamRole::id}, {u"name", &TeamRole::name}, {u"nameBn", &TeamRole::nameBn}});
    // The opposite default to isActive: only a literal true counts, so a missing member gives
    // false.
    r.isSystem = json.value(u"isSystem"_s) == QJsonValue(true);
    // toArray gives an empty array for anything that is no array, so a role without permissions is
    // still read.
    for (const QJsonValue& p : json.value(u"permissions"_s).toArray())
        r.permissions << JsonRead::textForm(p);
    // A whole number in text form: "3" and 3 give 3; "3.0", "abc" and nothing give 0.
    bool ok = false;
    const int count = textOf(json, u"userCount"_s).toInt(&ok);
    r.userCount = ok ? count : 0;
    return r;
}

TeamBranch TeamBranch::fromJson(const QJsonObject& json)
{
    TeamBranch b;
    readJsonMembers<LooseTextReads>(json, b,
        {{u"id", &TeamBranch::id}, {u"code", &TeamBranch::code}, {u"name", &TeamBranch::name},
            {u"nameBn", &TeamBranch::nameBn}, {u"address", &TeamBranch::address}, {u"phone", &TeamBranch::phone}});
    // Only a literal true marks the default branch; a missing member, null or 1 gives false.
    b.isDefault = json.value(u"isDefault"_s) == QJsonValue(true);
    return b;
}

TeamRepository& TeamRepository::instance()
{
    static TeamRepository repository(ApiClient::instance());
    return repository;
}

QList<TeamUser> TeamRepository::readUsers(const QJsonValue& payload)
{
    return objectsOf<TeamUser>(listOf(payload, "users"));
}

// Takes the bare array alone: unlike users and branches there is no dataList step, so an object
// still wrapping the array is a failure here.
QList<TeamRole> TeamRepository::readRoles(const QJsonValue& payload)
{
    if (payload.isNull() || payload.isUndefined())
        return {};
    if (!payload.isArray())
        throw std::runtime_error("roles: the answer is not a list");
    return objectsOf<TeamRole>(payload.toArray());
}

// Reads an object whose member names are the module keys. A payload that is no object gives an
// empty list instead of a failure, and modules or permissions that are no objects are passed over.
QList<CatalogModule> TeamRepository::readCatalog(const QJsonValue& payload)
{
    QList<CatalogModule> out;
    if (!payload.isObject())
        return out;
    const QJsonObject all = payload.toObject();
    // Qt's JSON object keeps its members sorted by name: modules come in that order.
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonObject m = it.value().toObject();
        CatalogModule module;
        module.key = it.key();
        // Missing labels fall back step by step: "sales": {"label": "Sales"} gives labelBn "Sales"
        // too, and "sales": {} gives "sales" for both.
        module.label = optionalText(m, u"label"_s).value_or(it.key());
        module.labelBn = optionalText(m, u"labelBn"_s).value_or(module.label);
        for (const QJsonValue& p : m.value(u"permissions"_s).toArray()) {
            if (!p.isObject())
                continue;
            const QJsonObject po = p.toObject();
            CatalogPermission perm;
            perm.key = textOf(po, u"key"_s);
            perm.label = textOf(po, u"label"_s);
            perm.labelBn = optionalText(po, u"labelBn"_s).value_or(perm.label);
            module.permissions << perm;
        }
        out << module;
    }
    return out;
}

QList<TeamBranch> TeamRepository::readBranches(const QJsonValue& payload)
{
    return objectsOf<TeamBranch>(listOf(payload, "branches"));
}

QJsonObject TeamRepository::createUserBody(
    const QString& email, const QString& fullName, const QString& password, const std::optional<QString>& roleId)
{
    QJsonObject body{{u"email"_s, email}, {u"fullName"_s, fullName}};
    // An absent and an empty role id are treated alike: the member is left out.
    if (roleId && !roleId->isEmpty())
        body.insert(u"roleId"_s, *roleId);
    body.insert(u"password"_s, password);
    return body;
}

QJsonObject TeamRepository::roleBody(const QString& name, const QString& nameBn, const QStringList& permissions)
{
    QJsonObject body{{u"name"_s, name}};
    if (!nameBn.isEmpty())
        body.insert(u"nameBn"_s, nameBn);
    // Sent even when empty, as [], so an update carries the full set of keys and not a difference.
    body.insert(u"permissions"_s, QJsonArray::fromStringList(permissions));
    return body;
}

QJsonObject TeamRepository::newBranchBody(const BranchForm& form)
{
    QJsonObject body{{u"code"_s, form.code.trimmed()}, {u"name"_s, form.name.trimmed()}};
    // Spaces alone count as empty, so such a field is left out; " 12 " goes as "12".
    for (const auto& [key, value] : {std::pair{u"nameBn"_s, form.nameBn}, std::pair{u"address"_s, form.address},
             std::pair{u"phone"_s, form.phone}})
        if (!value.trimmed().isEmpty())
            body.insert(key, value.trimmed());
    return body;
}

QJsonObject TeamRepository::branchChanges(const TeamBranch& loaded, const BranchForm& form)
{
    QJsonObject body;
    // Adds a member only when the trimmed new text differs from the loaded one. Loaded phone "123"
    // with form "" adds "phone": ""; no loaded phone with form "" adds nothing, because a missing
    // value is compared as empty text.
    auto keep = [&body](const QString& key, const QString& before, const QString& now) {
        if (now.trimmed() != before)
            body.insert(key, now.trimmed());
    };
    keep(u"code"_s, loaded.code, form.code);
    keep(u"name"_s, loaded.name, form.name);
    keep(u"nameBn"_s, loaded.nameBn.value_or(QString()), form.nameBn);
    keep(u"address"_s, loaded.address.value_or(QString()), form.address);
    keep(u"phone"_s, loaded.phone.value_or(QString()), form.phone);
    return body;
}

QCoro::Task<QList<TeamUser>> TeamRepository::listUsers()
{
    ApiClient* api = &m_api;
    // The client comes in as a parameter, not a capture: the lambda object is gone once listUsers
    // returns, while parameters are copied into the coroutine's frame and last through the wait.
    // The other list calls do the same.
    auto read = [](ApiClient* api) -> QCoro::Task<QList<TeamUser>> {
        const ApiResponse r = co_await api->getData(u"/settings/users"_s);
        co_return readUsers(ApiClient::unwrap(r));
    };
    return guarded(read(api));
}

QCoro::Task<> TeamRepository::createUser(QString email, QString fullName, QString password, std::optional<QString> roleId)
{
    return guarded(ignoreAnswer(m_api.postData(u"/settings/users"_s, createUserBody(email, fullName, password, roleId))));
}

QCoro::Task<> TeamRepository::updateUser(QString userId, bool isActive, std::optional<QString> roleId)
{
    QJsonObject body;
    // Without a role id the role stays out of the body; unlike in createUserBody, an empty id that
    // is present is sent as "". isActive goes with each update, so the caller has to pass the
    // state it wants kept.
    if (roleId)
        body.insert(u"roleId"_s, *roleId);
    body.insert(u"isActive"_s, isActive);
    return guarded(ignoreAnswer(m_api.patchData(u"/settings/users/"_s + pathSegment(userId), body)));
}

QCoro::Task<> TeamRepository::resetPassword(QString userId, QString newPassword)
{
    return guarded(ignoreAnswer(m_api.postData(u"/settings/users/"_s + pathSegment(userId) + u"/reset-password"_s,
        QJsonObject{{u"newPassword"_s, newPassword}})));
}

QCoro::Task<QList<TeamRole>> TeamRepository::listRoles()
{
    auto read = [](ApiClient* api) -> QCoro::Task<QList<TeamRole>> {
        const ApiResponse r = co_await api->getData(u"/roles"_s);
        co_return readRoles(ApiClient::unwrap(r));
    };
    return guarded(read(&m_api));
}

QCoro::Task<> TeamRepository::createRole(QString name, QString nameBn, QStringList permissions)
{
    return guarded(ignoreAnswer(m_api.postData(u"/roles"_s, roleBody(name, nameBn, permissions))));
}

QCoro::Task<> TeamRepository::updateRole(QString roleId, QString name, QString nameBn, QStringList permissions)
{
    // Sends the same full body as createRole, not the differences as updateBranch does.
    return guarded(ignoreAnswer(m_api.patchData(u"/roles/"_s + pathSegment(roleId), roleBody(name, nameBn, permissions))));
}

QCoro::Task<> TeamRepository::deleteRole(QString roleId)
{
    return guarded(ignoreAnswer(m_api.deleteData(u"/roles/"_s + pathSegment(roleId))));
}

QCoro::Task<QList<CatalogModule>> TeamRepository::permissionCatalog()
{
    auto read = [](ApiClient* api) -> QCoro::Task<QList<CatalogModule>> {
        const ApiResponse r = co_await api->getData(u"/roles/permissions"_s);
        co_return readCatalog(ApiClient::unwrap(r));
    };
    return guarded(read(&m_api));
}

QCoro::Task<QList<TeamBranch>> TeamRepository::listBranches()
{
    auto read = [](ApiClient* api) -> QCoro::Task<QList<TeamBranch>> {
        const ApiResponse r = co_await api->getData(u"/branches"_s);
        co_return readBranches(ApiClient::unwrap(r));
    };
    return guarded(read(&m_api));
}

QCoro::Task<> TeamRepository::createBranch(BranchForm form)
{
    return guarded(ignoreAnswer(m_api.postData(u"/branches"_s, newBranchBody(form))));
}

// A coroutine itself, unlike the other writes, because it can finish without a request. Its
// parameters are taken by value so that they live in the frame during the wait.
QCoro::Task<bool> TeamRepository::updateBranch(TeamBranch loaded, BranchForm form)
{
    const QJsonObject changes = branchChanges(loaded, form);
    if (changes.isEmpty())
        co_return false;
    co_await guarded(ignoreAnswer(m_api.patchData(u"/branches/"_s + pathSegment(loaded.id), changes)));
    co_return true;
}

QCoro::Task<> TeamRepository::setDefaultBranch(QString branchId)
{
    // The body is an empty object; the path alone names the branch and the action.
    return guarded(ignoreAnswer(m_api.patchData(u"/branches/"_s + pathSegment(branchId) + u"/set-default"_s, QJsonObject{})));
}

} // namespace brovan
