#include "core/utils/currency_format_provider.h"

#include "core/network/api_client.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"

#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
bool s_started = false;
} // namespace

bool CurrencyFormatProvider::started()
{
    return s_started;
}

void CurrencyFormatProvider::resetForTests()
{
    s_started = false;
}

void CurrencyFormatProvider::ensureLoaded()
{
    if (s_started)
        return;
    load();
}

QCoro::Task<> CurrencyFormatProvider::load()
{
    if (s_started)
        co_return;
    s_started = true;
    QJsonValue settings;
    bool ok = false;
    try {
        const ApiResponse response = co_await ApiClient::instance().getData(u"/settings"_s);
        settings = ApiClient::unwrap(response);
        ok = true;
    } catch (const std::exception&) {
        // No connection, an error status, a refused guard: the format stays as it is.
    }
    if (ok && settings.isObject()) {
        Fmt::applySettings(settings.toObject().toVariantMap());
        BusinessDay::applySettings(settings.toObject().toVariantMap());
    }
}

} // namespace brovan
