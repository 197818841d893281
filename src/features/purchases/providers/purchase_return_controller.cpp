#include "features/purchases/providers/purchase_return_controller.h"

#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/network/money_write.h"
#include "core/network/return_exception.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "features/purchases/providers/purchase_return_providers.h"
#include "features/sales/data/return_writes.h"
#include "features/sales/data/returns_known_here.h"
#include "features/sales/providers/remote_list_state.h"
#include "features/sales/providers/return_choice.h"

#include <QPointer>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// A return sends goods back against a purchase: the purchase key, which the menu opens
// the returns with as well.
const QString purchaseReturnKey = u"purchasing.purchase.create"_s;

} // namespace

void PurchaseReturnController::setGrnId(const QString& id)
{
    if (assignIfChanged(m_grnId, id))
        emit changed();
}

QString PurchaseReturnController::requestKey(const QString& grnId, const QList<PurchaseReturnLine>& lines)
{
    return requestKeyPrefix(grnId) + returnLinesKey(lines);
}

QString PurchaseReturnController::requestKeyPrefix(const QString& grnId)
{
    return u"purchase-return|"_s + grnId + u'|';
}

QVariantList PurchaseReturnController::items() const
{
    return returnLineRows(m_steps, m_document, u"receivedLine"_s, [](const GrnLookupItem& item) {
        QString received = t(u"auto.received_rate_summary"_s,
            {{u"qty"_s, ReturnSteps::text(item.quantityReceived)}, {u"rate"_s, returnMoneyText(item.unitCost)}});
        if (item.vatRate.value_or(0) > 0)
            received += lineVatNote(*item.vatRate);
        return received;
    });
}

double PurchaseReturnController::returnTotal() const
{
    if (!m_document)
        return 0;
    double sum = 0;
    forEachChosenLine(m_steps, m_document->items, [&sum](const GrnLookupItem& item, double q) {
        sum += q * item.unitCost * (1 + item.vatRate.value_or(0) / 100);
    });
    return sum;
}

QString PurchaseReturnController::submitLabel() const
{
    return t(u"auto.return_amount_action"_s, {{u"amount"_s, returnMoneyText(returnTotal())}});
}

QList<PurchaseReturnLine> PurchaseReturnController::returnLines() const
{
    return chosenReturnLines<PurchaseReturnLine>(m_steps, m_document, [](const GrnLookupItem& item, double q) {
        return PurchaseReturnLine{item.productId, item.description, q, item.unitCost, item.vatRate};
    });
}

QCoro::Task<> PurchaseReturnController::runLookup()
{
    setErrorText(QString());
    m_document.reset();
    m_steps.clear();
    std::optional<GrnLookup> found;
    co_await runLoad(this, &m_lookup,
        {.fetch = [&found, grnId = m_grnId]() -> QCoro::Task<> {
            found = co_await PurchaseReturnProviders::purchaseReturnRepositoryProvider().lookupGrn(grnId);
        },
            // A failure's words are the form's error line, worded anew on each switch of
            // language while it shows. A note answered while the company's file was put
            // away (a switch, a reset) is the other company's: it is not shown, and no
            // error is (the load's error is empty then).
            .store = [this, &found, grnId = m_grnId](bool ok) {
                if (ok && found) {
                    // A server whose note does not say what earlier returns took back:
                    // the returns made here count, so the same goods do not go twice.
                    ReturnsKnownHere::purchases().fillReturned(grnId, found->items);
                    found->shareReturnedByProduct();
                    m_document = found;
                } else {
                    setError(m_lookup.error);
                }
            },
            .changed = [this] { emit changed(); }});
}

