#include "features/accounting/providers/exchange_rate_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/database_provider.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"

#include <QTimer>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

struct Currency {
    const char16_t* code;
    const char16_t* name;
    const char16_t* flag;
};

// The currencies the screen offers, in its order; each name is shown in the interface's
// language (the English name stands when no text is found).
const Currency kCurrencies[] = {
    {u"USD", u"US Dollar", u"🇺🇸"},
    {u"EUR", u"Euro", u"🇪🇺"},
    {u"GBP", u"British Pound", u"🇬🇧"},
    {u"INR", u"Indian Rupee", u"🇮🇳"},
    {u"AED", u"UAE Dirham", u"🇦🇪"},
    {u"SAR", u"Saudi Riyal", u"🇸🇦"},
    {u"SGD", u"Singapore Dollar", u"🇸🇬"},
    {u"MYR", u"Malaysian Ringgit", u"🇲🇾"},
};

QString currencyName(const Currency& c)
{
    const QString key = u"fx.currency."_s + QString::fromUtf16(c.code);
    const QString text = Localization::instance().t(key);
    return text.isEmpty() || text == key ? QString::fromUtf16(c.name) : text;
}

} // namespace

ExchangeRateController::ExchangeRateController(QObject* parent) : QObject(parent), m_db(&databaseProvider())
{
    m_rows = ExchangeRateApi(*m_db).watchCached(this);
    connect(m_rows, &LiveQueryBase::changed, this, [this] {
        m_ready = true;
        emit ratesChanged();
    });
    connect(&Localization::instance(), &Localization::languageChanged, this, &ExchangeRateController::ratesChanged);
    // Once the screen is up.
    QTimer::singleShot(0, this, &ExchangeRateController::refresh);
}

QVariantList ExchangeRateController::currencies()
{
    QVariantList out;
    for (const Currency& c : kCurrencies)
        out << QVariantMap{{u"code"_s, QString::fromUtf16(c.code)}, {u"name"_s, currencyName(c)},
            {u"flag"_s, QString::fromUtf16(c.flag)}};
    return out;
}

QVariantList ExchangeRateController::tiles() const
{
    const QHash<QString, ExchangeRate> latest = ExchangeRateApi::latestRatesByCurrency(m_rows->value());
    QVariantList out;
    for (const QVariant& v : currencies()) {
        QVariantMap tile = v.toMap();
        const auto it = latest.constFind(tile.value(u"code"_s).toString());
        tile.insert(u"hasRate"_s, it != latest.constEnd());
        if (it != latest.constEnd()) {
            tile.insert(u"rate"_s, it->rate);
            // Four decimals, rounded half up as every shown figure is: the dialog is
            // filled with the same text the tile shows.
            const QString rateText = Fmt::fixed(it->rate, 4);
            tile.insert(u"rateText"_s, rateText);
            tile.insert(u"rateShown"_s, Fmt::localiseDigits(rateText));
            tile.insert(u"deviceOnly"_s, !it->remoteId.has_value());
            tile.insert(u"dateText"_s, Fmt::date(it->effectiveDate));
        }
        out << tile;
    }
    return out;
}

void ExchangeRateController::refresh()
{
    if (m_loading)
        return;
    runRefresh();
}

QCoro::Task<void> ExchangeRateController::runRefresh()
{
    QPointer<ExchangeRateController> guard(this);
    m_loading = true;
    emit stateChanged();
    bool failed = false;
    try {
        if (m_db)
            co_await ExchangeRateApi(*m_db).refresh();
    } catch (...) {
        failed = true;
    }
    if (!guard)
        co_return;
    m_offline = failed;
    m_loading = false;
    emit stateChanged();
}

QString ExchangeRateController::rateError(const QString& text) const
{
    const TypedNumber n = checkTypedNumber(text, NumberRule::Positive);
    return n.ok() ? QString() : n.error();
}

bool ExchangeRateController::save(const QString& code, const QString& text)
{
    const TypedNumber n = checkTypedNumber(text, NumberRule::Positive);
    if (!n.ok() || code.trimmed().isEmpty() || m_saving)
        return false;
    // A rate has no key of its own: the screen's key, which the menu asks to open it,
    // is checked here too, so a profile that lost it while the screen was open saves nothing.
    if (!AccessControlProvider::instance().can(u"accounting.account.view"_s)) {
        emit saveFailed(Localization::instance().t(u"auto.no_permission"_s));
        return false;
    }
    runSave(code, *n.value);
    return true;
}

QCoro::Task<void> ExchangeRateController::runSave(QString code, double rate)
{
    QPointer<ExchangeRateController> guard(this);
    m_saving = true;
    emit stateChanged();
    bool ok = true;
    try {
        if (!m_db)
            throw std::runtime_error("no database");
        co_await ExchangeRateApi(*m_db).create(code, QDateTime::currentDateTime(), rate);
    } catch (...) {
        ok = false;
    }
    if (!guard)
        co_return;
    m_saving = false;
    emit stateChanged();
    if (ok)
        emit saved(code);
    else
        emit saveFailed(Localization::instance().t(u"fx.save_failed_online_only"_s));
}

} // namespace brovan
