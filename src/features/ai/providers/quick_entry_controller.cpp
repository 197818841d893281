/*
 * Turns a typed or dictated sentence into a bookkeeping entry that the user checks before it is
 * written. The chat controller sends the sentence with its recent history to the repository, then
 * shows a text answer, an editable card or a hint with examples. A card keeps the parsed draft
 * beside the user's choices, and on confirmation resolves the party before it writes the sale,
 * expense or payment; its outcome returns to the chat by signal. Network steps are coroutines, so
 * the code tests after a wait whether its object still exists and whether the session it began
 * under still holds. A new sentence that cannot reach the server is kept as a local draft, and
 * dictation borrows a recognizer shared with the assistant.
 */
#include "features/ai/providers/quick_entry_controller.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/generated/system.g.h"
#include "core/database/live_list_model.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"
#include "features/ai/data/quick_entry_repository.h"
#include "features/ai/domain/ai_text.h"
#include "platform/speech_recognizer.h"

#include <QPointer>
#include <QUuid>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace quick_entry_controller {

// One entry of a choice list. The value is what comes back through the setter, and an empty value
// is a real choice: walk-in, description only or no invoice.
QVariantMap qecOption(const QString& value, const QString& label)
{
    return QVariantMap{{u"value"_s, value}, {u"label"_s, label}};
}

// One editable line of a sale. The text and its figure are kept apart so that a half-typed "12."
// is not rewritten under the user's cursor while the total already counts 12. An empty productId
// means the line is recorded by its name alone.
struct LineItem {
    QString name;
    QString productId;
    QList<ProductCandidate> candidates;
    QString quantityText;
    QString unitPriceText;
    double quantity = 0;
    double unitPrice = 0;
};

// A figure typed into a line's field: the text stays as typed, the figure is what it
// reads as (a sign typed is dropped, a text that is no number gives 0). False for a
// line the card no longer holds.
bool typeLineFigure(
    QList<LineItem>& items, int line, const QString& text, QString LineItem::*typed, double LineItem::*figure)
{
    if (line < 0 || line >= items.size())
        return false;
    LineItem& l = items[line];
    l.*typed = text;
    l.*figure = std::abs(readTypedNumber(text).value_or(0));
    return true;
}

// An amount in the card's words, in the page's digits: to the paisa when it has one, so
// a sale, an expense or a payment of 125.50 is never read back as 126.
QString qecAmount(double value)
{
    return Fmt::localiseDigits(EntryCardController::figureText(value));
}

} // namespace quick_entry_controller

using namespace quick_entry_controller;

// The state of one card: the parse result as it arrived, and beside it the choices that the user
// may change. What is written comes from the choices, with the draft supplying the date, note and
// names.
struct EntryCardController::Impl {
    ParseEntryResult result;
    EntryDraft draft;
    EntryResolution resolution;
    // Made once for the card and passed with the party and the entry, so a retry after a failure
    // carries the same key as the first attempt.
    QString writeKey = u"quick_entry."_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool done = false;
    // Holds a party's id, the marker for a party still to be created, or nothing for a walk-in.
    QString contactId;
    // The party this card created on the server: a retry after a failed write uses it.
    std::optional<QString> createdContactId;
    QList<LineItem> items;
    // The entry's amount for an expense or a payment. A sale's worth comes from its lines instead,
    // and its amount field feeds paidNow.
    double amount = 0;
    double paidNow = 0;
    QString amountText;
    QString method;
    QString categoryAccountId;
    QString invoiceId;
    // The card's parties, invoices and accounts are the server ids of the company it was
    // parsed under: after a sign-out or a switch they name another company's records, so
    // the card writes nothing once its session has ended.
    ScopeTicket madeUnder;

    // The plain sum, not rounded: 2.5 at 9.05 gives 22.625. Callers round it where it is compared,
    // shown or sent, so fractions of single lines do not add up to a drift.
    double saleTotal() const
    {
        double sum = 0;
        for (const LineItem& l : items)
            sum += l.quantity * l.unitPrice;
        return sum;
    }
};

// The order matters: methodOptions() pairs these keys with its labels by position, so a key added
// here needs its label at the same place there.
QStringList EntryCardController::methodKeys()
{
    return {u"cash"_s, u"bkash"_s, u"nagad"_s, u"rocket"_s, u"card"_s, u"bank_transfer"_s, u"cheque"_s};
}

QString EntryCardController::figureText(double value)
{
    // The tolerance absorbs the residue of binary fractions: 2.9999999999 is shown as a whole 3,
    // while 125.5 keeps its decimals.
    if (std::abs(value - std::round(value)) < 1e-9)
        return aiWhole(value);
    return Fmt::fixed(value);
}

