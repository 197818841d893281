/*
 * Asks the server whether the company set-up is still open, and sends the finished one. The two
 * calls treat failure differently: the question swallows a std::exception and answers false, while
 * the submission lets it through, so whoever awaits it must catch.
 */
#include "features/auth/data/onboarding_api.h"

#include "core/network/api_client.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QCoro::Task<bool> OnboardingApi::needsOnboarding()
{
    QJsonValue body;
    bool failed = false;
    try {
        const QString path = u"/settings"_s;
        const ApiResponse response = co_await ApiClient::instance().getData(path);
        body = response.body;
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed)
        co_return false;
    QJsonValue v = ApiClient::answerOf(body);
    // An answer may be wrapped twice.
    if (v.isObject() && v.toObject().value(u"data"_s).isObject())
        v = v.toObject().value(u"data"_s);
    if (!v.isObject())
        co_return false;
    const QJsonObject settings = v.toObject();
    // An absent key is kept apart from a null one: {} answers false, a null value answers true,
    // and a timestamp answers false.
    if (!settings.contains(u"onboardingCompletedAt"_s))
        co_return false;
    co_return settings.value(u"onboardingCompletedAt"_s).isNull();
}

QCoro::Task<> OnboardingApi::complete(QJsonObject body)
{
    const QString path = u"/settings/complete-onboarding"_s;
    co_await ApiClient::instance().postData(path, body);
}

} // namespace brovan
