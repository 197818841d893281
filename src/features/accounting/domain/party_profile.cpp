/*
 * Builds a contact's page from local rows: the rows that belong to it, a ledger in the base
 * currency with running balances, and the summary figures. The rows are first picked as pointers
 * paired with their instants, ledger lines and totals are made from those, the ledger is sorted,
 * and the picked rows are copied into the result last. A due comes from the resolved map when it
 * holds the contact, otherwise from a fallback. The rest words the server's ledger rows and the
 * chat messages, and rebuilds a contact from a map of its fields.
 */
#include "features/accounting/domain/party_profile.h"

#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"
#include "core/utils/rounding.h"
#include "features/accounting/data/finance_online_repository.h"
#include "features/accounting/providers/payment_form_controller.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
QString profileText(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// An invalid date becomes 0, the same value as the epoch, so such a row falls behind later-dated
// ones in the latest-first lists and ahead of them in the ledger.
qint64 profileMs(const QDateTime& t)
{
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

ProfileEntry profileEntry(qint64 at, ProfileEntryKind kind, const QString& ref, double debit, double credit)
{
    return ProfileEntry{.at = at, .kind = kind, .ref = ref, .debit = debit, .credit = credit};
}

// A positive opening balance is owed by the party (a debit), a negative one is owed to it.
void addOpening(const Customer& c, std::vector<ProfileEntry>& out)
{
    if (c.openingBalance == 0)
        return;
    // An opening of 500 gives debit 500 and credit 0; one of -200 gives debit 0 and credit 200, so
    // neither column is ever negative here. The line carries the contact's creation date, so a
    // document dated earlier sorts above it.
    out.push_back(profileEntry(profileMs(c.createdAt), ProfileEntryKind::Opening, {},
        c.openingBalance > 0 ? c.openingBalance : 0, c.openingBalance < 0 ? -c.openingBalance : 0));
}

// The rows that pass, each with its date read once, latest first.
template <class Row, class Keep, class Date>
std::vector<std::pair<qint64, const Row*>> latestFirst(const std::vector<Row>& rows, Keep keep, Date date)
{
    // The pairs point into `rows`, so that vector must stay alive and unchanged until takeRows has
    // copied them. Sorting moves only the small pairs, and rows that don't pass are never copied.
    std::vector<std::pair<qint64, const Row*>> out;
    for (const Row& r : rows)
        if (keep(r))
            out.emplace_back(profileMs(date(r)), &r);
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return out;
}
// Copies the picked rows and their instants in one pass, so that rows[i] and at[i] describe the
// same row. It appends, so both vectors have to start empty for the indexes to match those of
// `picked`.
template <class Row>
void takeRows(const std::vector<std::pair<qint64, const Row*>>& picked, std::vector<Row>& rows, std::vector<qint64>& at)
{
    rows.reserve(picked.size());
    at.reserve(picked.size());
    for (const auto& [ms, row] : picked) {
        rows.push_back(*row);
        at.push_back(ms);
    }
}
} // namespace

QString ProfileEntry::description() const
{
    // What `ref` means depends on the kind: a document number goes into the text as it is, a
    // payment method is turned into its label first, and a server line is already finished text.
    switch (kind) {
    case ProfileEntryKind::Opening: return profileText(u"auto.opening_balance"_s);
    case ProfileEntryKind::Sale: return profileText(u"auto.sale_invoice_no"_s, {{u"no"_s, ref}});
    case ProfileEntryKind::CashPaid: return profileText(u"auto.cash_paid_no"_s, {{u"no"_s, ref}});
    case ProfileEntryKind::Collection:
        return profileText(u"auto.collection_method"_s, {{u"method"_s, PaymentFormController::methodLabel(ref)}});
    case ProfileEntryKind::Purchase: return profileText(u"auto.purchase_no"_s, {{u"no"_s, ref}});
    case ProfileEntryKind::CashPayment: return profileText(u"auto.cash_payment_ref"_s, {{u"ref"_s, ref}});
    case ProfileEntryKind::Payment:
        return profileText(u"auto.payment_method_ref"_s, {{u"method"_s, PaymentFormController::methodLabel(ref)}});
    case ProfileEntryKind::Server: return ref;
    }
    // Reached only when `kind` holds a value outside the enumerators, since each case above
    // returns.
    return ref;
}

void sortWithRunningBalance(std::vector<ProfileEntry>& entries)
{
    // Stability matters because a document and the amount paid on it share one instant: the
    // document's line was added first and has to stay first, or the balance would dip before it
    // rises.
    std::stable_sort(entries.begin(), entries.end(), [](const ProfileEntry& a, const ProfileEntry& b) { return a.at < b.at; });
    double balance = 0;
    for (ProfileEntry& e : entries) {
        // A debit of 1000 followed by a credit of 400 leaves balances of 1000 and then 600.
        balance += e.debit - e.credit;
        e.balance = balance;
    }
}

CustomerProfileData customerProfile(const Customer& contact, const std::vector<Invoice>& invoices,
    const std::vector<CustomerPayment>& payments, const PartyDueMap& resolved)
{
    CustomerProfileData d;
    const auto pickedInvoices = latestFirst(
        invoices, [&](const Invoice& i) { return i.customerId && *i.customerId == contact.id && isLiveDocStatus(i.status); },
        [](const Invoice& i) { return i.createdAt; });
    const auto pickedPayments = latestFirst(
        payments, [&](const CustomerPayment& p) { return p.customerId == contact.id && p.status == u"confirmed"_s; },
        [](const CustomerPayment& p) { return p.date; });

    // The upper bound: one opening line, a sale and perhaps a paid line for each invoice, and one
    // line for each payment.
    d.entries.reserve(1 + 2 * pickedInvoices.size() + pickedPayments.size());
    addOpening(contact, d.entries);
    ProfileFigures& f = d.figures;
    for (const auto& [at, i] : pickedInvoices) {
        const double rate = InvoiceFx::fxRate(*i);
        d.entries.push_back(profileEntry(at, ProfileEntryKind::Sale, i->invoiceNumber, i->grandTotal * rate, 0));
        f.total += i->grandTotal * rate;
        // Once the invoice is on the server, what was paid on it reaches the ledger as
        // the server's own payment: counting it here too would count it twice.
        if (!i->remoteId && i->paidAmount > 0) {
            d.entries.push_back(profileEntry(at, ProfileEntryKind::CashPaid, i->invoiceNumber, 0, i->paidAmount * rate));
            f.collected += i->paidAmount * rate;
        }
    }
    // A credit note lowers what the customer owes, as a payment does, but no money came
    // in with it: it is no collection.
    double credited = 0;
    for (const auto& [at, p] : pickedPayments) {
        const double amount = CustomerPaymentFx::amountBase(*p);
        // The line keeps the raw payment method, and description() turns it into a label when the
        // text is asked for.
        d.entries.push_back(profileEntry(at, ProfileEntryKind::Collection, p->paymentMethod, 0, amount));
        (p->paymentMethod == u"credit_note"_s ? credited : f.collected) += amount;
    }
    sortWithRunningBalance(d.entries);
    f.count = int(pickedInvoices.size());
    const auto it = resolved.constFind(contact.id);
    // The test is whether the map holds the contact, so a resolved due of 0 stands and does not
    // fall back. In the fallback, an opening of 100 with sales of 1000, 300 collected and 200
    // credited gives 600.
    f.due = it != resolved.constEnd() ? *it : contact.openingBalance + f.total - f.collected - credited;

    takeRows(pickedInvoices, d.invoices, d.invoiceAt);
    takeRows(pickedPayments, d.payments, d.paymentAt);
    return d;
}

SupplierProfileData supplierProfile(const Customer& contact, const std::vector<Purchase>& purchases,
    const std::vector<GoodsReceivedNote>& notes, const std::vector<SupplierPayment>& payments,
    const PartyDueMap& resolved)
{
    SupplierProfileData d;
    // Every purchase counts here, drafts and voided ones too, as the supplier's page
    // always has: only the dues figure leaves them out.
    const auto pickedPurchases = latestFirst(
        purchases, [&](const Purchase& p) { return p.supplierId == contact.id; }, [](const Purchase& p) { return p.date; });
    const auto pickedNotes = latestFirst(
        notes,
        [&](const GoodsReceivedNote& g) {
            // These are the statuses the supplier's dues count as received, compared exactly, so
            // another letter case does not match.
            return g.supplierId == contact.id && (g.status == u"complete"_s || g.status == u"received"_s);
        },
        [](const GoodsReceivedNote& g) { return g.date; });
    const auto pickedPayments = latestFirst(
        payments, [&](const SupplierPayment& p) { return p.supplierId == contact.id && p.status == u"confirmed"_s; },
        [](const SupplierPayment& p) { return p.date; });

    d.entries.reserve(1 + 2 * (pickedPurchases.size() + pickedNotes.size()) + pickedPayments.size());
    addOpening(contact, d.entries);
    ProfileFigures& f = d.figures;
    // Purchases and notes share these steps. With a rate of 1, a total of 1000 with 400 paid adds
    // a debit of 1000 and then a credit of 400 at the same instant.
    auto document = [&](qint64 at, const QString& no, double total, double paid, double rate) {
        d.entries.push_back(profileEntry(at, ProfileEntryKind::Purchase, no, total * rate, 0));
        f.total += total * rate;
        // Unlike the customer's page, paid amounts count whether or not the document is on the server.
        if (paid > 0)
            d.entries.push_back(profileEntry(at, ProfileEntryKind::CashPayment, no, 0, paid * rate));
        f.collected += paid * rate;
    };
    for (const auto& [at, p] : pickedPurchases)
        document(at, p->purchaseNo, p->grandTotal, p->paidAmount, PurchaseFx::fxRate(*p));
    for (const auto& [at, g] : pickedNotes)
        document(at, g->grnNo, g->totalAmount, g->paidAmount, GrnFx::fxRate(*g));
    for (const auto& [at, p] : pickedPayments) {
        const double amount = SupplierPaymentFx::amountBase(*p);
        d.entries.push_back(profileEntry(at, ProfileEntryKind::Payment, p->paymentMethod, 0, amount));
        // The paid figure joins two sources: the amounts paid on the documents, added above, and
        // these separate payments, whatever their method.
        f.collected += amount;
    }
    sortWithRunningBalance(d.entries);
    f.count = int(pickedPurchases.size() + pickedNotes.size());
    const auto it = resolved.constFind(contact.id);
    // The total and paid figures take no part in this fallback; they also include drafts and
    // voided purchases, which a due leaves out.
    f.due = it != resolved.constEnd() ? *it : contact.openingBalance;

    takeRows(pickedPurchases, d.purchases, d.purchaseAt);
    takeRows(pickedNotes, d.notes, d.noteAt);
    takeRows(pickedPayments, d.payments, d.paymentAt);
    return d;
}

// A server row of a known kind is worded here, in the page's language, by its
// document's number ("Invoice INV-1" in a Bengali ledger otherwise); any other row keeps
// the server's own text.
QString serverLedgerText(const ContactLedgerEntry& r)
{
    const QString no = r.refNumber.value_or(QString()).trimmed();
    const QString type = r.entryType.trimmed().toLower();
    // The opening balance names no document: it reads as the local ledger's first line.
    if (type == u"opening_balance"_s || type == u"opening"_s)
        return profileText(u"auto.opening_balance"_s);
    // The wordings below are built around a number, so a row without one keeps the server's
    // description.
    if (no.isEmpty())
        return r.description;
    if (type == u"invoice"_s || type == u"sale"_s)
        return profileText(u"auto.sale_invoice_no"_s, {{u"no"_s, no}});
    if (type == u"purchase"_s || type == u"bill"_s)
        return profileText(u"auto.purchase_no"_s, {{u"no"_s, no}});
    if (type == u"payment"_s || type == u"receipt"_s)
        return profileText(u"auto.payment_no"_s, {{u"no"_s, no}});
    return r.description;
}

std::vector<ProfileEntry> serverLedgerEntries(const QVariant& serverLedger)
{
    std::vector<ProfileEntry> out;
    // A variant that can't be converted to this list type yields an empty list, and so an empty
    // ledger.
    const auto rows = serverLedger.value<QList<ContactLedgerEntry>>();
    out.reserve(size_t(rows.size()));
    for (const ContactLedgerEntry& r : rows) {
        // The wording is settled here and stored in `ref`, which description() returns unchanged,
        // so a change of language shows only after the entries are made again.
        ProfileEntry e = profileEntry(profileMs(r.entryDate), ProfileEntryKind::Server, serverLedgerText(r), r.debit, r.credit);
        // The balance is the server's own. Passing these entries to sortWithRunningBalance would
        // overwrite it and could change their order.
        e.balance = r.balance;
        out.push_back(e);
    }
    return out;
}

bool dueOwing(double due)
{
    // Rounding comes before the comparison: 0.004 rounds to 0 and is not owed, and neither is a
    // negative due.
    return Rounding::halfUp(due) > 0;
}

QString wholeDueText(double due)
{
    // Rounded as a double and written out whole: a due past the 64-bit integers has no
    // integer to round into (and one that is not finite reads 0).
    return Fmt::fixed(due, 0);
}

QString customerDueReminder(const QString& name, double due, const QString& companyName)
{
    // The company argument is passed even when empty, so the placeholder is still filled, with
    // nothing.
    return profileText(u"auto.wa_due_greeting"_s,
        {{u"name"_s, name}, {u"amount"_s, wholeDueText(due)},
            {u"company"_s, companyName.isEmpty() ? QString() : u"\u2014 "_s + companyName}});
}

QString supplierPayableMessage(const QString& name, double due, const QString& companyName)
{
    QString text = name + u",\n"_s + profileText(u"auto.amount_payable_due"_s, {{u"amount"_s, wholeDueText(due)}}) + u'\n';
    if (!companyName.isEmpty())
        text += u"\u2014 "_s + companyName;
    return text;
}

QString profileChatAddress(const QString& host, const QString& number, const QString& message)
{
    // Encoding turns characters such as "&", "#" and line breaks into percent escapes (a line
    // break becomes %0A), so they can't cut the message short. Its result is plain ASCII, so
    // reading it as Latin-1 loses nothing. The host and number are inserted as given, and the host
    // needs no slash at its end.
    return host + u'/' + number + u"?text="_s + QString::fromLatin1(QUrl::toPercentEncoding(message));
}

std::optional<Customer> profileContactFromMap(const QVariantMap& m)
{
    // A missing or non-numeric id converts to 0, so the check below turns it away along with
    // negative ids.
    const qint64 id = m.value(u"id"_s).toLongLong();
    if (id <= 0)
        return std::nullopt;
    // Keeps an absent or null field apart from an empty text: the first gives no value, the second
    // an empty string.
    auto text = [&m](const QString& key) -> std::optional<QString> {
        const QVariant v = m.value(key);
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        return v.toString();
    };
    Customer c;
    c.id = id;
    c.remoteId = text(u"remoteId"_s);
    // An empty server id is dropped because code such as matchServerDues tests only whether an id
    // is present.
    if (c.remoteId && c.remoteId->isEmpty())
        c.remoteId.reset();
    c.contactType = m.value(u"contactType"_s).toString();
    c.name = m.value(u"name"_s).toString();
    c.phone = text(u"phone"_s);
    c.areaZone = text(u"areaZone"_s);
    c.collectionDay = text(u"collectionDay"_s);
    c.bankName = text(u"bankName"_s);
    c.openingBalance = m.value(u"openingBalance"_s).toDouble();
    const QVariant created = m.value(u"createdAt"_s);
    // Without this check a missing date would convert to 0 and become a valid date in 1970. The
    // value is read as milliseconds since the epoch, and it later dates the opening line of the
    // ledger.
    if (created.isValid() && !created.isNull())
        c.createdAt = QDateTime::fromMSecsSinceEpoch(created.toLongLong());
    return c;
}

} // namespace brovan
