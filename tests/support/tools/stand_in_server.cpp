// The loopback stand-in for the company server as a program of its own, to run the
// real program against:  stand_in_server --port 0 --demo
// It listens on 127.0.0.1 only and keeps everything in memory. The first line on
// standard output names the address; requests the server does not know (404) and
// injected faults are logged on standard error.
#include "support/ai_stand_in.h"
#include "support/demo_company.h"
#include "support/session_stand_in.h"
#include "support/stand_in_clock.h"
#include "support/stand_in_faults.h"
#include "support/sync_stand_in.h"
#include "support/sync_stand_in_electronics.h"
#include "support/test_server.h"

#include <QJsonArray>

#include <csignal>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <string>

using namespace brovan::test;

namespace {

void usage(FILE* to)
{
    std::fprintf(to,
        "usage: stand_in_server [--port N] [--demo] [--business-type TYPE] [--fail-every N] [--drop-every N] [--delay-ms N] [--log-requests] [--require-phone]\n"
        "                       [--token-lifetime-s N] [--no-auth] [--business TYPE] [--addon NAME] [--clock TIME]\n"
        "  --port N        listen on 127.0.0.1:N (0, the default, picks a free port)\n"
        "  --demo          start with the demo company (its sign-in is printed)\n"
        "  --fail-every N  answer every Nth write with 503, without handling it\n"
        "  --drop-every N  handle every Nth write, then cut the connection mid-answer\n"
        "  --delay-ms N    delay every answer by N ms\n"
        "  --log-requests  log every request, not only the unknown ones\n"
        "  --require-phone refuse (422) a new contact without a phone, as a server that wants one\n"
        "  --token-lifetime-s N  access tokens expire after N seconds (0, the default: never)\n"
        "  --no-auth       answer data routes without a bearer token\n"
        "  --business-type T  the demo company trades as T (restaurant, motorcycle, pharmacy, service, lpg, ...)\n"
        "  --business TYPE the demo company as another kind of shop (\"electronics\")\n"
        "  --addon NAME    switch an add-on on for the demo company (\"emi\"); may repeat\n"
        "  --clock TIME    the server's clock starts at TIME (ISO 8601 with its zone, \"2026-12-16T18:30:00Z\") and runs on\n"
        "Signals: USR1 takes the server away (connections refused, its data kept), USR2 brings it back.\n");
}

bool numberArg(int argc, char** argv, int& i, int& out)
{
    if (i + 1 >= argc)
        return false;
    const char* text = argv[i + 1];
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // An empty argument parses as 0 with nothing read: refused, not taken for "off".
    if (end == text || *end != '\0' || v < 0 || v > 65535 * 1000L)
        return false;
    out = int(v);
    ++i;
    return true;
}

// A company registered here is this server's one company: its settings name it and
// hold its set-up open until the wizard completes it, its owner heads its team, and a
// user the team screen makes can sign in with the password given there, under the
// grant of the role given.
void joinSignUpToTheBooks(SyncStandIn& sync, SessionStandIn& session)
{
    session.newOwnerPermissions = DemoCompany::ownerPermissions();
    session.onRegistered = [&sync](const SessionStandIn::User& owner) {
        QJsonObject settings = sync.settings();
        settings.insert(QStringLiteral("name"), owner.tenantName);
        settings.insert(QStringLiteral("onboardingCompletedAt"), QJsonValue::Null);
        sync.setSettings(settings);
        sync.withTeam([&owner](SyncStandIn::TeamBook& t) {
            QJsonObject user{{QStringLiteral("id"), owner.id}, {QStringLiteral("email"), owner.email},
                {QStringLiteral("fullName"), owner.fullName}, {QStringLiteral("role"), QStringLiteral("tenant_admin")}};
            if (t.roles.isEmpty()) {
                const QString roleId = QStringLiteral("role-owner");
                t.roles.append(QJsonObject{{QStringLiteral("id"), roleId}, {QStringLiteral("name"), owner.roleName},
                    {QStringLiteral("nameBn"), owner.roleNameBn}, {QStringLiteral("isSystem"), true},
                    {QStringLiteral("permissions"), QJsonArray::fromStringList(owner.permissions)}});
                user.insert(QStringLiteral("roleId"), roleId);
            }
            t.users.append(user);
        });
    };
    session.onOnboardingCompleted = [&sync](const QJsonObject& body) {
        QJsonObject settings = sync.settings();
        for (auto it = body.begin(); it != body.end(); ++it)
            settings.insert(it.key(), it.value());
        sync.setSettings(settings);
    };
    sync.withTeam([&session](SyncStandIn::TeamBook& t) {
        t.onUserMade = [&session](const RecordedRequest& r, const QJsonObject& user, const QString& password,
                           const QJsonObject& role) {
            QStringList permissions;
            for (const QJsonValue& p : role.value(QStringLiteral("permissions")).toArray())
                permissions << p.toString();
            session.addColleague(r.header("authorization"),
                SessionStandIn::User{user.value(QStringLiteral("id")).toString(), user.value(QStringLiteral("email")).toString(),
                    password, user.value(QStringLiteral("fullName")).toString(), QString(), QString(),
                    role.value(QStringLiteral("name")).toString(), role.value(QStringLiteral("nameBn")).toString(), permissions});
        };
    });
}

} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    bool demo = false;
    std::string businessType;
    bool logAll = false;
    bool requirePhone = false;
    bool auth = true;
    int tokenLifetimeS = 0;
    QString business;
    QStringList addons;
    PeriodicFaults faults;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        bool ok = true;
        if (a == "--port")
            ok = numberArg(argc, argv, i, port) && port <= 65535;
        else if (a == "--demo")
            demo = true;
        else if (a == "--business-type" && i + 1 < argc)
            businessType = argv[++i];
        else if (a == "--fail-every")
            ok = numberArg(argc, argv, i, faults.failEveryNthWrite);
        else if (a == "--drop-every")
            ok = numberArg(argc, argv, i, faults.dropEveryNthWrite);
        else if (a == "--delay-ms")
            ok = numberArg(argc, argv, i, faults.delayMs);
        else if (a == "--log-requests")
            logAll = true;
        else if (a == "--require-phone")
            requirePhone = true;
        else if (a == "--token-lifetime-s")
            ok = numberArg(argc, argv, i, tokenLifetimeS);
        else if (a == "--no-auth")
            auth = false;
        else if (a == "--clock" && i + 1 < argc) {
            const QDateTime at = QDateTime::fromString(QString::fromLocal8Bit(argv[++i]), Qt::ISODateWithMs);
            ok = at.isValid() && at.timeSpec() != Qt::LocalTime; // a moment, with its zone
            if (ok)
                setStandInClock(at);
        }
        else if ((a == "--business" || a == "--addon") && i + 1 < argc && argv[i + 1][0] != '\0') {
            const QString value = QString::fromLocal8Bit(argv[++i]);
            if (a == "--business")
                business = value;
            else
                addons << value;
        }
        else if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "stand_in_server: bad argument %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }

    // Blocked before the server's threads exist, so that they inherit the mask and
    // the signal reaches the sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // USR1 takes the server off the network (connections are refused, as by a server
    // that is down) and USR2 brings it back with everything it holds: a device's
    // offline writes can be watched reaching it.
    sigaddset(&stopSignals, SIGUSR1);
    sigaddset(&stopSignals, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    TestServer server(port);
    if (server.port() < 0) {
        std::fprintf(stderr, "stand_in_server: cannot listen on 127.0.0.1:%d (in use?)\n", port);
        return 1;
    }
    // The server runs for hours: what it received (passwords and tokens among it) is
    // not kept.
    server.setRecording(false);
    SyncStandIn sync(server);
    // A write to a list nobody declared answers 404 instead of making a record there.
    sync.takeServerLists();
    SessionStandIn session(server);
    // The assistant's services: the server's agent under "/api", and the chat and voice
    // services the demo's preferences can point at this address.
    AiStandIn assistant(server);
    assistant.keepRequests = false;
    session.setAccessLifetime(qint64(tokenLifetimeS) * 1000);
    joinSignUpToTheBooks(sync, session);
    DemoCompany::Counts counts;
    DemoCompany::serveIdleChangeStream(server, &sync);
    if (demo)
        counts = DemoCompany::seed(sync, session);
    if (!business.isEmpty() || !addons.isEmpty())
        demoUseBusiness(sync, business, addons);
    if (demo && !businessType.empty())
        DemoCompany::useBusinessType(sync, QString::fromStdString(businessType));
    // A refusal the user can mend from the device: the sync panel's correction.
    if (requirePhone)
        sync.setFaultPlan([](const RecordedRequest& r, const std::string& path) {
            using D = SyncStandIn::FaultDecision;
            const QJsonValue phone = r.json().object().value(QStringLiteral("phone"));
            if (r.method == "POST" && path == "/accounting/contacts" && (!phone.isString() || phone.toString().trimmed().isEmpty()))
                return D{D::Kind::Status, 422, QJsonObject{{QStringLiteral("message"), QStringLiteral("phone is required")}}, 0};
            return D{};
        });

    static std::mutex logMutex;
    const auto logLine = [](const char* what, const RecordedRequest& r, int status) {
        std::lock_guard lock(logMutex);
        std::fprintf(stderr, "%s %s %s -> %d\n", what, r.method.c_str(), r.rawPath.c_str(), status);
        std::fflush(stderr);
    };
    Middleware console = [logAll, logLine](const RecordedRequest& r, const std::function<ScriptedResponse()>& next) {
        ScriptedResponse out = next();
        if (out.status == 404)
            logLine("unknown:", r, out.status);
        else if (logAll)
            logLine("request:", r, out.status);
        return out;
    };
    // Every data route asks for a live bearer token, as the server does; the log still
    // sees what was refused.
    Middleware guarded = console;
    if (auth)
        guarded = [console, bearer = session.requireBearer()](
                      const RecordedRequest& r, const std::function<ScriptedResponse()>& next) {
            return console(r, [&] { return bearer(r, next); });
        };
    server.setMiddleware(withPeriodicFaults(faults, guarded, [logLine](const char* fault, const RecordedRequest& r, int status) {
        logLine(fault, r, status);
    }));

    std::printf("stand-in server listening on %s\n", server.baseUrl().toUtf8().constData());
    if (demo) {
        std::printf("demo company: %d products (%d low, %d out of stock, %d variants) in %d categories, %d customers, "
                    "%d suppliers in %d areas, %d batches, %d stock movements\n",
            counts.products, counts.lowStock, counts.outOfStock, counts.variants, counts.categories, counts.customers,
            counts.suppliers, counts.areas, counts.batches, counts.movements);
        std::printf("sign in as %s with the password %s\n", DemoCompany::ownerEmail, DemoCompany::ownerPassword);
    }
    if (faults.any())
        std::printf("faults: 503 every %d writes, drop every %d writes, %d ms delay (0: off)\n",
            faults.failEveryNthWrite, faults.dropEveryNthWrite, faults.delayMs);
    // After the lines that readers of this output count on (address, figures, sign-in).
    std::printf("take it away with kill -USR1 %d, bring it back with kill -USR2 %d\n", int(getpid()), int(getpid()));
    std::printf("sign up with any mobile number and the code %s\n", SessionStandIn::signupCode);
    std::fflush(stdout);

    int signal = 0;
    for (;;) {
        sigwait(&stopSignals, &signal);
        if (signal == SIGUSR1) {
            std::fprintf(stderr, server.goAway() ? "stand_in_server: away (connections are refused; USR2 brings it back)\n"
                                                 : "stand_in_server: away already\n");
        } else if (signal == SIGUSR2) {
            std::fprintf(stderr, server.comeBack() ? "stand_in_server: back on %s\n" : "stand_in_server: not away, or the port is taken (%s)\n",
                server.baseUrl().toUtf8().constData());
        } else {
            break;
        }
        std::fflush(stderr);
    }
    std::fprintf(stderr, "stand_in_server: stopping (%s)\n", strsignal(signal));
    server.setMiddleware({});
    server.stop();
    return 0;
}
