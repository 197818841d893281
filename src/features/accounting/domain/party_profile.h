#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/generated/documents.g.h"
#include "features/accounting/domain/party_dues.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace brovan {

// The customer's and the supplier's page, worked out again from the local lists on
// every change. Amounts of the ledger are in the base currency; the lists keep each
// document in its own currency.

// What a line of the local ledger stands for; its text is made when it is shown, so a
// page of ten thousand lines is recomputed without translating each one.
enum class ProfileEntryKind {
    Opening,     // the contact's opening balance
    Sale,        // an invoice (debit)
    CashPaid,    // paid on an invoice not yet on the server (credit)
    Collection,  // a payment received (credit)
    Purchase,    // a purchase or a goods received note (debit)
    CashPayment, // paid on a purchase or a note (credit)
    Payment,     // a payment made to the supplier (credit)
    Server,      // a line of the server's ledger: its text as the server sent it
};

struct ProfileEntry {
    qint64 at = 0; // ms since the epoch, local or server date
    ProfileEntryKind kind = ProfileEntryKind::Opening;
    QString ref; // the document's number, the payment method, or the server's text
    double debit = 0;
    double credit = 0;
    double balance = 0; // after this line (the running balance, or the server's own)

    QDateTime date() const { return QDateTime::fromMSecsSinceEpoch(at); }
    // The translated description.
    QString description() const;
};

struct ProfileFigures {
    double total = 0;     // sales, or purchases
    double collected = 0; // collected, or paid
    double due = 0;
    int count = 0;
};

// The customer's page: live invoices (latest created first), confirmed payments (latest
// date first), the ledger (oldest first, with running balances) and the figures.
// Each list comes with its dates as ms since the epoch, in the same order: a local date
// is turned into an instant once per row, not once per comparison.
struct CustomerProfileData {
    std::vector<Invoice> invoices;
    std::vector<qint64> invoiceAt;
    std::vector<CustomerPayment> payments;
    std::vector<qint64> paymentAt;
    std::vector<ProfileEntry> entries;
    ProfileFigures figures;
};

// The supplier's page: every purchase whatever its status, goods received notes that are
// "complete" or "received", confirmed payments; the lists latest date first.
struct SupplierProfileData {
    std::vector<Purchase> purchases;
    std::vector<qint64> purchaseAt;
    std::vector<GoodsReceivedNote> notes;
    std::vector<qint64> noteAt;
    std::vector<SupplierPayment> payments;
    std::vector<qint64> paymentAt;
    std::vector<ProfileEntry> entries;
    ProfileFigures figures;
};

// `resolved` is the resolved dues map of the party's kind; a party it holds no value for
// falls back: the customer to opening + sales − collected, the supplier to its opening
// balance alone.
CustomerProfileData customerProfile(const Customer& contact, const std::vector<Invoice>& invoices,
    const std::vector<CustomerPayment>& payments, const PartyDueMap& resolved);
SupplierProfileData supplierProfile(const Customer& contact, const std::vector<Purchase>& purchases,
    const std::vector<GoodsReceivedNote>& notes, const std::vector<SupplierPayment>& payments,
    const PartyDueMap& resolved);

// Sorts by date, oldest first (lines of one date keep the order they were made in),
// and sets each line's running balance: 0 + debits − credits up to and including it.
void sortWithRunningBalance(std::vector<ProfileEntry>& entries);

// The server's ledger lines as shown, in the order the server sent them.
struct ContactLedgerEntry;
// A server ledger row's description in the page's language (known kinds by number).
QString serverLedgerText(const ContactLedgerEntry& r);
std::vector<ProfileEntry> serverLedgerEntries(const QVariant& serverLedger);

// A due is owed when it is above 0 as shown, at whole paisa: the binary dust its sums
// leave (0.1 + 0.2 - 0.3 is 5.6e-17) is no due.
bool dueOwing(double due);

// The WhatsApp texts. The due is written rounded to a whole number in ASCII digits,
// without grouping or sign of currency; "— " and the company name close the message
// when there is a name.
QString wholeDueText(double due);
QString customerDueReminder(const QString& name, double due, const QString& companyName);
QString supplierPayableMessage(const QString& name, double due, const QString& companyName);
// The chat address: the service's host, the number, "?text=" and the message encoded as
// a URI component.
QString profileChatAddress(const QString& host, const QString& number, const QString& message);

// The contact row a page is opened with (its fields as the row's JSON gives them).
std::optional<Customer> profileContactFromMap(const QVariantMap& contact);

} // namespace brovan
