#pragma once

// Two companies of one login on one server, for the switch and the overlap tests.

#include "core/network/session_test_env.h"

#include "app/session_wiring.h"
#include "core/access/access_control_provider.h"
#include "core/access/session_profile_store.h"
#include "core/auth/auth_service.h"
#include "core/auth/session_hooks.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/db_scope.h"
#include "core/database/db_seeds.h"
#include "core/l10n/localization.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_scheduler.h"
#include "features/auth/providers/onboarding_gate.h"
#include "features/auth/providers/sign_in_flow.h"
#include "features/contacts/data/contact_repository.h"
#include "features/team/data/company_switch.h"
#include "support/session_stand_in.h"
#include "support/sync_stand_in.h"

#include <QCoroSignal>
#include <QDir>
#include <QJsonDocument>
#include <QFile>

#include <atomic>

namespace brovan::company_switch_test {

using namespace Qt::Literals::StringLiterals;
using namespace brovan::test;

// One server that keeps two companies: the sign-in side is shared, every other request
// goes to the stand-in of the company its bearer token belongs to.
class TwoCompanies {
public:
    explicit TwoCompanies(TestServer& front) : m_front(front), session(front)
    {
        front.setFallback([this](const RecordedRequest& r) {
            const SessionStandIn::User user = session.userForBearer(r.header("authorization"));
            return (user.tenantSlug == u"shop-b"_s ? b : a).serve(r);
        });
        for (const auto& [slug, name] : {std::pair{u"shop-a"_s, u"Asha Store"_s}, std::pair{u"shop-b"_s, u"Bina Traders"_s}})
            session.addUser({u"u-"_s + slug, email, password, u"Rahim"_s, slug, name, u"Owner"_s, u"মালিক"_s,
                {u"settings.manage"_s, u"users.user.manage"_s}});
    }
    // The server outlives this object (it belongs to the fixture's base): a request the
    // program still sends at the end of a test must not reach the stand-ins once they
    // are gone. setFallback waits for a call of the old handler that is under way.
    ~TwoCompanies() { m_front.setFallback({}); }
    TwoCompanies(const TwoCompanies&) = delete;
    TwoCompanies& operator=(const TwoCompanies&) = delete;

private:
    TestServer& m_front;

public:
    static inline const QString email = u"owner@shops.test"_s;
    static inline const QString password = u" open sesame "_s; // spaces are part of it
    SessionStandIn session;
    TestServer backA, backB; // never asked: the stand-ins only need a server to belong to
    SyncStandIn a{backA};
    SyncStandIn b{backB};
};

class CompanySwitchTest : public SessionTest {
protected:
    CompanySwitchTest()
    {
        QDir().mkpath(platform.directories().documents());
        setDatabaseForTests(std::make_unique<AppDatabase>());
        SessionWiring::install();
        // The same server id in both companies: a mix would show as the wrong name.
        companies.a.putRow("products", "prd-1", QJsonObject{{u"name"_s, u"Asha tea"_s}, {u"current_stock"_s, 3}});
        companies.b.putRow("products", "prd-1", QJsonObject{{u"name"_s, u"Bina rice"_s}, {u"current_stock"_s, 9}});
        companies.b.putRow("products", "prd-2", QJsonObject{{u"name"_s, u"Bina salt"_s}, {u"current_stock"_s, 4}});
        companies.a.setSettings(QJsonObject{{u"companyName"_s, u"Asha Store"_s}, {u"binNumber"_s, u"BIN-A-1"_s},
            {u"onboardingCompletedAt"_s, u"2026-01-01"_s}});
        companies.b.setSettings(QJsonObject{{u"onboardingCompletedAt"_s, u"2026-01-01"_s}});
    }
    ~CompanySwitchTest() override
    {
        settle();
        SessionHooks::instance() = SessionHooks();
        resetSyncForTests();
        OnboardingGate::setOwed(std::nullopt);
        resetDatabaseForTests();
    }

    void signInToA()
    {
        ASSERT_TRUE(run(AuthService::login(TwoCompanies::email, TwoCompanies::password)).ok());
        ASSERT_TRUE(run(SignInFlow::enterApp(std::nullopt)).ok());
        settle();
        ASSERT_EQ(TokenStore::tenantSlug(), u"shop-a"_s);
        ASSERT_EQ(productNames(), QStringList{u"Asha tea"_s});
    }
    QJsonObject companyB() const
    {
        for (const QJsonObject& c : TokenStore::companies())
            if (c.value(u"tenantSlug"_s) == u"shop-b"_s)
                return c;
        return {};
    }
    // Waits until no sync runs (the one a switch starts runs on by itself).
    void settle()
    {
        spinUntil([&] { return !syncControllerProvider().isSyncing(); });
        spin(20);
    }
    QVariant scalar(const QString& sql) { return run(databaseProvider().scalar(sql)).value.value_or(QVariant()); }
    QStringList productNames()
    {
        const auto rows = run(databaseProvider().run([](DbConnection& c) {
            QStringList out;
            for (const auto& r : c.query(u"SELECT name FROM products ORDER BY name"_s))
                out << r.at(0).toString();
            return out;
        }));
        return rows.value.value_or(QStringList{u"?"_s});
    }
    void recordUnsentRow()
    {
        run(databaseProvider().execute(u"INSERT INTO sync_queues (operation, entity_type, payload, is_synced, status) "
                                       u"VALUES ('create', 'sale', '{}', 0, 'pending')"_s));
    }
    QString messageOf(const Outcome<Done>& o)
    {
        const auto e = o.errorAs<CompanySwitchException>();
        return e ? e->message() : u"(no switch failure)"_s;
    }

    TwoCompanies companies{server};
};

} // namespace brovan::company_switch_test
