#include "features/sales/providers/pos_returns_controller.h"

#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/utils/assign.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "features/sales/data/return_writes.h"
#include "features/sales/data/returns_known_here.h"
#include "features/sales/data/sales_return_models.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"
#include "features/sales/providers/sale_events.h"

#include <QPointer>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

PosReturnsController::PosReturnsController(QObject* parent) : FormController(parent)
{
    connect(this, &PosReturnsController::stateChanged, this, [this] {
        QList<QVariantMap> rows;
        for (const QVariant& v : items()) {
            QVariantMap row = v.toMap();
            row.remove(u"qtyText"_s);
            rows.append(row);
        }
        m_itemRows.setRows(std::move(rows));
    });
    // The sale looked up is the company's that was open: once another company's file is
    // (a switch, a reset), it goes with the quantities typed for it, so no return of it
    // (its customer, its products) is sent to the other company's server. A return being
    // posted keeps it until it ends.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        if (!m_submitting && m_sale)
            dropSale();
    });
}

void PosReturnsController::dropSale()
{
    m_sale.reset();
    m_quantities.clear();
    m_errors.clear();
    emit stateChanged();
}

QString PosReturnsController::returnQuantityText(int index) const
{
    const double q = storedQuantity(index);
    return q > 0 ? QString::number(q) : QString();
}

QString PosReturnsController::heading() const
{
    if (!m_sale)
        return {};
    return m_sale->contactName && !m_sale->contactName->isEmpty() ? *m_sale->contactName : t(u"auto.walk_in"_s);
}

QVariantList PosReturnsController::items() const
{
    QVariantList out;
    if (!m_sale)
        return out;
    for (int i = 0; i < int(m_sale->items.size()); ++i) {
        const LookedUpSaleItem& item = m_sale->items[size_t(i)];
        out.append(QVariantMap{{u"index"_s, i}, {u"description"_s, item.description},
            {u"soldText"_s, t(u"auto.sold_qty"_s, {{u"qty"_s, Fmt::qty(item.quantitySold)}})},
            {u"qtyText"_s, returnQuantityText(i)}});
    }
    return out;
}

void PosReturnsController::setRefundMethod(const QString& method)
{
    if (assignIfChanged(m_method, method))
        emit stateChanged();
}

void PosReturnsController::setRefundMode(const QString& mode)
{
    if (mode == m_mode || (mode == u"credit"_s && !saleHasContact()))
        return;
    m_mode = mode;
    emit stateChanged();
}

double PosReturnsController::refundTotal() const
{
    if (!m_sale)
        return 0;
    double sum = 0;
    for (int i = 0; i < int(m_sale->items.size()); ++i) {
        const double q = storedQuantity(i);
        if (q > 0) {
            const LookedUpSaleItem& item = m_sale->items[size_t(i)];
            sum += returnedLineValue(q, item.unitPrice, item.vatRate);
        }
    }
    return Rounding::halfUp(sum, 2);
}

double PosReturnsController::cashRefund() const
{
    if (!m_sale)
        return 0;
    const double value = refundTotal();
    // A credit note settles the sale's due first; a cash return gives money back first.
    // Either way no more goes back than came in; a server that does not say what was
    // paid is left to decide.
    double cash = value;
    if (m_mode == u"credit"_s && m_sale->contactId && m_sale->due)
        cash = value - std::min(value, *m_sale->due);
    if (m_sale->paid)
        cash = std::min(cash, *m_sale->paid);
    return Rounding::halfUp(std::max(0.0, cash), 2);
}

QString PosReturnsController::refundSplitText() const
{
    const double value = refundTotal();
    const double cash = cashRefund();
    if (value - cash < 0.005)
        return {};
    return t(u"auto.refund_cash_and_due"_s, {{u"cash"_s, Fmt::amount(cash)}, {u"due"_s, Fmt::amount(value - cash)}});
}

void PosReturnsController::setReturnQuantity(int index, const QString& text)
{
    if (!m_sale || index < 0 || index >= int(m_sale->items.size()))
        return;
    // A blank field returns none of the line; a text that is no quantity (or a negative
    // one) is refused with its reason and returns nothing until it is mended.
    const TypedNumber typed = checkTypedNumber(text, NumberRule::NonNegative, 0.0);
    if (typed.ok())
        m_errors.remove(index);
    else
        m_errors.insert(index, typed.error(m_sale->items[size_t(index)].description));
    // Capped at what is left to return; a return in doubt is retried as it went, past the cap.
    const double q = std::clamp(typed.value.value_or(0), 0.0, m_sale->items[size_t(index)].returnable());
    m_quantities.insert(index, q);
    emit stateChanged();
}