EntryCardController::EntryCardController(const ParseEntryResult& result, QObject* parent)
    : FormController(parent), d(std::make_unique<Impl>())
{
    // A result without a draft or resolution gets empty ones, so the later code can read both
    // without testing for them.
    d->result = result;
    d->draft = result.draft.value_or(EntryDraft{});
    d->resolution = result.resolution.value_or(EntryResolution{});
    const EntryDraft& dr = d->draft;
    const EntryResolution& rs = d->resolution;
    // The preselected party, in falling order of certainty: the exact match, the first candidate,
    // then a new party under the spoken name. With none of these the id stays empty, which is a
    // walk-in.
    if (rs.matchedContactId)
        d->contactId = *rs.matchedContactId;
    else if (!rs.contactCandidates.isEmpty())
        d->contactId = rs.contactCandidates.first().id;
    else if (dr.contactName && !dr.contactName->isEmpty())
        d->contactId = QString::fromLatin1(QuickEntryRepository::newContactMarker);
    for (int i = 0; i < dr.items.size(); ++i) {
        const EntryDraftItem& item = dr.items.at(i);
        LineItem line;
        line.name = item.name;
        // The resolution's items belong to the draft's by position. If it has fewer, the remaining
        // lines keep an empty product and go by name only.
        if (i < rs.items.size()) {
            line.productId = rs.items.at(i).matchedProductId.value_or(QString());
            line.candidates = rs.items.at(i).candidates;
        }
        line.quantity = item.quantity;
        // A price that was spoken wins. Otherwise the sale price of the matched product is taken,
        // provided the match is among the candidates; failing that the price stays 0 for the user
        // to fill in.
        if (item.unitPrice) {
            line.unitPrice = *item.unitPrice;
        } else {
            for (const ProductCandidate& c : line.candidates) {
                if (c.id == line.productId && !line.productId.isEmpty()) {
                    line.unitPrice = c.salePrice;
                    break;
                }
            }
        }
        line.quantityText = figureText(line.quantity);
        line.unitPriceText = figureText(line.unitPrice);
        d->items.append(line);
    }
    d->amount = dr.totalAmount.value_or(0);
    // A draft that does not say how much was paid is taken as paid up to its stated total. If it
    // gives neither figure, paidNow is 0 and the card shows the whole sale as due.
    d->paidNow = dr.paidNow ? *dr.paidNow : dr.totalAmount.value_or(0);
    // The field holds the figure that is sent: a draft's 125.50 starts as 125.50, not 126.
    d->amountText = figureText(intent() == u"sale"_s ? d->paidNow : d->amount);
    // What is sent is what is shown: a method outside the seven is cash from the start.
    const QString parsed = dr.paymentMethod.value_or(u"cash"_s);
    d->method = methodKeys().contains(parsed) ? parsed : u"cash"_s;
    // As with the party: the match first, then the first candidate. If neither exists, it stays
    // empty and confirmAsync() asks for a category.
    if (rs.matchedCategoryAccountId)
        d->categoryAccountId = *rs.matchedCategoryAccountId;
    else if (!rs.categoryCandidates.isEmpty())
        d->categoryAccountId = rs.categoryCandidates.first().id;
    // The first open invoice is preselected, so a payment counts against it unless the user picks
    // the empty choice, an advance.
    if (!rs.openInvoices.isEmpty())
        d->invoiceId = rs.openInvoices.first().id;
}

EntryCardController::~EntryCardController() = default;

QString EntryCardController::intent() const { return d->result.intent; }

// The kind of entry in words; the view puts its icon beside it.
QString EntryCardController::title() const
{
    const QString i = intent();
    if (i == u"sale"_s)
        return aiText(u"auto.intent_sale"_s);
    if (i == u"expense"_s)
        return aiText(u"auto.intent_expense"_s);
    if (i == u"receive_payment"_s)
        return aiText(u"auto.intent_receive_payment"_s);
    if (i == u"pay_supplier"_s)
        return aiText(u"auto.intent_pay_supplier"_s);
    // An intent without a wording of its own is shown as it came.
    return i;
}

bool EntryCardController::lowConfidence() const { return d->result.confidence == u"low"_s; }
bool EntryCardController::isDone() const { return d->done; }
// An expense offers no party to choose, though a name in its draft is still passed along when it
// is written.
bool EntryCardController::showParty() const { return intent() != u"expense"_s; }

QString EntryCardController::partyLabel() const
{
    return aiText(intent() == u"pay_supplier"_s ? u"auto.entry_party_supplier"_s : u"auto.entry_party_customer"_s);
}

