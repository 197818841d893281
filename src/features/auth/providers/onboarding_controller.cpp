/*
 * Holds the answers of a four-step wizard and sends them in one request at the end. The page edits
 * the fields, submit checks the current step and moves on, and on the last step it starts finish,
 * which posts body and then clears what the gate holds as owed. Choices and navigation are refused
 * while busy, so the step stays put until the answer is in.
 */
#include "features/auth/providers/onboarding_controller.h"

#include "core/auth/session_hooks.h"
#include "core/database/scope_ticket.h"
#include "core/network/api_error.h"
#include "core/utils/typed_number.h"
#include "features/auth/data/onboarding_api.h"
#include "features/auth/providers/onboarding_gate.h"

#include <QPointer>
#include <QVariantMap>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// Read as every typed number is: the field shows Bengali digits on Bengali pages.
std::optional<double> parseRate(const QString& text)
{
    return readTypedNumber(text.trimmed());
}
} // namespace

QStringList OnboardingController::tradeCodes()
{
    // Each code is also the tail of a translation key: reviewRows joins it to "onboarding.trade_",
    // so a new code needs its text as well.
    return {u"retail"_s, u"grocery"_s, u"wholesale"_s, u"electronics"_s, u"pharmacy"_s, u"restaurant"_s, u"service"_s,
        u"distribution"_s, u"motorcycle"_s, u"garments"_s, u"building_materials"_s, u"agri"_s, u"general"_s};
}

OnboardingController::OnboardingController(QObject* parent)
    : AuthFormController(parent)
{
}

void OnboardingController::propose(const QString& name, const QString& phone)
{
    // Replaces whatever the two fields hold, typed text included, so it belongs before the user
    // starts editing.
    m_name = name;
    m_phone = phone;
    emit inputsChanged();
}

void OnboardingController::setBusinessType(const QString& code)
{
    // Setting the same value again emits nothing, which keeps a two-way binding from answering
    // itself.
    if (busy() || m_businessType == code)
        return;
    m_businessType = code;
    emit inputsChanged();
}

void OnboardingController::setVatRegistered(bool on)
{
    if (busy() || m_vatRegistered == on)
        return;
    m_vatRegistered = on;
    emit inputsChanged();
}

void OnboardingController::setFiscalStartMonth(int m)
{
    // A month outside 1 to 12 is ignored and the old one kept, so reviewRows can build its month
    // key from the number unchecked.
    if (busy() || m < 1 || m > 12 || m_fiscalMonth == m)
        return;
    m_fiscalMonth = m;
    emit inputsChanged();
}

QString OnboardingController::vatRateError() const
{
    if (!m_vatRegistered)
        return {};
    const auto rate = parseRate(m_vatRate);
    // The empty optional is tested first, since reading it would be undefined. Both ends are
    // allowed: 0 and 100 pass, 100.5 does not.
    if (!rate || *rate < 0 || *rate > 100)
        return t(u"onboarding.vat_rate_invalid"_s);
    return {};
}

void OnboardingController::submit()
{
    if (busy())
        return;
    // Step 3 has no check here; a bad VAT rate lets the user reach the review and is refused in
    // finish.
    if (m_step == 1 && m_name.trimmed().isEmpty()) {
        showError(t(u"onboarding.name_required"_s));
        return;
    }
    if (m_step == 2 && m_businessType.isEmpty()) {
        showError(t(u"onboarding.trade_required"_s));
        return;
    }
    if (m_step == 4) {
        // The returned task is dropped on purpose of the call's shape: a QCoro task starts at once
        // and runs to its end without its handle.
        finish();
        return;
    }
    ++m_step;
    emit stepChanged();
}

void OnboardingController::back()
{
    if (busy() || m_step <= 1)
        return;
    --m_step;
    emit stepChanged();
}

void OnboardingController::later()
{
    if (busy())
        return;
    // Nothing is sent, so the server still counts the set-up as open.
    OnboardingGate::setOwed(std::nullopt);
}

QVariantList OnboardingController::reviewRows() const
{
    QVariantList rows;
    // Labels arrive as translation keys and are translated here, but values must come ready to
    // show.
    auto add = [&rows](const QString& label, const QString& value) {
        rows << QVariantMap{{u"label"_s, t(label)}, {u"value"_s, value}};
    };
    add(u"onboarding.row_company"_s, m_name.trimmed());
    if (!m_nameBn.trimmed().isEmpty())
        add(u"onboarding.row_name_bn"_s, m_nameBn.trimmed());
    // The dash covers a call made before a trade is chosen, when the joined key would end in
    // nothing.
    add(u"onboarding.row_trade"_s, m_businessType.isEmpty() ? u"—"_s : t(u"onboarding.trade_"_s + m_businessType));
    if (!m_phone.trimmed().isEmpty())
        add(u"onboarding.row_phone"_s, m_phone.trimmed());
    if (!m_address.trimmed().isEmpty())
        add(u"onboarding.row_address"_s, m_address.trimmed());
    add(u"onboarding.row_vat"_s, m_vatRegistered ? m_vatRate.trimmed() + u'%' : t(u"onboarding.vat_not_registered"_s));
    add(u"onboarding.row_fiscal"_s, t(u"onboarding.month_%1"_s.arg(m_fiscalMonth)));
    return rows;
}

QJsonObject OnboardingController::body() const
{
    QJsonObject b{{u"name"_s, m_name.trimmed()}, {u"nameBn"_s, m_nameBn.trimmed()}, {u"phone"_s, m_phone.trimmed()},
        {u"address"_s, m_address.trimmed()}, {u"businessType"_s, m_businessType}, {u"vatRegistered"_s, m_vatRegistered},
        {u"fiscalYearStartMonth"_s, m_fiscalMonth}};
    // The rate is left out altogether when VAT is off. Through finish the fallback is not reached,
    // because vatRateError has already refused an unreadable rate; it serves only a direct call of
    // body.
    if (m_vatRegistered)
        b.insert(u"defaultVatRate"_s, parseRate(m_vatRate).value_or(15.0));
    return b;
}

QCoro::Task<> OnboardingController::finish()
{
    // What is sent is what the review shows: an unreadable rate is refused here
    // instead of quietly becoming 15 %.
    if (const QString err = vatRateError(); !err.isEmpty()) {
        showError(err);
        co_return;
    }
    QPointer guard{this};
    setBusy(true);
    clearError();
    // Only the session that sent the set-up is settled by its answer: after a sign-out
    // and a sign-in to another company on its way, that company's own mark stays.
    const SessionTicket session;
    bool ok = false;
    try {
        // The body is built before the coroutine suspends, so text edited during the request does
        // not change what is sent.
        co_await OnboardingApi::complete(body());
        ok = true;
    } catch (const std::exception&) {
    }
    // This part uses no member of the form, so it also runs when the page closed during the
    // request.
    if (ok && session) {
        auto& hooks = SessionHooks::instance();
        if (hooks.syncNow)
            hooks.syncNow(true); // runs on; its outcome is reported by the sync status
        OnboardingGate::setOwed(std::nullopt);
    }
    // Tested only after setOwed, whose changed signal may lead the view to drop the wizard and
    // this object with it.
    if (!guard)
        co_return;
    if (ok)
        emit saved();
    else
        showError(t(u"onboarding.finish_failed"_s));
    setBusy(false);
}

} // namespace brovan
