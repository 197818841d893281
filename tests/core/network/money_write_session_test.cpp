#include "core/network/session_test_env.h"

#include "core/database/company_store.h"
#include "core/database/db_scope.h"
#include "core/database/scope_ticket.h"
#include "core/network/money_write.h"

#include <QJsonObject>

#include <functional>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class MoneyWriteSessionTest : public SessionTest {
protected:
    MoneyWriteSessionTest()
    {
        setDbScopeInputsSource([this] { return DbScopeInputs{server.baseUrl(), tenant}; });
        MoneyWrites::clearForTests();
    }
    ~MoneyWriteSessionTest() override
    {
        MoneyWrites::clearForTests();
        setDbScopeInputsSource({});
    }

    // The write of the key through the loopback server's payment route.
    QCoro::Task<MoneyOutcome<ApiResponse>> pay(const QString& key, QJsonObject body)
    {
        return MoneyWrites::send<ApiResponse>(key, std::move(body),
            [](QJsonObject sent) { return ApiClient::instance().postData(u"/payments"_s, std::move(sent)); });
    }
    int paymentsSent() const { return server.count("POST", "/api/payments"); }

    QString tenant = u"shop-a"_s;
};

// A session that ends while the write is made sure of in the file (a sign-out or another
// sign-in, also of the same company; a switch to another company, whose scope is in
// force when the write resumes) sends nothing under the next session's token. A new
// write is dropped: the same body sent in the next session of its company is a new
// write with an id of its own. A write held from before (its answer was lost) stays
// held and goes again as it went.
TEST_F(MoneyWriteSessionTest, ASessionEndedWhileTheWriteIsKeptSendsNothingAndLeavesNoResendOfIt)
{
    struct Case {
        const char* name;
        bool heldBefore;
        bool otherCompany;
    };
    const std::vector<Case> cases = {
        {"a new write, the session ends", false, false},
        {"a new write, another company's session begins", false, true},
        {"a held write, the session ends", true, false},
        {"a held write, another company's session begins", true, true},
    };
    const auto answer = [this](int status) {
        server.on("POST", "/api/payments", ScriptedResponse::json(status, QJsonObject{{u"data"_s, QJsonObject{}}}));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = u"payment|"_s + QString::fromLatin1(c.name);
        const QJsonObject body{{u"amount"_s, 500}, {u"contactId"_s, u"c-1"_s}};
        std::optional<QString> heldId;
        if (c.heldBefore) {
            answer(503);
            EXPECT_FALSE(run(pay(key, body)).ok());
            ASSERT_TRUE(MoneyWrites::held(key));
            heldId = MoneyWrites::held(key)->id;
        }
        answer(201);
        const int before = paymentsSent();

        auto sending = captureTask(pay(key, body));
        // While the write waits for the file.
        ScopeTicket::endSession();
        if (c.otherCompany)
            tenant = u"shop-b"_s;
        const auto out = QCoro::waitFor(std::move(sending));
        tenant = u"shop-a"_s;
        EXPECT_TRUE(out.errorAs<ScopeEnded>().has_value());
        EXPECT_EQ(paymentsSent(), before);
        EXPECT_EQ(MoneyWrites::inDoubt(key), c.heldBefore);

        const auto next = run(pay(key, body));
        EXPECT_TRUE(next.ok());
        EXPECT_EQ(next.ok() && next.value->attempt.resend, c.heldBefore);
        const auto sent = server.requestsTo("POST", "/api/payments");
        EXPECT_EQ(int(sent.size()), before + 1);
        const QString id = sent.back().json().object().value(u"clientRequestId"_s).toString();
        EXPECT_EQ(id == heldId, c.heldBefore);
        EXPECT_FALSE(MoneyWrites::inDoubt(key));
    }
}

// A write settled or dropped after its company's file was left (its answer came after a
// switch) is gone from memory, while its copy stays in that file: read back from there
// when the company is open again, it is no write in doubt and the next is a new one.
TEST_F(MoneyWriteSessionTest, ACopyLeftInTheFileOfAWriteSettledAfterItWasLeftIsNoWriteInDoubt)
{
    struct Case {
        const char* name;
        std::function<void(const MoneyAttempt&)> settle;
    };
    const std::vector<Case> cases = {
        {"answered", [](const MoneyAttempt& a) { MoneyWrites::succeeded(a); }},
        {"never sent", [](const MoneyAttempt& a) { MoneyWrites::failed(a, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = u"payment|left|"_s + QString::fromLatin1(c.name);
        const QString storeKey = u"money_writes_"_s + currentDbScope().digest();
        const MoneyAttempt a = MoneyWrites::begin(key, QJsonObject{{u"amount"_s, 500}});
        const std::optional<QString> copy = companyStore().getString(storeKey);
        ASSERT_TRUE(copy);
        tenant = u"shop-b"_s;
        c.settle(a);
        // What the left file still holds when the company is open again.
        tenant = u"shop-a"_s;
        companyStore().setString(storeKey, *copy);
        EXPECT_FALSE(MoneyWrites::inDoubt(key));
        const MoneyAttempt next = MoneyWrites::begin(key, QJsonObject{{u"amount"_s, 700}});
        EXPECT_FALSE(next.resend);
        EXPECT_NE(next.id.toStdString(), a.id.toStdString());
        MoneyWrites::succeeded(next);
    }
}

} // namespace
