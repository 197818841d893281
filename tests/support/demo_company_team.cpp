// The demo company's team: its users and roles, the permission catalogue, two branches
// and a second company of the owner's login (a company switch has somewhere to go).
#include "support/demo_company.h"
#include "support/session_stand_in.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedTeam(SyncStandIn& sync, SessionStandIn& session)
{
    // The same email and password as the owner's, but another user id and company. The values go
    // by position and most are strings, so two swapped ones would still compile.
    session.addUser(SessionStandIn::User{u"usr-b1"_s, QString::fromLatin1(ownerEmail), QString::fromLatin1(ownerPassword),
        u"আনোয়ার হোসেন"_s, u"hossain-pharmacy"_s, u"হোসেন ফার্মেসি"_s, u"Owner"_s, u"মালিক"_s, ownerPermissions()});
    sync.withTeam([](SyncStandIn::TeamBook& t) {
        // The store keeper has an empty permission list and no Bangla name, and no user below
        // holds that role.
        t.roles = QJsonArray{
            QJsonObject{{u"id"_s, u"role-1"_s}, {u"name"_s, u"Owner"_s}, {u"nameBn"_s, u"মালিক"_s}, {u"isSystem"_s, true},
                {u"permissions"_s, QJsonArray{u"settings.manage"_s, u"users.user.manage"_s, u"users.role.manage"_s}}},
            QJsonObject{{u"id"_s, u"role-2"_s}, {u"name"_s, u"Cashier"_s}, {u"nameBn"_s, u"ক্যাশিয়ার"_s}, {u"isSystem"_s, false},
                {u"permissions"_s, QJsonArray{u"sales.invoice.create"_s, u"sales.invoice.view"_s}}},
            QJsonObject{{u"id"_s, u"role-3"_s}, {u"name"_s, u"Store keeper"_s}, {u"isSystem"_s, false},
                {u"permissions"_s, QJsonArray{}}},
        };
        // The owner has no role id, only the role tenant_admin; the other two share the cashier
        // role. Only usr-3 states isActive, as false.
        t.users = QJsonArray{
            QJsonObject{{u"id"_s, u"usr-1"_s}, {u"email"_s, QString::fromLatin1(DemoCompany::ownerEmail)},
                {u"fullName"_s, u"Anwar Hossain"_s}, {u"fullNameBn"_s, u"আনোয়ার হোসেন"_s}, {u"role"_s, u"tenant_admin"_s}},
            QJsonObject{{u"id"_s, u"usr-2"_s}, {u"email"_s, u"rina@notun-bazar.test"_s}, {u"fullName"_s, u"Rina Akter"_s},
                {u"fullNameBn"_s, u"রিনা আক্তার"_s}, {u"roleId"_s, u"role-2"_s}, {u"role"_s, u"staff"_s}},
            QJsonObject{{u"id"_s, u"usr-3"_s}, {u"email"_s, u"kamal@notun-bazar.test"_s}, {u"fullName"_s, u"Kamal Uddin"_s},
                {u"roleId"_s, u"role-2"_s}, {u"role"_s, u"staff"_s}, {u"isActive"_s, false}},
        };
        // Exactly one branch is marked as default.
        t.branches = QJsonArray{
            QJsonObject{{u"id"_s, u"br-1"_s}, {u"code"_s, u"HQ"_s}, {u"name"_s, u"Head office"_s}, {u"nameBn"_s, u"প্রধান কার্যালয়"_s},
                {u"address"_s, u"মিরপুর ১০, ঢাকা"_s}, {u"phone"_s, u"01711-000111"_s}, {u"isDefault"_s, true}},
            QJsonObject{{u"id"_s, u"br-2"_s}, {u"code"_s, u"BZR"_s}, {u"name"_s, u"Bazar road"_s}, {u"nameBn"_s, u"বাজার রোড"_s},
                {u"address"_s, u"বাজার রোড, সাভার"_s}, {u"isDefault"_s, false}},
        };
        // Lies above the highest number used in the ids here, 3, so ids counted on from it do not
        // collide with them.
        t.nextId = 10;
    });
}

} // namespace brovan::test
