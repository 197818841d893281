#include "features/accounting/domain/party_profile.h"

#include "core/l10n/localization.h"
#include "core/utils/fx.h"
#include "features/accounting/data/finance_online_repository.h"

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

qint64 profileMs(const QDateTime& t)
{
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

ProfileEntry profileEntry(qint64 at, ProfileEntryKind kind, const QString& ref, double debit, double credit)
{
    ProfileEntry e;
    e.at = at;
    e.kind = kind;
    e.ref = ref;
    e.debit = debit;
    e.credit = credit;
    return e;
}

// A positive opening balance is owed by the party (a debit), a negative one is owed to it.
void addOpening(const Customer& c, std::vector<ProfileEntry>& out)
{
    if (c.openingBalance == 0)
        return;
    out.push_back(profileEntry(profileMs(c.createdAt), ProfileEntryKind::Opening, {},
        c.openingBalance > 0 ? c.openingBalance : 0, c.openingBalance < 0 ? -c.openingBalance : 0));
}

template <class Row, class Key> void latestFirst(std::vector<Row>& rows, Key key)
{
    std::stable_sort(rows.begin(), rows.end(), [&key](const Row& a, const Row& b) { return key(a) > key(b); });
}
} // namespace

QString ProfileEntry::description() const
{
    switch (kind) {
    case ProfileEntryKind::Opening: return profileText(u"auto.opening_balance"_s);
    case ProfileEntryKind::Sale: return profileText(u"auto.sale_invoice_no"_s, {{u"no"_s, ref}});
    case ProfileEntryKind::CashPaid: return profileText(u"auto.cash_paid_no"_s, {{u"no"_s, ref}});
    case ProfileEntryKind::Collection: return profileText(u"auto.collection_method"_s, {{u"method"_s, ref}});
    case ProfileEntryKind::Purchase: return profileText(u"auto.purchase_no"_s, {{u"no"_s, ref}});
    case ProfileEntryKind::CashPayment: return profileText(u"auto.cash_payment_ref"_s, {{u"ref"_s, ref}});
    case ProfileEntryKind::Payment: return profileText(u"auto.payment_method_ref"_s, {{u"method"_s, ref}});
    case ProfileEntryKind::Server: return ref;
    }
    return ref;
}

void sortWithRunningBalance(std::vector<ProfileEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const ProfileEntry& a, const ProfileEntry& b) { return a.at < b.at; });
    double balance = 0;
    for (ProfileEntry& e : entries) {
        balance += e.debit - e.credit;
        e.balance = balance;
    }
}

CustomerProfileData customerProfile(const Customer& contact, const std::vector<Invoice>& invoices,
    const std::vector<CustomerPayment>& payments, const PartyDueMap& resolved)
{
    CustomerProfileData d;
    for (const Invoice& i : invoices)
        if (i.customerId && *i.customerId == contact.id && isLiveDocStatus(i.status))
            d.invoices.push_back(i);
    for (const CustomerPayment& p : payments)
        if (p.customerId == contact.id && p.status == u"confirmed"_s)
            d.payments.push_back(p);

    d.entries.reserve(1 + 2 * d.invoices.size() + d.payments.size());
    addOpening(contact, d.entries);
    ProfileFigures& f = d.figures;
    for (const Invoice& i : d.invoices) {
        const double rate = InvoiceFx::fxRate(i);
        const qint64 at = profileMs(i.createdAt);
        d.entries.push_back(profileEntry(at, ProfileEntryKind::Sale, i.invoiceNumber, i.grandTotal * rate, 0));
        f.total += i.grandTotal * rate;
        // Once the invoice is on the server, what was paid on it reaches the ledger as
        // the server's own payment: counting it here too would count it twice.
        if (!i.remoteId && i.paidAmount > 0) {
            d.entries.push_back(profileEntry(at, ProfileEntryKind::CashPaid, i.invoiceNumber, 0, i.paidAmount * rate));
            f.collected += i.paidAmount * rate;
        }
    }
    for (const CustomerPayment& p : d.payments) {
        const double amount = CustomerPaymentFx::amountBase(p);
        d.entries.push_back(profileEntry(profileMs(p.date), ProfileEntryKind::Collection, p.paymentMethod, 0, amount));
        f.collected += amount;
    }
    sortWithRunningBalance(d.entries);
    f.count = int(d.invoices.size());
    const auto it = resolved.constFind(contact.id);
    f.due = it != resolved.constEnd() ? *it : contact.openingBalance + f.total - f.collected;

    latestFirst(d.invoices, [](const Invoice& i) { return profileMs(i.createdAt); });
    latestFirst(d.payments, [](const CustomerPayment& p) { return profileMs(p.date); });
    return d;
}