// An empty list means there are no candidates to pick from; partyLine() then states in words what
// will happen. Otherwise the candidates come first, then the spoken name as a new party if there
// is one, then the walk-in.
QVariantList EntryCardController::contactOptions() const
{
    QVariantList out;
    if (d->resolution.contactCandidates.isEmpty())
        return out;
    for (const ContactCandidate& c : d->resolution.contactCandidates)
        out.append(qecOption(c.id, c.phone ? c.name + u" ("_s + *c.phone + u")"_s : c.name));
    if (d->draft.contactName && !d->draft.contactName->isEmpty())
        out.append(qecOption(QString::fromLatin1(QuickEntryRepository::newContactMarker),
            u"— "_s + aiText(u"auto.new_contact_will_be_created"_s, {{u"name"_s, *d->draft.contactName}}) + u" —"_s));
    out.append(qecOption(QString(), aiText(u"auto.no_contact_walk_in"_s)));
    return out;
}

QString EntryCardController::contactId() const { return d->contactId; }

void EntryCardController::setContactId(const QString& id)
{
    // The signal goes out only on a real change, so choosing the same party again does not make
    // the view read its properties anew.
    if (assignIfChanged(d->contactId, id))
        emit changed();
}

QString EntryCardController::partyLine() const
{
    if (!d->draft.contactName || d->draft.contactName->isEmpty())
        return aiText(u"auto.no_contact_walk_in"_s);
    return u"\""_s + *d->draft.contactName + u"\" — "_s + aiText(u"auto.new_contact_created_short"_s);
}

bool EntryCardController::partyLineIsNew() const
{
    return d->draft.contactName && !d->draft.contactName->isEmpty();
}

QVariantList EntryCardController::lines() const
{
    QVariantList out;
    for (const LineItem& l : d->items) {
        QVariantList candidates;
        // A choice is offered from two candidates up. With one or none the list stays empty and
        // the line keeps the productId it has.
        if (l.candidates.size() >= 2) {
            for (const ProductCandidate& c : l.candidates)
                candidates.append(qecOption(c.id, c.name));
            candidates.append(qecOption(QString(), u"— "_s + aiText(u"auto.description_only"_s, {{u"name"_s, l.name}}) + u" —"_s));
        }
        out.append(QVariantMap{{u"name"_s, l.name}, {u"productId"_s, l.productId}, {u"candidates"_s, candidates},
            {u"quantityText"_s, l.quantityText}, {u"unitPriceText"_s, l.unitPriceText}});
    }
    return out;
}

// There is no empty choice here, unlike the party and invoice lists, because an expense cannot be
// confirmed without a category.
QVariantList EntryCardController::categoryOptions() const
{
    QVariantList out;
    for (const AccountCandidate& a : d->resolution.categoryCandidates)
        out.append(qecOption(a.id, pageName(a.name, a.nameBn) + u" ("_s + Fmt::localiseDigits(a.code) + u")"_s));
    return out;
}

QString EntryCardController::categoryAccountId() const { return d->categoryAccountId; }

void EntryCardController::setCategoryAccountId(const QString& id)
{
    d->categoryAccountId = id;
    emit changed();
}

QVariantList EntryCardController::invoiceOptions() const
{
    QVariantList out;
    if (d->resolution.openInvoices.isEmpty())
        return out;
    for (const OpenInvoice& inv : d->resolution.openInvoices)
        out.append(qecOption(inv.id, inv.invoiceNumber + u" — "_s + aiText(u"auto.due_amount"_s, {{u"amount"_s, qecAmount(inv.balanceDue)}})));
    // The empty id makes the payment an advance: confirmAsync() then finds no invoice and
    // allocates nothing.
    out.append(qecOption(QString(), aiText(u"auto.no_invoice_advance"_s)));
    return out;
}

QString EntryCardController::invoiceId() const { return d->invoiceId; }

void EntryCardController::setInvoiceId(const QString& id)
{
    d->invoiceId = id;
    emit changed();
}

// One field serves two meanings: the cash taken now for a sale, the amount itself for the other
// kinds. setAmount() makes the same distinction.
QString EntryCardController::amountLabel() const
{
    return aiText(intent() == u"sale"_s ? u"auto.cash_received_now"_s : u"auto.amount_taka"_s);
}

QString EntryCardController::amountText() const { return d->amountText; }

QVariantList EntryCardController::methodOptions() const
{
    // Paired by position with methodKeys(): seven labels for seven keys. A further key without a
    // label would read past the end of this array.
    static const char16_t* labels[] = {u"auto.method_cash", u"auto.method_bkash", u"auto.method_nagad",
        u"auto.method_rocket", u"auto.method_card", u"auto.method_bank", u"auto.method_cheque"};
    QVariantList out;
    const QStringList keys = methodKeys();
    for (int i = 0; i < keys.size(); ++i)
        out.append(qecOption(keys.at(i), aiText(QString::fromUtf16(labels[i]))));
    return out;
}

QString EntryCardController::shownMethod() const { return d->method; }

