// The keyed failure mapping that every online area words with its own texts.
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/network/api_error.h"
#include "core/network/keyed_failure.h"
#include "core/network/money_write.h"
#include "core/network/read_failure.h"

#include <gtest/gtest.h>

#include "support/language_scope.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace keyed_failure_test {

class TradeFailure : public KeyedFailure {
public:
    using KeyedFailure::KeyedFailure;
};

class OtherFailure : public KeyedFailure {
public:
    using KeyedFailure::KeyedFailure;
};

QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

std::exception_ptr answered(int status, const char* body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return std::make_exception_ptr(ApiError(ApiError::Kind::BadResponse, u"x"_s,
        ApiResponse{status, {}, doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(), {}}));
}

// Without a 404 key a 404 is worded like any other status; the status text may take
// its own argument name.
TEST(KeyedFailureTest, AreaTextsWithoutTheNotFoundRule)
{
    const FailureTexts texts{{}, u"auto.no_internet_installment_connection"_s, u"auto.request_failed_code"_s, u"code"_s};
    struct Case {
        std::exception_ptr failure;
        QString message;
    };
    const Case cases[] = {
        {answered(404, R"({"message":"No such unit"})"), u"No such unit"_s},
        {answered(404, R"({"error":"gone"})"), tr(texts.statusKey, {{u"code"_s, Fmt::localiseDigits(u"404"_s)}})},
        {answered(422, R"({"message":""})"), tr(texts.statusKey, {{u"code"_s, Fmt::localiseDigits(u"422"_s)}})},
        {std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionTimeout, u"slow"_s)), tr(texts.noConnectionKey)},
        {std::make_exception_ptr(ApiError(ApiError::Kind::ReceiveTimeout, u"stalled"_s)), tr(texts.statusKey, {{u"code"_s, u"—"_s}})},
        {std::make_exception_ptr(std::runtime_error("bad shape")), u"bad shape"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyedFailure<TradeFailure>(c.failure, texts).message(), c.message);
    EXPECT_NE(tr(texts.statusKey, {{u"code"_s, u"404"_s}}).indexOf(u"404"_s), -1) << "the key takes its argument";
}

// A failure of one area's kind passes through unchanged; another area's keeps its words
// and what it was made from, so a lost answer beneath it still counts as in doubt.
TEST(KeyedFailureTest, KindsPassThroughAndKeepTheirCause)
{
    const FailureTexts texts{{}, u"k"_s};
    const TradeFailure same = keyedFailure<TradeFailure>(std::make_exception_ptr(TradeFailure(u"as is"_s)), texts);
    EXPECT_EQ(same.message(), u"as is"_s);
    EXPECT_FALSE(same.cause());

    const auto lost = std::make_exception_ptr(ApiError(ApiError::Kind::ReceiveTimeout, u"stalled"_s));
    const OtherFailure inner = keyedFailure<OtherFailure>(lost, texts);
    const TradeFailure outer = keyedFailure<TradeFailure>(std::make_exception_ptr(inner), texts);
    EXPECT_EQ(outer.message(), inner.message());
    EXPECT_TRUE(MoneyWrites::answerMayBeLost(std::make_exception_ptr(outer)));
    EXPECT_FALSE(MoneyWrites::answerMayBeLost(std::make_exception_ptr(keyedFailure<TradeFailure>(answered(409, "{}"), texts))));
}

// A failure's words are read in the interface language of the moment, also after a
// switch since it came, through every way a failure is made and passed on; the server's
// own words and a text made as it is stay as they came.
TEST(KeyedFailureTest, ItsWordsFollowASwitchOfLanguage)
{
    const FailureTexts texts{u"auto.invoice_not_found_for_number"_s, u"auto.no_internet_installment_connection"_s};
    const auto offline = std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionError, u"down"_s));
    const OtherFailure inner = keyedFailure<OtherFailure>(offline, texts);
    struct Case {
        const char* name;
        KeyedFailure failure;
        bool ourWords;
    };
    const Case cases[] = {
        {"no connection", keyedFailure<TradeFailure>(offline, texts), true},
        {"a 404", keyedFailure<TradeFailure>(answered(404, "{}"), texts), true},
        {"a status", keyedFailure<TradeFailure>(answered(500, "{}"), texts), true},
        {"another area's", keyedFailure<TradeFailure>(std::make_exception_ptr(inner), texts), true},
        {"the server's words", keyedFailure<TradeFailure>(answered(422, R"({"message":"Stock too low"})"), texts), false},
        {"made as it is", TradeFailure(u"as is"_s), false},
        {"the program's own words", keyedText<TradeFailure>(u"auto.grn_not_found"_s), true},
        {"and their arguments", keyedText<TradeFailure>(u"auto.request_failed_status"_s, {{u"status"_s, u"—"_s}}), true},
    };
    const QString other = Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s;
    const QString start = Localization::instance().language();
    for (const Case& c : cases) {
        const QString before = c.failure.message();
        Localization::instance().setLanguage(other);
        const QString after = c.failure.message();
        // The shared failure text a screen shows reads the same words of the moment.
        EXPECT_EQ(failureText(std::make_exception_ptr(c.failure)).toStdString(), after.toStdString()) << c.name;
        Localization::instance().setLanguage(start);
        if (c.ourWords)
            EXPECT_NE(after.toStdString(), before.toStdString()) << c.name;
        else
            EXPECT_EQ(after.toStdString(), before.toStdString()) << c.name;
        EXPECT_EQ(c.failure.message().toStdString(), before.toStdString()) << c.name;
    }
}

// A screen reads its load's failure each time it shows it, so the words come whatever
// failed and nothing escapes from the read: a failed request asks for the connection,
// a standard failure gives its own words, anything else the generic request failure.
TEST(ReadFailureTextTest, EveryFailureIsWordedAndNoneEscapes)
{
    test::LanguageScope english(u"en"_s);
    struct NotAStandardFailure { };
    const QString connection = u"auto.lpg_internet_required"_s;
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionError, u"refused"_s)), tr(connection)},
        {answered(500, R"({"message":"Server down"})"), tr(connection)},
        {std::make_exception_ptr(std::runtime_error("bad answer")), u"bad answer"_s},
        {std::make_exception_ptr(42), tr(u"auto.request_failed_status"_s, {{u"status"_s, u"—"_s}})},
        {std::make_exception_ptr(NotAStandardFailure{}), tr(u"auto.request_failed_status"_s, {{u"status"_s, u"—"_s}})},
    };
    for (const auto& [failure, expected] : cases) {
        QString words;
        EXPECT_NO_THROW(words = readFailureText(failure, connection)) << expected.toStdString();
        EXPECT_EQ(words.toStdString(), expected.toStdString());
        EXPECT_FALSE(words.isEmpty());
    }
}

} // namespace keyed_failure_test
} // namespace brovan