QString PosReturnsController::quantityError() const
{
    if (m_errors.isEmpty())
        return {};
    QList<int> keys = m_errors.keys();
    std::sort(keys.begin(), keys.end());
    return m_errors.value(keys.front());
}

void PosReturnsController::lookup(const QString& invoiceNumber)
{
    lookupNow(invoiceNumber);
}

QCoro::Task<> PosReturnsController::lookupNow(QString invoiceNumber)
{
    const QString number = invoiceNumber.trimmed();
    // Enter while a look-up runs is ignored like the disabled button.
    if (number.isEmpty() || m_lookingUp)
        co_return;
    m_lookingUp = true;
    m_sale.reset();
    m_quantities.clear();
    m_errors.clear();
    emit stateChanged();
    QPointer guard{this};
    std::optional<LookedUpSale> sale;
    std::exception_ptr failure;
    // Taken before the request: an answer that comes after a sign-out or a switch is the
    // sale of the company left, shown in the next one's session (and returned there).
    const ScopeTicket ticket;
    try {
        sale = co_await posOnlineRepositoryProvider().lookupSale(number);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    m_lookingUp = false;
    if (!ticket.holds()) {
        emit stateChanged();
        co_return;
    }
    if (failure)
        showInfo(t(u"ui_sales.error_x"_s, {{u"error"_s, failureText(failure)}}));
    m_sale = std::move(sale);
    if (m_sale) {
        ReturnsKnownHere::sales().fillReturned(m_sale->invoiceNumber, m_sale->items);
        ReturnsKnownHere::shareAcrossLines(m_sale->items, &LookedUpSaleItem::quantitySold);
        if (!m_sale->contactId)
            m_mode = u"cash"_s;
    }
    emit stateChanged();
}

bool PosReturnsController::returnInDoubt() const
{
    return m_sale && MoneyWrites::heldUnder(saleReturnWritePrefix(m_sale->invoiceNumber)).has_value();
}

std::optional<PosReturnRequest> PosReturnsController::currentRequest(const QString& note) const
{
    if (!m_sale)
        return std::nullopt;
    PosReturnRequest r;
    for (int i = 0; i < int(m_sale->items.size()); ++i) {
        const double q = storedQuantity(i);
        if (q <= 0)
            continue;
        const LookedUpSaleItem& item = m_sale->items[size_t(i)];
        r.items.push_back({item.productId, item.description, q, item.unitPrice, item.vatRate});
    }
    r.contactId = m_sale->contactId;
    const QString trimmed = note.trimmed();
    if (!trimmed.isEmpty())
        r.note = trimmed;
    r.originalInvoiceNumber = m_sale->invoiceNumber;
    r.paymentMethod = m_method;
    r.refundMode = m_sale->contactId ? m_mode : u"cash"_s;
    return r;
}

QString PosReturnsController::writeKeyFor(const PosReturnRequest& request)
{
    QList<ReturnLine> lines;
    for (const PosReturnItem& item : request.items)
        lines.append(ReturnLine{item.productId, item.description, item.quantity, item.unitPrice, item.vatRate});
    return saleReturnWriteKey(request.originalInvoiceNumber, lines);
}

void PosReturnsController::submit(const QString& note)
{
    submitNow(note);
}

QCoro::Task<> PosReturnsController::submitNow(QString note)
{
    const std::optional<PosReturnRequest> request = currentRequest(note);
    if (!request || m_submitting)
        co_return;
    // Nothing typed (nothing may be left once the server counts the lost return): the
    // return in doubt, if one is, goes again on its own.
    const bool retryOnly = request->items.empty();
    // This return of these lines, whichever screen sent it first: while its answer is in
    // doubt the request sent then goes again, note and method as they were.
    const MoneyFigures sent{refundTotal(), int(request->items.size()), std::nullopt};
    const QString key = writeKeyFor(*request);
    // With nothing typed, whatever return of the sale is held goes; else the one held
    // before this return, if any.
    const QString prefix = saleReturnWritePrefix(request->originalInvoiceNumber);
    const std::optional<MoneyAttempt> earlier = retryOnly ? MoneyWrites::heldUnder(prefix) : heldReturnFirst(key, prefix);
    if (retryOnly && !earlier) {
        showInfo(t(u"auto.select_items_to_return"_s));
        co_return;
    }
    m_submitting = true;
    emit stateChanged();
    // Another company's file opened while the return is posted leaves the sale until the
    // answer is in; then it goes, whatever the answer, so a failed post is not sent again
    // from here to the other company's server.
    const quint64 epoch = DbEpoch::instance().value();
    QPointer guard{this};
    std::exception_ptr failure;
    bool ended = false;
    // The session the write goes out in: its answer is that session's alone.
    const SessionTicket session;
    std::optional<MoneyOutcome<PosReturnResult>> outcome;
    try {
        outcome = co_await sendReturnOrHeld<PosReturnResult>(earlier, key,
            [&] { return PosOnlineRepository::returnBody(QString(), *request); },
            [](QJsonObject body) { return posOnlineRepositoryProvider().sendReturn(std::move(body)); });
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: nothing went, and there is nobody to tell.
        ended = true;
    } catch (...) {
        failure = std::current_exception();
    }
    const bool another = outcome && !earlier
        && MoneyWrites::answersAnotherRequest(
            outcome->attempt.resend, sent, MoneyFigures{outcome->answer.refund, std::nullopt, std::nullopt});
    // The file open now is another company's: its invoice of the same number is another
    // sale, neither counted against by this return nor looked up under its message.
    const bool fileChanged = DbEpoch::instance().value() != epoch;
    if (outcome) {
        SaleEvents::instance().notifyBalancesChanged(); // the refund or credit moved the customer's balance
        // What the server booked (this return, or the earlier one sent first) counts
        // against the sale for a server whose look-up does not say what was returned.
        if (!another && !fileChanged)
            ReturnsKnownHere::sales().addSent(request->originalInvoiceNumber, outcome->attempt.body);
    }
    if (!guard)
        co_return;
    m_submitting = false;
    if (fileChanged)
        dropSale();
    // Never sent, or answered after a sign-out or a switch: whoever works on now is told
    // nothing of it. A return booked in this file still lets its sale go, so it is not
    // sent a second time.
    if (ended || !session) {
        if (outcome && !fileChanged)
            dropSale();
        emit stateChanged();
        co_return;
    }
    if (failure) {
        showError(t(u"ui_sales.error_x"_s, {{u"error"_s, failureText(failure)}}));
        emit stateChanged();
        co_return;
    }
    // The money the server gave back, to the paisa and in the interface's digits (what
    // came off the sale's due instead is said apart: it is no money paid out).
    const QString amount = Fmt::amount(outcome->answer.cashRefund.value_or(outcome->answer.refund));
    if (earlier && !retryOnly) {
        showError(t(u"auto.earlier_return_sent_first"_s, {{u"amount"_s, amount}}));
        emit stateChanged();
        if (!fileChanged)
            lookupNow(request->originalInvoiceNumber);
        co_return;
    }
    if (another) {
        // The server holds another return under this request: that one is recorded, this
        // one is not; the sale is looked up anew.
        showError(t(u"auto.earlier_sales_return_recorded"_s, {{u"amount"_s, amount}}));
        emit stateChanged();
        if (!fileChanged)
            lookupNow(request->originalInvoiceNumber);
        co_return;
    }
    if (retryOnly)
        showSuccess(t(u"auto.return_in_doubt_settled"_s, {{u"amount"_s, amount}}));
    else if (outcome->attempt.changed)
        showInfo(t(u"auto.return_recorded_as_first_sent"_s, {{u"amount"_s, amount}}));
    else if (outcome->answer.creditApplied > 0.005)
        showSuccess(t(u"auto.return_processed_due"_s,
            {{u"amount"_s, amount}, {u"due"_s, Fmt::amount(outcome->answer.creditApplied)}}));
    else
        showSuccess(t(u"auto.return_processed"_s, {{u"amount"_s, amount}}));
    dropSale();
    ++m_cleared;
    emit cleared();
}

} // namespace brovan