void EntryCardController::setMethod(const QString& method)
{
    // The same rule as in the constructor: a method outside the known keys becomes cash, so the
    // value shown and the value sent cannot differ.
    d->method = methodKeys().contains(method) ? method : u"cash"_s;
    emit changed();
}

QString EntryCardController::totalText() const
{
    return aiText(u"auto.total_amount"_s, {{u"amount"_s, qecAmount(d->saleTotal())}});
}

QString EntryCardController::dueText() const
{
    // Empty once the sale is covered, overpayment included. A total of 500 with 200 paid gives a
    // due of 300.
    const double total = d->saleTotal();
    if (d->paidNow >= total)
        return QString();
    return aiText(u"auto.due_amount"_s, {{u"amount"_s, qecAmount(total - d->paidNow)}});
}

void EntryCardController::setAmount(const QString& text)
{
    d->amountText = text;
    // A negative or unreadable text counts as 0 for the card's sums, while the text stays as
    // typed. confirmAsync() reads the text again, so an unreadable one is refused there and not
    // written as 0.
    const double v = std::max(0.0, readTypedNumber(text).value_or(0));
    if (intent() == u"sale"_s)
        d->paidNow = v;
    else
        d->amount = v;
    emit changed();
}

void EntryCardController::setLineProduct(int line, const QString& productId)
{
    if (line < 0 || line >= d->items.size())
        return;
    LineItem& l = d->items[line];
    l.productId = productId;
    for (const ProductCandidate& c : l.candidates) {
        // Picking a product replaces the price, even one typed by hand, with that product's sale
        // price, and the text follows so that the two agree. Going back to the description alone
        // keeps the price as it stands.
        if (!productId.isEmpty() && c.id == productId) {
            l.unitPrice = c.salePrice;
            l.unitPriceText = figureText(c.salePrice);
        }
    }
    emit changed();
}

void EntryCardController::setLineQuantity(int line, const QString& text)
{
    if (typeLineFigure(d->items, line, text, &LineItem::quantityText, &LineItem::quantity))
        emit changed();
}

void EntryCardController::setLineUnitPrice(int line, const QString& text)
{
    if (typeLineFigure(d->items, line, text, &LineItem::unitPriceText, &LineItem::unitPrice))
        emit changed();
}

// Starts the task without waiting for it; the outcome arrives as entryDone or entryFailed.
void EntryCardController::confirm()
{
    confirmAsync();
}

