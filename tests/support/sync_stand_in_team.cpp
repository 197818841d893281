// The company's team as its server keeps it: user accounts ("/settings/users"), roles
// with their permission keys ("/roles", the catalogue under "/roles/permissions"), the
// branches with their one main branch ("/branches") and the signed-in account's
// two-factor state ("/auth/2fa/…") and password-reset mail. None of it syncs: the
// screens read and write it online. Ids travel percent-encoded; a record path names
// its record by one segment.
#include "support/sync_stand_in.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace sync_stand_in_team {
// Splits first and decodes afterwards, so an encoded slash stays inside its step: "/roles/a%2Fb"
// gives "roles" and "a/b". Empty parts are dropped, so a doubled or trailing slash changes
// nothing.
std::vector<QString> pathSteps(const std::string& path)
{
    std::vector<QString> out;
    for (const QString& s : QString::fromStdString(path).split(u'/', Qt::SkipEmptyParts))
        out.push_back(QUrl::fromPercentEncoding(s.toUtf8()));
    return out;
}

// Sends a list in the shape the test chose, so the client can be tried against each: "bare" is the
// array alone, "data.data" nests it beside a total, and any other value puts it under "data".
ScriptedResponse wrapped(const std::string& envelope, const QJsonArray& list)
{
    if (envelope == "bare")
        return ScriptedResponse::json(list);
    if (envelope == "data.data")
        return ScriptedResponse::json(QJsonObject{
            {u"data"_s, QJsonObject{{u"data"_s, list}, {u"meta"_s, QJsonObject{{u"total"_s, list.size()}}}}}});
    return ScriptedResponse::json(QJsonObject{{u"data"_s, list}});
}

ScriptedResponse ok(const QJsonValue& data = QJsonObject{{u"ok"_s, true}})
{
    return ScriptedResponse::json(QJsonObject{{u"data"_s, data}});
}

// The status is sent twice, as the HTTP status and as "statusCode" in the body, next to the
// message.
ScriptedResponse refusal(int status, const QString& message)
{
    return ScriptedResponse::json(status, QJsonObject{{u"message"_s, message}, {u"statusCode"_s, status}});
}

// Position of the first entry with this id, or -1. Going through QVariant lets a numeric id match
// too: 7 is found by "7". Entries that are not objects read as having an empty id, so they do not
// disturb the search for a real one.
int indexOf(const QJsonArray& list, const QString& id)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).toObject().value(u"id"_s).toVariant().toString() == id)
            return i;
    return -1;
}

// The catalogue served when the test sets none: each group has its label in two languages and a
// list of permissions, and a permission's key is what a role refers to.
QJsonObject defaultCatalogue()
{
    auto perm = [](const char* key, const char* label, const char* labelBn) {
        return QJsonObject{{u"key"_s, QString::fromUtf8(key)}, {u"label"_s, QString::fromUtf8(label)},
            {u"labelBn"_s, QString::fromUtf8(labelBn)}};
    };
    return QJsonObject{
        {u"sales"_s, QJsonObject{{u"label"_s, u"Sales"_s}, {u"labelBn"_s, u"বিক্রয়"_s},
                         {u"permissions"_s, QJsonArray{perm("sales.invoice.create", "Create invoices", "ইনভয়েস তৈরি"),
                                                perm("sales.invoice.view", "View invoices", "ইনভয়েস দেখা")}}}},
        {u"users"_s, QJsonObject{{u"label"_s, u"Users"_s}, {u"labelBn"_s, u"ব্যবহারকারী"_s},
                         {u"permissions"_s, QJsonArray{perm("users.user.manage", "Manage users", "ব্যবহারকারী পরিচালনা"),
                                                perm("users.role.manage", "Manage roles", "ভূমিকা পরিচালনা")}}}},
        {u"settings"_s, QJsonObject{{u"label"_s, u"Settings"_s}, {u"labelBn"_s, u"সেটিংস"_s},
                            {u"permissions"_s, QJsonArray{perm("settings.manage", "Manage settings", "সেটিংস পরিচালনা")}}}},
    };
}
} // namespace sync_stand_in_team

using namespace sync_stand_in_team;

// Lets a test read or change the team under the same lock as the other entry points. The reference
// is for use inside fn only; kept longer, it would be used without the lock.
void SyncStandIn::withTeam(const std::function<void(TeamBook&)>& fn)
{
    std::lock_guard lock(m_mutex);
    fn(*m_team);
}

