#include "features/sales/providers/sales_return_controller.h"

#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/utils/assign.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "core/network/return_exception.h"
#include "features/sales/data/return_writes.h"
#include "features/sales/data/returns_known_here.h"
#include "features/sales/domain/new_sale_rules.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "features/sales/providers/return_choice.h"
#include "features/sales/providers/sale_events.h"
#include "features/sales/providers/sales_order_providers.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// A refund gives money back: the invoice key that the menu opens the screen with.
const QString returnKey = u"accounting.invoice.create"_s;

} // namespace

QString SalesReturnController::qtyText(double q)
{
    return ReturnSteps::text(q);
}

void SalesReturnController::setInvoiceNumber(const QString& n)
{
    if (assignIfChanged(m_invoiceNumber, n))
        emit changed();
}

QString SalesReturnController::saleHeadline() const
{
    if (!m_document)
        return {};
    // The sale's day as every screen shows a day, in the page's digits.
    const QDate day = QDate::fromString(m_document->invoiceDate.left(10), Qt::ISODate);
    return m_document->invoiceNumber + u" · "_s + (day.isValid() ? Fmt::date(day) : Fmt::localiseDigits(m_document->invoiceDate));
}

QString SalesReturnController::customerLine() const
{
    if (!m_document)
        return {};
    return t(u"auto.customer_label"_s, {{u"name"_s, m_document->contactName.value_or(t(u"auto.walk_in"_s))}});
}

QString SalesReturnController::totalLine() const
{
    return m_document ? t(u"auto.original_invoice_total_amount"_s, {{u"amount"_s, returnMoneyText(m_document->total)}}) : QString();
}

QVariantList SalesReturnController::items() const
{
    return returnLineRows(m_steps, m_document, u"soldLine"_s, [](const SaleLookupItem& item) {
        QString sold = t(u"auto.sold_qty_price"_s, {{u"qty"_s, qtyText(item.quantitySold)}, {u"price"_s, returnMoneyText(item.unitPrice)}});
        if (item.vatRate > 0)
            sold += lineVatNote(item.vatRate);
        return sold;
    });
}

void SalesReturnController::chooseRefundMode(const QString& mode)
{
    if (mode != u"cash"_s && mode != u"credit"_s)
        return;
    if (mode == u"credit"_s && !creditAllowed())
        return;
    if (assignIfChanged(m_refundMode, mode))
        emit changed();
}

void SalesReturnController::setRefundMethod(const QString& method)
{
    if (assignIfChanged(m_refundMethod, NewSaleRules::methodOrCash(method)))
        emit changed();
}

QStringList SalesReturnController::refundMethods() const
{
    return {u"cash"_s, u"card"_s, u"bkash"_s, u"nagad"_s, u"rocket"_s, u"bank_transfer"_s, u"cheque"_s};
}

double SalesReturnController::refundTotal() const
{
    if (!m_document)
        return 0;
    double sum = 0;
    forEachChosenLine(m_steps, m_document->items,
        [&sum](const SaleLookupItem& item, double q) { sum += returnedLineValue(q, item.unitPrice, item.vatRate); });
    // To the paisa as the server books it: a return in doubt is known again by this figure.
    return Rounding::halfUp(sum, 2);
}

QString SalesReturnController::submitLabel() const
{
    const bool credit = m_refundMode == u"credit"_s;
    // Cash goes back only as far as it came in; the rest of the refund cancels the due.
    const double amount = !credit && m_document && m_document->paid ? std::min(refundTotal(), *m_document->paid) : refundTotal();
    return t(credit ? u"auto.issue_credit_note_amount"_s : u"auto.give_refund_amount"_s, {{u"amount"_s, returnMoneyText(amount)}});
}

bool SalesReturnController::returnInDoubt() const
{
    return m_document && MoneyWrites::heldUnder(saleReturnWritePrefix(m_document->invoiceNumber)).has_value();
}

QList<ReturnLine> SalesReturnController::returnLines() const
{
    return chosenReturnLines<ReturnLine>(m_steps, m_document, [](const SaleLookupItem& item, double q) {
        return ReturnLine{item.productId, item.description, q, item.unitPrice, item.vatRate};
    });
}

QCoro::Task<> SalesReturnController::runLookup()
{
    const QString number = m_invoiceNumber.trimmed();
    // A look-up replaces the sale on the screen: not while a return of it is posted.
    if (number.isEmpty() || !canLookUp())
        co_return;
    QPointer guard{this};
    m_lookingUp = true;
    setErrorText(QString());
    m_document.reset();
    m_steps.clear();
    emit changed();
    std::optional<SaleLookup> found;
    LoadError failure;
    // Taken before the request: an answer that comes after a sign-out or a switch is the
    // sale of the company left, shown in the next one's session (and returned there).
    const ScopeTicket ticket;
    try {
        found = co_await SalesOrderProviders::salesReturnRepositoryProvider().lookupSale(number);
    } catch (...) {
        failure.setFailure(std::current_exception());
    }
    if (!guard)
        co_return;
    if (!ticket.holds()) {
        m_lookingUp = false;
        emit changed();
        co_return;
    }
    if (found) {
        ReturnsKnownHere::sales().fillReturned(found->invoiceNumber, found->items);
        ReturnsKnownHere::shareAcrossLines(found->items, &SaleLookupItem::quantitySold);
        m_document = found;
        if (!m_document->contactId)
            m_refundMode = u"cash"_s;
    } else {
        // The form's error line, worded anew on each switch of language while it shows.
        setError(failure);
    }
    m_lookingUp = false;
    emit changed();
}