// Runs in four steps: check the figures and choices, mark the card busy, resolve the party, write
// the entry. The checks raise entryFailed before anything is sent. A failed write leaves the card
// open for another try, and a successful one closes it for good.
QCoro::Task<void> EntryCardController::confirmAsync()
{
    // A second tap while the first write is out, a finished card, and a card of an ended session
    // are all turned away silently.
    if (busy() || d->done || !d->madeUnder.holds())
        co_return;
    // The card can be deleted during a wait. After every co_await self has to be tested before d
    // or a signal is touched.
    QPointer<EntryCardController> self(this);
    const QString i = intent();
    // A typed figure that is no number is refused with its reason, never sent as 0.
    QStringList typed{d->amountText};
    if (i == u"sale"_s) {
        for (const LineItem& l : d->items)
            typed << l.quantityText << l.unitPriceText;
    }
    for (const QString& text : typed) {
        // A blank field passes, since it reads as 0. For a sale that means nothing was paid yet,
        // and the amount check below still refuses an expense or payment of 0.
        if (!text.trimmed().isEmpty() && !readTypedNumber(text)) {
            emit entryFailed(checkTypedNumber(text, NumberRule::Signed).error());
            co_return;
        }
    }
    // The amount as the card reads it back: to the paisa.
    const double amount = Rounding::halfUp(d->amount);
    // A sale is judged by its total and not by the cash taken, so a sale wholly on credit goes
    // through. Rounding comes first: a total of 0.004 is 0 and is refused.
    if ((i == u"sale"_s ? Rounding::halfUp(d->saleTotal()) : amount) <= 0) {
        emit entryFailed(aiText(u"auto.set_correct_amount"_s));
        co_return;
    }
    // Copies, because the steps after a wait and the party lambda need them independently of the
    // card's own lifetime.
    const EntryDraft draft = d->draft;
    const EntryResolution resolution = d->resolution;
    const QString key = d->writeKey;
    QuickEntryRepository repo = QuickEntryRepository::forCurrentDatabase();
    if (i == u"expense"_s) {
        if (d->categoryAccountId.isEmpty()) {
            emit entryFailed(aiText(u"auto.select_expense_category"_s));
            co_return;
        }
        // The chosen method's own account comes first, then the default one. With neither the
        // expense is refused here, while nothing has been sent.
        std::optional<QString> account;
        if (resolution.paymentAccountIdByMethod.contains(d->method))
            account = resolution.paymentAccountIdByMethod.value(d->method);
        else if (resolution.defaultPaymentAccountId)
            account = resolution.defaultPaymentAccountId;
        if (!account) {
            emit entryFailed(aiText(u"auto.payment_account_not_found"_s));
            co_return;
        }
    }
    // Set only after the checks, so an early return above leaves the card usable without having to
    // clear it. The exits below that still have a card clear it again.
    setBusy(true);
    // Resolves the party once: a party created by an earlier attempt is used again.
    const auto party = [self, repo, key, draft](bool vendor) -> QCoro::Task<std::optional<QString>> {
        if (self->d->createdContactId)
            co_return self->d->createdContactId;
        // Taken before the wait, because the user's choice may change during it; the test below
        // must concern the id that was actually sent.
        const QString held = self->d->contactId;
        std::optional<QString> id = co_await repo.ensureContact(key, held, vendor, draft.contactName);
        // Only a party made from the marker is remembered, as an existing one has its id already.
        // The card may have gone during the wait, hence the test of self before storing.
        if (self && held == QLatin1String(QuickEntryRepository::newContactMarker) && id)
            self->d->createdContactId = id;
        co_return id;
    };
    QString doneText;
    try {
        if (i == u"sale"_s) {
            const std::optional<QString> contact = co_await party(false);
            if (!self)
                co_return;
            // The session may have ended while the party was resolved. The check then leaves
            // through the ScopeEnded handler below, before the entry is sent to a different
            // company's books.
            d->madeUnder.check();
            QList<QuickSaleLine> lines;
            // An empty product id is sent as no product, so the line is recorded under its spoken
            // name.
            for (const LineItem& l : d->items)
                lines.append({l.name, l.productId.isEmpty() ? std::nullopt : std::optional<QString>(l.productId), l.quantity,
                    l.unitPrice});
            // To the paisa, as the card shows the cash taken and the total: lines that
            // come to a fraction of one (22.625) are a sale of 22.63, paid in full.
            const double paid = Rounding::halfUp(std::min(d->paidNow, d->saleTotal()));
            // The cash is capped at the total: 600 typed against a sale of 500 goes out as 500,
            // and the surplus is not recorded as a payment.
            const QString number = co_await repo.confirmSale(key, contact, draft.date, lines, draft.note, d->method, paid);
            doneText = u"✅ "_s + aiText(u"auto.sale_recorded_invoice"_s, {{u"invoiceNumber"_s, number}});
        } else if (i == u"expense"_s) {
            // The same choice as in the check before setBusy(). That check guarantees a default
            // account when the method has none, and no wait lies between the two, so the
            // dereference holds.
            const QString account = resolution.paymentAccountIdByMethod.contains(d->method)
                ? resolution.paymentAccountIdByMethod.value(d->method)
                : *resolution.defaultPaymentAccountId;
            // Without a note of its own the expense is described by the words the category was
            // recognised from.
            co_await repo.confirmExpense(key, d->categoryAccountId, draft.date, draft.note ? draft.note : draft.categoryText,
                draft.contactName, account, amount);
            doneText = u"✅ "_s + aiText(u"auto.expense_recorded_amount"_s, {{u"amount"_s, qecAmount(amount)}});
        } else {
            // Whatever is neither a sale nor an expense is handled as a payment. Only
            // "receive_payment" brings money in and looks for a customer; otherwise the party is
            // resolved as a vendor.
            const bool receipt = i == u"receive_payment"_s;
            const std::optional<QString> contact = co_await party(!receipt);
            if (!self)
                co_return;
            d->madeUnder.check();
            std::optional<OpenInvoice> invoice;
            for (const OpenInvoice& inv : resolution.openInvoices) {
                // An empty choice, or an id that is not among the open invoices, leaves the
                // invoice unset and the payment unallocated.
                if (!d->invoiceId.isEmpty() && inv.id == d->invoiceId)
                    invoice = inv;
            }
            std::optional<double> allocated;
            // The invoice takes no more than it still owes: 500 received against a balance of 300
            // allocates 300, while the payment itself is still sent as 500.
            if (invoice)
                allocated = std::min(invoice->balanceDue, amount);
            // A false result is no failure: the payment waits for approval. The card is finished
            // in both cases and only the wording differs.
            const bool confirmed = co_await repo.confirmPayment(key, allocated,
                invoice ? std::optional<QString>(invoice->id) : std::nullopt, contact, draft.date, receipt, amount,
                draft.note, d->method);
            doneText = confirmed ? u"✅ "_s + aiText(u"auto.payment_recorded_amount"_s, {{u"amount"_s, qecAmount(amount)}})
                                 : u"🕐 "_s + aiText(u"auto.payment_pending_approval"_s);
        }
    } catch (const ScopeEnded&) {
        // Signed out or switched between the party and the entry: nothing more is sent.
        if (self)
            setBusy(false);
        co_return;
    } catch (const AiException& e) {
        // The card is freed but not marked done, so the user can confirm again with the same write
        // key and any party already created.
        if (self) {
            setBusy(false);
            emit entryFailed(e.message());
        }
        co_return;
    } catch (...) {
        if (self) {
            setBusy(false);
            emit entryFailed(aiText(u"auto.post_failed_try_again"_s));
        }
        co_return;
    }
    if (!self)
        co_return;
    emit entryDone(doneText);
    // Not reset anywhere, so the guard at the top refuses another write from this card.
    d->done = true;
    setBusy(false);
    emit changed();
}