QCoro::Task<bool> PurchaseReturnController::runSubmit()
{
    if (!m_document || busy())
        co_return false;
    if (!m_document->contactId) {
        showError(t(u"auto.grn_no_supplier_no_return"_s));
        co_return false;
    }
    const QList<PurchaseReturnLine> lines = returnLines();
    if (lines.isEmpty()) {
        showInfo(t(u"auto.select_at_least_one_item_return"_s));
        co_return false;
    }
    if (refuseWithout(purchaseReturnKey))
        co_return false;
    QPointer guard{this};
    setBusy(true);
    // Another company's file opened while the return is posted: once the answer is in the
    // note goes, whatever the answer, so a failed post is not sent again from here to the
    // other company's server.
    const quint64 epoch = DbEpoch::instance().value();
    const GrnLookup grn = *m_document;
    const QString grnId = m_grnId;
    // This return of these lines: while its answer is in doubt the request sent then goes
    // again (its note as it was), also from a form opened anew. Another return of the
    // note (other lines) is another write, sent only once none of the note is in doubt.
    const MoneyFigures sent{returnTotal(), int(lines.size()), std::nullopt};
    const QString key = requestKey(m_grnId, lines);
    const std::optional<MoneyAttempt> earlier = heldReturnFirst(key, requestKeyPrefix(m_grnId));
    std::optional<MoneyOutcome<PurchaseReturnRow>> outcome;
    QString failure;
    bool ended = false;
    // The session the write goes out in: its answer is that session's alone.
    const SessionTicket session;
    try {
        outcome = co_await sendReturnOrHeld<PurchaseReturnRow>(earlier, key,
            [&] { return PurchaseReturnRepository::returnBody(*grn.contactId, lines, m_note, grn.id, grn.warehouseId); },
            [](QJsonObject body) {
                return PurchaseReturnProviders::purchaseReturnRepositoryProvider().sendReturn(std::move(body));
            });
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: nothing went, and there is nobody to tell.
        ended = true;
    } catch (...) {
        failure = ReturnException::from(std::current_exception(), PurchaseReturnRepository::failureTexts()).message();
    }
    const bool another = outcome && !earlier && MoneyWrites::answersAnotherRequest(outcome->attempt.resend, sent,
        MoneyFigures{outcome->answer.total, outcome->answer.lineCount, std::nullopt});
    if (outcome)
        PurchaseReturnProviders::invalidatePurchaseReturns();
    // The file open now is another company's: its note of the same server id, if any, is
    // another note, neither counted against by this return nor read under its message.
    const bool fileChanged = DbEpoch::instance().value() != epoch;
    // What the server booked (this return, or the earlier one sent first) counts against
    // the note for a server whose note does not say what was returned.
    if (outcome && !another && !fileChanged)
        ReturnsKnownHere::purchases().addSent(grnId, outcome->attempt.body);
    if (!guard)
        co_return outcome.has_value();
    if (!settleAnswer(outcome.has_value(), ended, session, fileChanged, failure))
        co_return false;
    const PurchaseReturnRow* recorded = &outcome->answer;
    if (earlier) {
        showError(t(u"auto.earlier_purchase_return_sent_first"_s,
            {{u"number"_s, recorded->number}, {u"amount"_s, Fmt::amount(std::abs(recorded->total))}}));
        if (!fileChanged)
            runLookup();
        co_return false;
    }
    if (another) {
        // The server answered with another return than this one: that one is recorded,
        // this one is not. The write is settled, so the next press sends this return as
        // a new one, against the note read anew.
        showError(t(u"auto.earlier_purchase_return_recorded"_s,
            {{u"number"_s, recorded->number}, {u"amount"_s, returnMoneyText(std::abs(recorded->total))}}));
        if (!fileChanged)
            runLookup();
        co_return false;
    }
    const bool changedSince = outcome->attempt.changed;
    // Booked: the note and its quantities go, so a page that cannot close itself does
    // not send the same goods back a second time.
    dropDocument();
    if (changedSince)
        showInfo(t(u"auto.purchase_return_recorded_as_first_sent"_s));
    else
        showSuccess(t(u"auto.purchase_return_completed"_s));
    emit completed();
    co_return true;
}

PurchaseReturnsListController::PurchaseReturnsListController(QObject* parent) : FormController(parent)
{
    // The list of the company open now: another company's file brings its own.
    m_value.hold([](QObject* watcher) { return PurchaseReturnProviders::purchaseReturnsProvider(watcher); });
    connect(&m_value, &HeldServerValue::changed, this, &PurchaseReturnsListController::rebuild);
    rebuild();
}

bool PurchaseReturnsListController::loading() const
{
    return RemoteList::loading(m_value);
}

QString PurchaseReturnsListController::loadError() const
{
    return RemoteList::error(m_value);
}

void PurchaseReturnsListController::rebuild()
{
    m_rows = PurchaseReturnProviders::returnsOf(m_value);
    emit changed();
}

QVariantMap PurchaseReturnsListController::row(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    const PurchaseReturnRow& r = m_rows[index];
    return QVariantMap{{u"id"_s, r.id}, {u"number"_s, r.number}, {u"supplier"_s, r.supplierName.value_or(t(u"auto.supplier"_s))},
        {u"date"_s, r.date}, {u"amountText"_s, Fmt::moneyAbs(r.total)}};
}

void PurchaseReturnsListController::retry()
{
    PurchaseReturnProviders::invalidatePurchaseReturns();
}

} // namespace brovan