QCoro::Task<bool> SalesReturnController::runSubmit()
{
    if (!m_document || busy())
        co_return false;
    const QList<ReturnLine> lines = returnLines();
    // With nothing chosen, a return of the sale in doubt is still sent again as it went
    // (below): past the cap, which may already count it.
    if (lines.isEmpty() && !returnInDoubt()) {
        showInfo(t(u"auto.select_item_to_return"_s));
        co_return false;
    }
    if (refuseWithout(returnKey))
        co_return false;
    QPointer guard{this};
    setBusy(true);
    // Another company's file opened while the return is posted leaves the sale until the
    // answer is in; then it goes, whatever the answer, so a failed post is not sent again
    // from here to the other company's server.
    const quint64 epoch = DbEpoch::instance().value();
    const SaleLookup sale = *m_document;
    const QString note = m_note.trimmed();
    // This return of these lines, whichever screen sent it first: while its answer is in
    // doubt the request sent then goes again (its note and method as they were), also
    // from a screen opened anew or after a restart. Another return of the sale (other
    // lines) is another write, sent only once none of the sale is in doubt.
    const MoneyFigures sent{refundTotal(), int(lines.size()), std::nullopt};
    const QString key = saleReturnWriteKey(sale.invoiceNumber, lines);
    const std::optional<MoneyAttempt> earlier = heldReturnFirst(key, saleReturnWritePrefix(sale.invoiceNumber));
    std::optional<MoneyOutcome<ReturnResult>> outcome;
    QString failure;
    bool ended = false;
    // The session the write goes out in: its answer is that session's alone.
    const SessionTicket session;
    try {
        outcome = co_await sendReturnOrHeld<ReturnResult>(earlier, key,
            [&] {
                return SalesReturnRepository::returnBody(
                    sale.contactId, lines, note, sale.invoiceNumber, m_refundMethod, m_refundMode);
            },
            [](QJsonObject body) { return SalesOrderProviders::salesReturnRepositoryProvider().sendReturn(std::move(body)); });
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: nothing went, and there is nobody to tell.
        ended = true;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    const bool another = outcome && !earlier && MoneyWrites::answersAnotherRequest(outcome->attempt.resend, sent,
        MoneyFigures{outcome->answer.refund, outcome->answer.lineCount, std::nullopt});
    if (outcome)
        SaleEvents::instance().notifyBalancesChanged(); // the refund or credit moved the customer's balance
    // The file open now is another company's: its invoice of the same number is another
    // sale, neither counted against by this return nor looked up under its message.
    const bool fileChanged = DbEpoch::instance().value() != epoch;
    // What the server booked (this return, or the earlier one sent first) counts against
    // the sale for a server whose look-up does not say what was returned.
    if (outcome && !another && !fileChanged)
        ReturnsKnownHere::sales().addSent(sale.invoiceNumber, outcome->attempt.body);
    if (!guard)
        co_return outcome.has_value();
    if (!settleAnswer(outcome.has_value(), ended, session, fileChanged, failure))
        co_return false;
    const ReturnResult* result = &outcome->answer;
    if (earlier && lines.isEmpty()) {
        // Only the held return was asked for: it is settled, once.
        showSuccess(t(u"auto.return_in_doubt_settled"_s, {{u"amount"_s, returnMoneyText(result->refund)}}));
        if (!fileChanged)
            runLookup();
        co_return true;
    }
    if (earlier) {
        showError(t(u"auto.earlier_return_sent_first"_s, {{u"amount"_s, Fmt::amount(result->refund)}}));
        if (!fileChanged)
            runLookup();
        co_return false;
    }
    if (another) {
        // The server answered with another return than this one: that one is recorded,
        // this one is not. The write is settled, so the next press sends this return as
        // a new one, against the sale looked up anew.
        showError(t(u"auto.earlier_sales_return_recorded"_s, {{u"amount"_s, returnMoneyText(result->refund)}}));
        if (!fileChanged)
            runLookup();
        co_return false;
    }
    if (outcome->attempt.changed)
        showInfo(t(u"auto.return_recorded_as_first_sent"_s, {{u"amount"_s, returnMoneyText(result->refund)}}));
    // The return is booked: the sale and its quantities go, so the same return cannot be
    // sent a second time from a screen that stays open (at the root of the page stack it
    // cannot close itself).
    dropDocument();
    QStringList resultLines{t(u"auto.total_refund_amount"_s, {{u"amount"_s, returnMoneyText(result->refund)}}),
        t(u"auto.cash_refund_amount"_s, {{u"amount"_s, returnMoneyText(result->cashRefund)}})};
    if (result->creditApplied > 0)
        resultLines << t(u"auto.credit_note_adjustment_amount"_s, {{u"amount"_s, returnMoneyText(result->creditApplied)}});
    emit completed(QVariantMap{{u"lines"_s, resultLines}, {u"refund"_s, result->refund},
        {u"cashRefund"_s, result->cashRefund}, {u"creditApplied"_s, result->creditApplied}});
    co_return true;
}

} // namespace brovan