// ---- the chat ---------------------------------------------------------------

void QuickEntryMessages::append(const QList<Message>& messages)
{
    // Returning early is required: an empty insertion would give beginInsertRows() a last row
    // before its first.
    if (messages.isEmpty())
        return;
    // The last row is inclusive: two messages added to a list of four are rows 4 to 5. The rows
    // must be appended between the begin and end calls, or attached views lose their place.
    beginInsertRows({}, int(m_messages.size()), int(m_messages.size() + messages.size() - 1));
    m_messages.append(messages);
    endInsertRows();
    emit countChanged();
}

int QuickEntryMessages::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows exist only under the invalid root index, as Qt expects of list models.
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant QuickEntryMessages::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_messages.size())
        return {};
    const Message& m = m_messages.at(index.row());
    switch (role) {
    case Qt::UserRole + 1:
        return m.kind;
    case Qt::UserRole + 2:
        return m.text;
    case Qt::UserRole + 3:
        // Handed over as a plain QObject pointer, the form QML can work with; it is null for lines
        // that are not cards.
        return QVariant::fromValue(static_cast<QObject*>(m.card.data()));
    default:
        return {};
    }
}

QHash<int, QByteArray> QuickEntryMessages::roleNames() const
{
    // The role numbers must agree with the switch in data(); the names are what delegates use.
    return {{Qt::UserRole + 1, "kind"}, {Qt::UserRole + 2, "text"}, {Qt::UserRole + 3, "card"}};
}

struct QuickEntryController::Impl {
    using Message = QuickEntryMessages::Message;
    QuickEntryMessages messages;
    LiveListModel model;
    LiveQuery<std::vector<QuickEntryDraft>>* live = nullptr;
    // Set once the recognizer has reported itself ready, and cleared if it later cannot be
    // claimed. Without it toggleMic() starts nothing.
    bool speech = false;
    bool listening = false;
    QString partial;
};

QuickEntryController::QuickEntryController(QObject* parent) : FormController(parent), d(std::make_unique<Impl>())
{
    AppDatabase& db = databaseProvider();
    // Newest first, with the id deciding between drafts of the same moment so that their order is
    // stable. firstDrafts() relies on this order.
    d->live = db.watch(db.quickEntryDrafts(), u"ORDER BY created_at DESC, id DESC"_s, {}, this);
    d->model.bind(d->live);
    connect(d->live, &LiveQueryBase::changed, this, &QuickEntryController::draftsChanged);
    // Not awaited: the screen opens at once, and speechChanged announces the microphone when the
    // recognizer is ready.
    initSpeech();
}

QuickEntryController::~QuickEntryController()
{
    // The recognizer outlives the screen: a dictation left open ends with it.
    if (d->listening)
        speechRecognizer().stop();
}

QVariantList QuickEntryController::messages() const
{
    QVariantList out;
    for (const Impl::Message& m : d->messages.all())
        out.append(QVariantMap{{u"kind"_s, m.kind}, {u"text"_s, m.text},
            {u"card"_s, QVariant::fromValue(static_cast<QObject*>(m.card.data()))}});
    return out;
}

QuickEntryMessages* QuickEntryController::messageModel() const { return &d->messages; }
LiveListModel* QuickEntryController::drafts() const { return &d->model; }
int QuickEntryController::draftCount() const { return int(d->live->value().size()); }

QVariantList QuickEntryController::firstDrafts() const
{
    QVariantList out;
    for (const QuickEntryDraft& r : d->live->value()) {
        // Three rows at most, which are the newest three because of the query's order.
        if (out.size() == 3)
            break;
        out.append(QVariantMap{{u"id"_s, r.id}, {u"text"_s, r.entryText}});
    }
    return out;
}

bool QuickEntryController::speechAvailable() const { return d->speech; }
bool QuickEntryController::listening() const { return d->listening; }
QString QuickEntryController::partialWords() const { return d->partial; }