SupplierProfileData supplierProfile(const Customer& contact, const std::vector<Purchase>& purchases,
    const std::vector<GoodsReceivedNote>& notes, const std::vector<SupplierPayment>& payments,
    const PartyDueMap& resolved)
{
    SupplierProfileData d;
    // Every purchase counts here, drafts and voided ones too, as the supplier's page
    // always has: only the dues figure leaves them out.
    for (const Purchase& p : purchases)
        if (p.supplierId == contact.id)
            d.purchases.push_back(p);
    for (const GoodsReceivedNote& g : notes)
        if (g.supplierId == contact.id && (g.status == u"complete"_s || g.status == u"received"_s))
            d.notes.push_back(g);
    for (const SupplierPayment& p : payments)
        if (p.supplierId == contact.id && p.status == u"confirmed"_s)
            d.payments.push_back(p);

    d.entries.reserve(1 + 2 * (d.purchases.size() + d.notes.size()) + d.payments.size());
    addOpening(contact, d.entries);
    ProfileFigures& f = d.figures;
    auto document = [&](qint64 at, const QString& no, double total, double paid, double rate) {
        d.entries.push_back(profileEntry(at, ProfileEntryKind::Purchase, no, total * rate, 0));
        f.total += total * rate;
        // Unlike the customer's page, paid amounts count whether or not the document is on the server.
        if (paid > 0)
            d.entries.push_back(profileEntry(at, ProfileEntryKind::CashPayment, no, 0, paid * rate));
        f.collected += paid * rate;
    };
    for (const Purchase& p : d.purchases)
        document(profileMs(p.date), p.purchaseNo, p.grandTotal, p.paidAmount, PurchaseFx::fxRate(p));
    for (const GoodsReceivedNote& g : d.notes)
        document(profileMs(g.date), g.grnNo, g.totalAmount, g.paidAmount, GrnFx::fxRate(g));
    for (const SupplierPayment& p : d.payments) {
        const double amount = SupplierPaymentFx::amountBase(p);
        d.entries.push_back(profileEntry(profileMs(p.date), ProfileEntryKind::Payment, p.paymentMethod, 0, amount));
        f.collected += amount;
    }
    sortWithRunningBalance(d.entries);
    f.count = int(d.purchases.size() + d.notes.size());
    const auto it = resolved.constFind(contact.id);
    f.due = it != resolved.constEnd() ? *it : contact.openingBalance;

    latestFirst(d.purchases, [](const Purchase& p) { return profileMs(p.date); });
    latestFirst(d.notes, [](const GoodsReceivedNote& g) { return profileMs(g.date); });
    latestFirst(d.payments, [](const SupplierPayment& p) { return profileMs(p.date); });
    return d;
}

std::vector<ProfileEntry> serverLedgerEntries(const QVariant& serverLedger)
{
    std::vector<ProfileEntry> out;
    const auto rows = serverLedger.value<QList<ContactLedgerEntry>>();
    out.reserve(size_t(rows.size()));
    for (const ContactLedgerEntry& r : rows) {
        ProfileEntry e = profileEntry(profileMs(r.entryDate), ProfileEntryKind::Server, r.description, r.debit, r.credit);
        e.balance = r.balance;
        out.push_back(e);
    }
    return out;
}

QString wholeDueText(double due)
{
    if (!std::isfinite(due))
        return u"0"_s;
    return QString::number(qint64(std::llround(due)));
}

QString customerDueReminder(const QString& name, double due, const QString& companyName)
{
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
    return host + u'/' + number + u"?text="_s + QString::fromLatin1(QUrl::toPercentEncoding(message));
}

std::optional<Customer> profileContactFromMap(const QVariantMap& m)
{
    const qint64 id = m.value(u"id"_s).toLongLong();
    if (id <= 0)
        return std::nullopt;
    auto text = [&m](const QString& key) -> std::optional<QString> {
        const QVariant v = m.value(key);
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        return v.toString();
    };
    Customer c;
    c.id = id;
    c.remoteId = text(u"remoteId"_s);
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
    if (created.isValid() && !created.isNull())
        c.createdAt = QDateTime::fromMSecsSinceEpoch(created.toLongLong());
    return c;
}

} // namespace brovan
