// The one line an HR screen shows for a failure.
#include "features/hr/data/hr_errors.h"

#include "core/l10n/localization.h"
#include "core/network/api_error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace hr_errors_test {

// Checks which single line hrErrorMessage picks for each kind of failure. answered wraps a status
// and a body in an ApiError as a server's reply; other cases carry no reply or are not ApiErrors
// at all. Expected texts come from the same translations the code under test uses.
std::exception_ptr answered(int status, const QJsonValue& body)
{
    ApiResponse r;
    r.status = status;
    r.body = body;
    return std::make_exception_ptr(ApiError(ApiError::Kind::BadResponse, u"bad"_s, r));
}

QString t(const char* key)
{
    return Localization::instance().t(QString::fromUtf8(key));
}

TEST(HrErrorsTest, EachFailureReadsAsTheHrScreensShowIt)
{
    const QString failed = t("ui_hr.errors.failed");
    const QString offline = t("ui_hr.errors.offline_write");
    // An unknown key comes back as itself. Without this check, missing translations would make
    // both sides the same bare key and the cases would pass.
    ASSERT_NE(failed, u"ui_hr.errors.failed"_s) << "the texts are translated";
    // Usable text from the server wins, and an empty text, an empty list or a plain-text body
    // falls back to the general failure. The offline line is expected only where no answer
    // arrived, as with the refused connection and the time-out.
    struct Case {
        const char* what;
        std::exception_ptr error;
        QString expected;
    } cases[] = {
        {"a list of messages, one per line",
            answered(422, QJsonObject{{u"message"_s, QJsonArray{u"name is required"_s, u"salary must be positive"_s}}}),
            u"name is required\nsalary must be positive"_s},
        {"the server's text", answered(409, QJsonObject{{u"message"_s, u"already paid"_s}}), u"already paid"_s},
        {"an empty text", answered(500, QJsonObject{{u"message"_s, u""_s}}), failed},
        {"an empty list", answered(422, QJsonObject{{u"message"_s, QJsonArray{}}}), failed},
        {"a 404 in plain text", answered(404, QJsonValue(u"Not Found"_s)), failed},
        {"no connection", std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionError, u"refused"_s)), offline},
        {"a time-out before any answer", std::make_exception_ptr(ApiError(ApiError::Kind::ReceiveTimeout, u"late"_s)),
            offline},
        {"the application's own failure", std::make_exception_ptr(std::runtime_error("state check")), failed},
        {"an HR failure with its own text", std::make_exception_ptr(HrFailure(u"not yet synced"_s)), u"not yet synced"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hrErrorMessage(c.error), c.expected) << c.what;
}

} // namespace hr_errors_test
} // namespace brovan