QStringList QuickEntryController::examples() const
{
    return {aiText(u"auto.example_sale_fertilizer"_s), aiText(u"auto.example_shop_rent"_s), aiText(u"auto.example_receive_due"_s)};
}

// Only spoken lines count: the user's sentences and the assistant's texts. Cards and example rows
// carry no wording and are left out.
QList<QPair<QString, QString>> QuickEntryController::historyFor(const QString& sentence) const
{
    QList<QPair<QString, QString>> pairs;
    for (const Impl::Message& m : d->messages.all()) {
        if (m.kind == u"user"_s)
            pairs.append({u"user"_s, m.text});
        else if (m.kind == u"text"_s)
            pairs.append({u"assistant"_s, m.text});
    }
    pairs.append({u"user"_s, sentence});
    // The oldest turns are dropped and the new sentence, being last, survives. Were the limit 10,
    // a list of 12 would lose its first 2.
    if (pairs.size() > QuickEntryRepository::historyLimit)
        pairs = pairs.mid(pairs.size() - QuickEntryRepository::historyLimit);
    return pairs;
}

void QuickEntryController::push(const QList<QuickEntryMessages::Message>& messages)
{
    d->messages.append(messages);
    emit messagesChanged();
}

void QuickEntryController::pushText(const QString& text)
{
    push({{u"text"_s, text, nullptr}});
}

void QuickEntryController::attachCard(EntryCardController* card)
{
    // A written entry is announced in three steps: its line in the chat, the signal for the
    // surrounding screen, then a sync. With this as the context object the handler ends together
    // with the controller.
    connect(card, &EntryCardController::entryDone, this, [this](const QString& text) {
        pushText(text);
        emit entryWritten();
        syncControllerProvider().syncNow(false, true);
    });
    // A failure becomes a chat line too, and the card stays in place for a correction.
    connect(card, &EntryCardController::entryFailed, this, [this](const QString& text) { pushText(u"❌ "_s + text); });
}

void QuickEntryController::send(const QString& sentence)
{
    sendAsync(sentence);
}

QCoro::Task<void> QuickEntryController::sendAsync(QString sentence)
{
    co_await ask(std::move(sentence), std::nullopt);
}

void QuickEntryController::resendDraft(qint64 id, const QString& text)
{
    resendDraftAsync(id, text);
}

QCoro::Task<void> QuickEntryController::resendDraftAsync(qint64 id, QString text)
{
    // While a sentence is out the bar is disabled; a call that comes anyway does nothing
    // and the draft stays.
    co_await ask(std::move(text), id);
}

void QuickEntryController::showAnswer(const ParseEntryResult& result)
{
    // A question counts as answered only if the result brings an answer; without one it falls
    // through to the checks below and may end in the hint.
    if ((result.intent == u"question"_s || result.intent == u"contact_due"_s) && result.answer) {
        pushText(*result.answer);
    } else if (result.isConfirmable()) {
        // The controller is the card's parent, so the card lives as long as the chat that shows
        // it. It is connected before it is shown, so no outcome can go unheard.
        auto* card = new EntryCardController(result, this);
        attachCard(card);
        push({{u"card"_s, QString(), card}});
    } else {
        push({{u"text"_s, aiText(u"auto.could_not_understand_hint"_s), nullptr}, {u"examples"_s, QString(), nullptr}});
    }
}

// The path shared by new sentences and resent drafts; draftId is set only for the latter. It
// parses the sentence, updates the drafts, then shows the outcome, and accepts no second sentence
// until that is finished.
QCoro::Task<void> QuickEntryController::ask(QString sentence, std::optional<qint64> draftId)
{
    const QString text = sentence.trimmed();
    if (text.isEmpty() || busy())
        co_return;
    QPointer<QuickEntryController> self(this);
    // The history as it stands before this sentence, the sentence last.
    const QList<QuickEntryTurn> history = historyFor(text);
    // Pushed only after the history was taken, as historyFor() adds the sentence itself and would
    // otherwise hold it twice.
    push({{u"user"_s, text, nullptr}});
    setBusy(true);
    QuickEntryRepository repo = QuickEntryRepository::forCurrentDatabase();
    // Draft ids are local: after a sign-out, a switch or a reset the same id names
    // another company's draft, and the sentence is not that company's either.
    const ScopeTicket scope;
    std::optional<ParseEntryResult> result;
    bool offline = false;
    QString failure;
    try {
        result = co_await repo.parse(text, history);
    } catch (const AiException& e) {
        offline = e.offline();
        failure = e.message();
    }
    // Tested before the drafts are touched. After a change of session neither a draft nor an
    // answer is recorded, and only the busy mark is lifted.
    if (!scope) {
        if (self)
            setBusy(false);
        co_return;
    }
    // A draft goes only once the server has answered its sentence; unanswered it stays
    // as it is, so a resend never leaves a second copy. A new sentence that could not
    // reach the server becomes a draft. Both happen even when the screen has closed.
    std::optional<QString> local;
    try {
        // An answered resend deletes its draft, and an unreachable server saves a new sentence. A
        // refusal by a server that was reached changes no draft, since sending the same sentence
        // later would not be an offline retry.
        if (result && draftId)
            co_await repo.deleteDraft(*draftId);
        else if (offline && !draftId)
            co_await repo.saveDraft(text);
    } catch (...) {
        // Kept as text rather than thrown on, so the code below still reports it and clears the
        // busy mark.
        local = errorTextOf(std::current_exception());
    }
    if (!self)
        co_return;
    if (local)
        pushText(u"❌ "_s + *local);
    else if (result)
        showAnswer(*result);
    else if (offline)
        pushText(u"📡 "_s + aiText(u"auto.offline_saved_as_draft"_s));
    else
        pushText(u"❌ "_s + failure);
    setBusy(false);
}