// Answers from the team book and changes it in place. The paths are tried area by area, and
// nullopt means that no route here matched. Within users, roles and branches an unknown record is
// refused with 404 before the method is looked at.
std::optional<ScriptedResponse> SyncStandIn::handleTeam(const RecordedRequest& request, const std::string& path)
{
    TeamBook& t = *m_team;
    const std::vector<QString> steps = pathSteps(path);
    const std::string& m = request.method;
    const QJsonObject body = request.json().object();
    if (steps.empty())
        return std::nullopt;
    // Users, roles and branches draw from one counter, so a number is used once across all three:
    // after "usr-5" comes "role-6".
    auto newId = [&t](const char* prefix) { return QString::fromUtf8(prefix) + QString::number(t.nextId++); };

    if (steps.size() >= 2 && steps[0] == u"settings"_s && steps[1] == u"users"_s) {
        if (steps.size() == 2 && m == "GET") {
            QJsonArray out;
            for (const QJsonValue& u : t.users) {
                if (!u.isObject()) {
                    out.append(u); // sent as it is, as a faulty server would
                    continue;
                }
                QJsonObject user = u.toObject();
                // The role's names are looked up at each listing and put on the copy only, so a
                // renamed role shows at once for all its users. If the role is not found, the user
                // goes out as stored.
                const int role = indexOf(t.roles, user.value(u"roleId"_s).toString());
                if (role >= 0) {
                    user.insert(u"roleName"_s, t.roles.at(role).toObject().value(u"name"_s));
                    user.insert(u"roleNameBn"_s, t.roles.at(role).toObject().value(u"nameBn"_s));
                }
                out.append(user);
            }
            return wrapped(t.usersEnvelope, out);
        }
        if (steps.size() == 2 && m == "POST") {
            // A missing password reads as empty and is refused too; five characters fail, six
            // pass. This comes before the email check, so a request with both faults gets 400.
            if (body.value(u"password"_s).toString().size() < 6)
                return refusal(400, u"password must be longer than or equal to 6 characters"_s);
            // The comparison is exact, so two addresses that differ only in case count as
            // different users.
            for (const QJsonValue& u : t.users)
                if (u.toObject().value(u"email"_s).toString() == body.value(u"email"_s).toString())
                    return refusal(409, u"A user with this email already exists"_s);
            // A new account starts as active "staff" whatever the body says about it. The password
            // is not stored in the book; only onUserMade below gets to see it.
            QJsonObject user{{u"id"_s, newId("usr-")}, {u"email"_s, body.value(u"email"_s)},
                {u"fullName"_s, body.value(u"fullName"_s)}, {u"role"_s, u"staff"_s}, {u"isActive"_s, true}};
            if (body.contains(u"roleId"_s))
                user.insert(u"roleId"_s, body.value(u"roleId"_s));
            t.users.append(user);
            // Runs after the user is in the list and before the answer goes out, so a test can set
            // up the matching sign-in. With no role, or an unknown one, it is given an empty
            // object.
            if (t.onUserMade) {
                const int role = indexOf(t.roles, body.value(u"roleId"_s).toString());
                t.onUserMade(request, user, body.value(u"password"_s).toString(),
                    role >= 0 ? t.roles.at(role).toObject() : QJsonObject{});
            }
            return ScriptedResponse::json(201, QJsonObject{{u"data"_s, user}});
        }
        if (steps.size() >= 3) {
            // Looked up once for all the paths below, so an unknown user gets 404 whatever the
            // method or the further steps.
            const int at = indexOf(t.users, steps[2]);
            if (at < 0)
                return refusal(404, u"User not found"_s);
            if (steps.size() == 3 && m == "PATCH") {
                // The array hands out copies, so the edited user has to be put back with replace()
                // or the change would be lost. Members that were not sent keep their values.
                QJsonObject user = t.users.at(at).toObject();
                for (auto it = body.begin(); it != body.end(); ++it)
                    user.insert(it.key(), it.value());
                t.users.replace(at, user);
                return ok(user);
            }
            if (steps.size() == 4 && steps[3] == u"reset-password"_s && m == "POST") {
                // Only the length of the new password is judged; nothing in the book changes.
                if (body.value(u"newPassword"_s).toString().size() < 6)
                    return refusal(400, u"newPassword must be longer than or equal to 6 characters"_s);
                return ok();
            }
        }
        return std::nullopt;
    }

    if (steps[0] == u"roles"_s) {
        // Must stand before the lookup of a single role: "permissions" would otherwise be taken
        // for a role id and answered with 404. A catalogue set by the test is sent as it is, even
        // an odd one.
        if (steps.size() == 2 && steps[1] == u"permissions"_s && m == "GET")
            return ScriptedResponse::json(QJsonObject{
                {u"data"_s, t.catalogue.isUndefined() || t.catalogue.isNull() ? QJsonValue(defaultCatalogue()) : t.catalogue}});
        if (steps.size() == 1 && m == "GET") {
            QJsonArray out;
            for (const QJsonValue& r : t.roles) {
                QJsonObject role = r.toObject();
                // Counted anew for each listing and put on the copy: with three users, two of them
                // holding this role, it is 2. There is no stored count to keep in step when users
                // change.
                int users = 0;
                for (const QJsonValue& u : t.users)
                    users += u.toObject().value(u"roleId"_s).toString() == role.value(u"id"_s).toString() ? 1 : 0;
                role.insert(u"userCount"_s, users);
                out.append(role);
            }
            return ok(out);
        }
        if (steps.size() == 1 && m == "POST") {
            // A name of nothing but spaces counts as empty.
            if (body.value(u"name"_s).toString().trimmed().isEmpty())
                return refusal(400, u"name should not be empty"_s);
            // The role is kept as sent, but id and isSystem are set afterwards, so the sender can
            // neither choose an id nor create a role that the check below protects.
            QJsonObject role = body;
            role.insert(u"id"_s, newId("role-"));
            role.insert(u"isSystem"_s, false);
            t.roles.append(role);
            return ScriptedResponse::json(201, QJsonObject{{u"data"_s, role}});
        }
        if (steps.size() == 2) {
            const int at = indexOf(t.roles, steps[1]);
            if (at < 0)
                return refusal(404, u"Role not found"_s);
            QJsonObject role = t.roles.at(at).toObject();
            // A system role refuses both edit and delete, and does so before either branch can
            // touch the list.
            if (role.value(u"isSystem"_s).toBool() && (m == "PATCH" || m == "DELETE"))
                return refusal(403, u"System roles cannot be changed"_s);
            if (m == "PATCH") {
                // The editor sends the whole role: a Bengali name left out is cleared.
                role.remove(u"nameBn"_s);
                for (auto it = body.begin(); it != body.end(); ++it)
                    role.insert(it.key(), it.value());
                t.roles.replace(at, role);
                return ok(role);
            }
            if (m == "DELETE") {
                t.roles.removeAt(at);
                return ok();
            }
        }
        return std::nullopt;
    }

    if (steps[0] == u"branches"_s) {
        if (steps.size() == 1 && m == "GET")
            return wrapped(t.branchesEnvelope, t.branches);
        if (steps.size() == 1 && m == "POST") {
            QJsonObject branch = body;
            branch.insert(u"id"_s, newId("br-"));
            // The first branch becomes the main one and later ones do not, whatever the body asks.
            // Moving the mark is left to "set-default".
            branch.insert(u"isDefault"_s, t.branches.isEmpty());
            t.branches.append(branch);
            return ScriptedResponse::json(201, QJsonObject{{u"data"_s, branch}});
        }
        if (steps.size() >= 2) {
            const int at = indexOf(t.branches, steps[1]);
            if (at < 0)
                return refusal(404, u"Branch not found"_s);
            if (steps.size() == 2 && m == "PATCH") {
                // As the server does: a key left out keeps its value, "" clears it.
                QJsonObject branch = t.branches.at(at).toObject();
                // Sending {"phone": "", "name": "North"} removes the phone, renames the branch and
                // leaves its address alone. Only an empty string clears; a null is stored as null.
                for (auto it = body.begin(); it != body.end(); ++it) {
                    if (it.value().isString() && it.value().toString().isEmpty())
                        branch.remove(it.key());
                    else
                        branch.insert(it.key(), it.value());
                }
                t.branches.replace(at, branch);
                return ok(branch);
            }
            if (steps.size() == 3 && steps[2] == u"set-default"_s && m == "PATCH") {
                // Every branch is rewritten, not just the chosen one, so the old mark goes in the
                // same pass and exactly one stays. replace() keeps the order, so "at" remains
                // valid throughout.
                for (int i = 0; i < t.branches.size(); ++i) {
                    QJsonObject b = t.branches.at(i).toObject();
                    b.insert(u"isDefault"_s, i == at);
                    t.branches.replace(i, b);
                }
                // Read from the list again, so the answer carries the new flag.
                return ok(t.branches.at(at));
            }
        }
        return std::nullopt;
    }

    if (steps.size() == 3 && steps[0] == u"auth"_s && steps[1] == u"2fa"_s) {
        if (steps[2] == u"status"_s && m == "GET")
            return ok(QJsonObject{{u"enabled"_s, t.twoFactorOn}});
        // Setup only hands out the secret, also as the link that authenticator apps read.
        // Two-factor stays as it was until "enable" arrives with the right code.
        if (steps[2] == u"setup"_s && m == "POST")
            return ok(QJsonObject{{u"secret"_s, t.twoFactorSecret},
                {u"otpauthUrl"_s, u"otpauth://totp/Brovan?secret="_s + t.twoFactorSecret}});
        if ((steps[2] == u"enable"_s || steps[2] == u"disable"_s) && m == "POST") {
            // Switching off needs the code just as switching on does. A wrong one leaves the state
            // untouched.
            if (body.value(u"code"_s).toString() != t.twoFactorCode)
                return refusal(400, u"Invalid code"_s);
            t.twoFactorOn = steps[2] == u"enable"_s;
            return ok();
        }
    }
    // Gives the same answer for any address, without looking whether a user has it.
    if (steps.size() == 2 && steps[0] == u"auth"_s && steps[1] == u"forgot-password"_s && m == "POST")
        return ok(QJsonObject{{u"sent"_s, true}});
    return std::nullopt;
}

} // namespace brovan::test