void QuickEntryController::discardDraft(qint64 id)
{
    // The list is not changed by hand: the live query over the drafts brings the removal to the
    // screen.
    QuickEntryRepository::forCurrentDatabase().deleteDraft(id);
}

// ---- dictation --------------------------------------------------------------

QCoro::Task<bool> QuickEntryController::claimRecognizer()
{
    // The handlers hold this guarded pointer and not the controller itself, so a late status finds
    // null instead of a deleted screen.
    QPointer<QuickEntryController> self(this);
    // Either handler may come after the screen has gone (the recognizer keeps them).
    co_return co_await speechRecognizer().initialize(
        [self](const QString&) {
            if (self)
                self->endListening();
        },
        [self](const QString& status) {
            if (self && (status == u"notListening"_s || status == u"done"_s))
                self->endListening();
        });
}

QCoro::Task<void> QuickEntryController::initSpeech()
{
    QPointer<QuickEntryController> self(this);
    bool ready = false;
    try {
        ready = co_await claimRecognizer();
    } catch (...) {
        // A recognizer that fails outright is one that is not there: typing remains.
        ready = false;
    }
    // The signal is raised only if availability really changed; a recognizer that is not ready
    // leaves the initial state as it is.
    if (!self || ready == d->speech)
        co_return;
    d->speech = ready;
    emit speechChanged();
}

void QuickEntryController::endListening()
{
    // May be called several times for one dictation, for instance by the stop button and then by
    // the recognizer's status; only the first call has an effect.
    if (!d->listening)
        return;
    d->listening = false;
    emit speechChanged();
}

void QuickEntryController::toggleMic()
{
    toggleMicAsync();
}

QCoro::Task<void> QuickEntryController::toggleMicAsync()
{
    // The button is a switch: while listening it ends the dictation, and the state is cleared at
    // once without waiting for the recognizer to report back.
    if (d->listening) {
        speechRecognizer().stop();
        endListening();
        co_return;
    }
    if (!d->speech)
        co_return;
    QPointer<QuickEntryController> self(this);
    // Set before the recognizer is claimed, so a second press during the wait is understood as a
    // stop. The test after the wait sees the cleared flag and does not start listening.
    d->listening = true;
    d->partial.clear();
    emit speechChanged();
    // The assistant shares the recognizer and sets its own handlers whenever it listens,
    // so this screen takes them back before each dictation: a status meant for this
    // screen must never end up handing the assistant its old words.
    bool ready = false;
    try {
        ready = co_await claimRecognizer();
    } catch (...) {
        ready = false;
    }
    if (!self)
        co_return;
    if (!ready) {
        // Gone since the screen opened: the microphone goes, the typed line stays.
        d->listening = false;
        // Availability is withdrawn together with the listening state, so one signal updates both
        // for the screen.
        d->speech = false;
        emit speechChanged();
        co_return;
    }
    if (!d->listening) // closed again while the recognizer was being set up
        co_return;
    // No pause of our own (0): the recognizer's limits end an utterance.
    speechRecognizer().listen(
        [self](const QString& words, bool isFinal) {
            if (self)
                self->onSpeechResult(words, isFinal);
        },
        u"bn_BD"_s, 0);
}

void QuickEntryController::onSpeechResult(const QString& words, bool isFinal)
{
    if (!isFinal) {
        // An interim result replaces the one before and is not added to it.
        d->partial = words;
        emit speechChanged();
        return;
    }
    const QString heard = words.trimmed();
    // The dictation is closed before dictated goes out, so whoever receives the words finds the
    // controller idle.
    d->partial.clear();
    d->listening = false;
    emit speechChanged();
    // The words are handed over but not sent from here. A final result of blanks ends the
    // dictation without a sentence.
    if (!heard.isEmpty())
        emit dictated(heard);
}

} // namespace brovan
