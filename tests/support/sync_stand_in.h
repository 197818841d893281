#pragma once

#include "support/test_server.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brovan::test {

// The next stamp of the order records are made in (one for every record, of any stand-in).
long long standInMadeStamp();

// A small stateful stand-in for the company server's sync resources, on the loopback
// TestServer (routes scripted on the server still win). A POST to a resource path
// creates a record with a new server id ("srv-1", "srv-2", …) and answers it in the
// {"data": …} envelope; a repeated client request id gets the first answer again and
// creates nothing. PATCH, PUT and DELETE find their record by the server id among the
// path segments (404 when there is none); "/ecommerce/products/{id}/online" sets the
// store flag inside the product's "customAttributes"; a price list made default takes
// the flag from the other lists, as the server keeps one default; a draw on
// "/inventory/batches/consume" takes its quantities off the batches it names. Faults can be injected per request: a
// status, a delay, or a connection dropped after the server has committed.
//
// The inbound side is fed from the same state: every write on a collection that maps to
// a server table (products, contacts, invoices with their lines, …) also lands in that
// table's rows (snake-case keys, as the server's export and change log send them) and
// in the change log. Served from there: device pairing ("/sync/devices"; the other
// "/sync/…" requests need an issued "x-device-token", else 401), "/sync/head",
// "/sync/pull" (pages by cursor, "__reset__" entries), "/sync/export" (newline-
// delimited JSON of every row), "/settings", "/inventory/products/stock-levels" and
// the paged id lists of "/accounting/invoices", "/accounting/payments",
// "/accounting/contacts" and "/inventory/products".
class SyncStandIn {
public:
    // The demo company's support tickets, payment gateways and store (sync_stand_in_dataservices.cpp).
    void seedDataServicesDemo(QDate today);
    // The demo company's payroll: last month paid, this month processed, and the
    // statutory balances left to deposit (sync_stand_in_hrpay.cpp).
    void seedPayrollPeriods(QDate today);
    void setHrStatutoryBalances(QJsonObject balances);
    // The store record and the product variants seeded as records also as rows of the
    // server's tables, so the change log brings them (call after the catalogue).
    void storeAsRows();
    struct Record {
        std::string id;
        std::string collection; // the path it was created on, below "/api"
        QJsonObject body;
        // When it was made among the others, seeded or posted: a day's entries in the books
        // go in this order. A record written again over itself keeps its stamp.
        long long made = standInMadeStamp();
    };
    struct Fault {
        std::string method; // empty: any
        std::string pathPrefix; // below "/api"; empty: any
        int status = 0; // answer with this instead of handling (0: handle)
        QJsonValue body;
        int delayMs = 0;
        bool dropAfterCommit = false; // handle, then cut the connection mid-answer
        int times = 1;
    };

    explicit SyncStandIn(TestServer& server);
    ~SyncStandIn();

    void inject(Fault fault);
    // A record the server holds already (created elsewhere).
    void seedRecord(const std::string& collection, const std::string& id, QJsonObject body = {});
    // The same, written like a push: a mapped collection's table row and change-log
    // entry come with it.
    void seedWrite(const std::string& collection, const std::string& id, QJsonObject body);
    // Seeded documents name what was paid on them; the payment rows that a server keeps
    // for those amounts are made here, once everything is seeded (sync_stand_in_dues.cpp).
    void recordSeededPayments();
    // Seeded documents name the goods they moved; the stock moves a server made for them
    // (a row of each product's ledger) are made here, once everything is seeded, in the
    // order of their days, and each product ends on the stock it was seeded with: its
    // opening row holds what it held before them (sync_stand_in_stock_booking.cpp).
    // Returns the ledger rows written.
    int moveSeededStock();
    // A list the server has even while it is empty: a GET answers {"data": []} instead
    // of 404. Mapped, seeded and posted-to collections are lists already.
    void declareList(const std::string& collection);
    // Off (the default), a POST to any path creates a record there. On, only a known
    // list or a record's own sub-collection takes one; any other POST answers 404, so
    // that a mistyped write route shows at once instead of "succeeding".
    void setStrictCreates(bool on);
    // As the server program runs: strict creates, with every list the program pushes to
    // declared (sync_stand_in_lists.cpp).
    void takeServerLists();
    // The records created on a collection path and still there.
    std::vector<Record> records(const std::string& collection) const;
    std::optional<Record> record(const std::string& id) const;
    // The restaurant's item voids (item server ids) and settlements booked so far.
    std::vector<std::string> restaurantVoids() const;
    int restaurantSettlements() const;
    // The restaurant's server-only books: dish facts by product id, modifier groups with
    // their options, and table bookings (sync_stand_in_restaurant.cpp).
    struct RestaurantBook {
        QJsonObject menuMeta; // product id -> {productId, isVeg, available, prepTime}
        QJsonArray modifierGroups;
        QJsonArray reservations;
        // Settled bills, for the reports: {date "yyyy-MM-dd", orderType, total, waiterId,
        // waiterName, items [{name, qty, total}]}; a settlement adds its own.
        QJsonArray bills;
        int nextId = 1;
    };
    void withRestaurant(const std::function<void(RestaurantBook&)>& fn);
    int recordCount() const;
    // Every POST that the stand-in handled as a create, repeats included.
    int createAttempts() const;
    // Off: a sale looked up for a return does not say what earlier returns took back, as
    // a server that keeps no such count answers (the refusal of an over-return stays).
    bool saleLookupGivesReturned = true;

    TestServer& server() { return m_server; }
    // Answers a request as this company's server would (a front server that plays
    // several companies hands each request to its company's stand-in).
    ScriptedResponse serve(const RecordedRequest& request) { return handle(request); }

    // --- the team: users, roles, the permission catalogue, branches and the account's
    // two-factor state (sync_stand_in_team.cpp) ---
    struct TeamBook {
        std::string usersEnvelope = "data"; // "bare", "data" or "data.data"
        QJsonArray users;
        QJsonArray roles;
        QJsonValue catalogue; // the payload of "/roles/permissions"
        std::string branchesEnvelope = "data";
        QJsonArray branches;
        bool twoFactorOn = false;
        QString twoFactorSecret = QStringLiteral("JBSWY3DPEHPK3PXP");
        QString twoFactorCode = QStringLiteral("123456"); // the code the authenticator shows
        int nextId = 1;
        // Told of every user account made here, with its password and the role it was
        // given (empty when none): the server program gives it a login.
        std::function<void(const RecordedRequest&, const QJsonObject& user, const QString& password, const QJsonObject& role)>
            onUserMade;
    };
    // This company's team; read and changed under the stand-in's lock by the caller's
    // function.
    void withTeam(const std::function<void(TeamBook&)>& fn);

    // --- the online trade areas: service-centre job cards, LPG deliveries and cylinder
    // stock, manufacturing orders and bills of materials (sync_stand_in_trade.cpp) ---
    struct TradeBook {
        QJsonArray serviceJobs;
        QJsonValue serviceDashboard; // null: counted from the jobs
        QJsonArray lpgDeliveries;
        QJsonValue lpgSummary; // null: {"rows": []} with zero totals
        QJsonArray cylinderTypes;
        QJsonArray boms;
        QJsonArray mfgOrders;
        // A write's answer by its "clientRequestId": the same request again gets it back.
        std::map<QString, QJsonObject> byRequestId;
        int nextId = 1;
    };
    void withTrade(const std::function<void(TradeBook&)>& fn);
    // The demo company's job cards, deliveries, cylinder stock and production orders.
    void seedTradeDemo(QDate today);
    // --- deliveries, leads, projects and the dealer hub (sync_stand_in_deliveries.cpp) ---
    // New deliveries start "pending", projects "planning", leads "new"; their status,
    // driver and stage PATCHes land on the record. The hub's dealers, orders and the
    // payments taken (each request id once) live in the book.
    struct DistributionBook {
        QJsonArray dealers; // id, name, nameBn, phone, area, currentBalance, creditLimit, totalSales
        QJsonArray orders; // id, orderNumber, orderDate, status, distributorName, totalAmount
        QJsonArray payments; // the bodies taken
        double monthSales = 0;
    };
    void withDistribution(const std::function<void(DistributionBook&)>& fn);

    // --- the accounting resources (sync_stand_in_accounting.cpp) ---
    // The envelope of the accounting answers: "data" ({"data": …}, the default), "bare"
    // (the value itself) or "data.data" ({"data": {"data": …}}).
    std::string accountingEnvelope = "data";

    // --- the financial reports (sync_stand_in_reports.cpp) ---
    // The body a report path (without its query) answers, in place of the books' figures;
    // a path set to JSON null answers 500.
    std::map<std::string, QJsonValue> reportAnswers;
    // --- the books (sync_stand_in_books.cpp): the journal every accepted document posts
    // to, and the reports read from it ---
    struct BookLine {
        QString code; // the account's code
        double debit = 0;
        double credit = 0;
        bool party = false; // a line of the entry's party (receivable or payable)
    };
    struct BookEntry {
        QDate date; // the company's day of the document
        QString at; // the document's own time, as stored
        std::string docId;
        QString number;
        QString kind; // sale, purchase, receipt, payment, expense, bank, journal, reversal, …
        QString description;
        std::string partyId;
        std::vector<BookLine> lines;
        long long made = 0; // its document's stamp of making (0: not a record's, first of its day)
        double amount() const; // the entry's debits
    };
    // The journal as it stands, oldest first.
    std::vector<BookEntry> journal() const;
    // Logs an account or a journal entry record (with its lines) as the change log
    // carries them ("accounts", "journal_entries", "journal_entry_lines").
    void logLedgerRecord(const std::string& id);
    // The ledger account of a bank account, under the chart's bank group (code 1120),
    // as the server opens one for each new bank account; nothing without that group.
    void openLedgerAccount(const std::string& bankAccountId, const QJsonObject& bankAccount);
    // Ties a bank account to a ledger account of the chart both ways (each names the other).
    void linkLedgerAccount(const std::string& bankAccountId, const std::string& ledgerAccountId);
    // What the books post to a bank account's ledger account is that account's movement:
    // the server writes a bank transaction for each posting not made as one, and the
    // account's balance moves with it. Runs after every write the stand-in accepts.
    void settleBankAccounts();
    // The journal entries the books post for the documents, logged as the change log
    // carries them ("journal_entries", "journal_entry_lines"), so a device's own ledger
    // holds what the server's reports count. Runs after every write the stand-in accepts
    // while `postsJournal` is on (the demo company turns it on); only what changed is logged.
    bool postsJournal = false;
    void postJournal();

    // --- the server's tables and change log ---
    struct Change {
        qint64 seq = 0;
        std::string table;
        std::string op; // "U" or "D"; "" for a reset entry
        std::string rowId;
        QJsonObject row;
    };
    // Writes on a collection path also write the table's rows; lines carried in
    // "items" become rows of lineTable whose parentKey names the header.
    void mapCollection(const std::string& collection, const std::string& table, const std::string& lineTable = {},
        const std::string& parentKey = {});
    // A write made on the server (or by another device), logged like a push.
    qint64 putRow(const std::string& table, const std::string& id, QJsonObject row);
    qint64 removeRow(const std::string& table, const std::string& id);
    qint64 logReset();
    // Rows of a table as the export gives them.
    std::map<std::string, QJsonObject> rows(const std::string& table) const;
    std::vector<Change> changeLog() const;
    qint64 headSeq() const;
    // The server forgets every device token it issued: the next request gets 401.
    void revokeDevices();
    std::vector<std::string> deviceNames() const;
    void setSettings(QJsonObject settings);
    // The HR configuration of the demo company: three shifts, the year's holidays, the rules.
    void seedHrConfig(int year);
    // One HR rule set as the server's settings hold it (the rest stay as they are).
    void setHrRule(const QString& key, const QJsonValue& value);
    QJsonObject settings() const;
    // The ids listed by a reconciliation path; none (the default) lists the table's rows.
    void setListedIds(const std::string& path, std::optional<std::vector<QJsonValue>> ids);
    // Another device's delete that lands while a client reads a reconciliation list: once
    // page `page` of `path` has been served, the row `id` of `table` goes (logged as a
    // delete, gone from the list and from its own path), so the later pages move up.
    void removeAfterListPage(const std::string& path, int page, const std::string& table, const std::string& id);
    // Off: an invoice's or product's own path does not answer the rows of the server's
    // tables (a 404, as from an older server or a gateway), while the lists still
    // list them. On by default.
    void setServesRecordsById(bool serves);
    // Camel-case keys as the server's tables spell them ("contactId" → "contact_id").
    static QString snakeKey(const QString& key);
    // A table row with its keys as the REST answers spell them ("product_id" → "productId").
    static QJsonObject camelRow(const QJsonObject& row);
    // Ids end in a running number: the sort key that puts "prd-2" before "prd-10".
    static std::pair<std::string, long long> idOrdinal(const std::string& id);

    // --- faults decided per request (sync_stand_in_faults.cpp) ---
    struct FaultDecision {
        enum class Kind {
            None, // handle as usual
            Status, // answer with status and body, handle nothing
            DropBefore, // cut the connection without handling
            DropAfter, // handle (commit), then cut the connection mid-answer
            ReplayPage, // a change-log page served again from replay entries earlier
        } kind = Kind::None;
        int status = 0;
        QJsonValue body;
        int replay = 0;
    };
    // Asked for every request before anything else, under the stand-in's lock: the
    // plan must not call back into the stand-in.
    using FaultPlan = std::function<FaultDecision(const RecordedRequest& request, const std::string& path)>;
    void setFaultPlan(FaultPlan plan);
    // The confirm step of a payment (".../payments/{id}/confirm") answers 500 (sync_stand_in_ai.cpp).
    void setFailPaymentConfirm(bool fail);
    // How many requests the plan turned into each fault.
    std::map<std::string, int> faultCounts() const;
    // Every write (any method) that carries a request id (the "X-Client-Request-Id"
    // header, else the body's "clientRequestId") is answered once: the same request
    // again gets its first success back and changes nothing. With `keepRefusals` a
    // refusal (4xx) is kept under its id as well, as some servers do.
    void setKeepRefusalsById(bool keepRefusals);
    // How many writes were answered again from their request id.
    int replayedWrites() const;

private:
    std::optional<ScriptedResponse> planned(const RecordedRequest& request, const std::string& path);
    FaultPlan m_faultPlan;
    std::map<std::string, int> m_faultCounts;
    ScriptedResponse handle(const RecordedRequest& request);
    // The areas' own routes (and the feed and plain reads), in order; none when the
    // request is the generic records' business.
    std::optional<ScriptedResponse> handleAreas(const RecordedRequest& request, const std::string& path);
    ScriptedResponse handleLocked(const std::string& method, const std::string& path, const QJsonObject& body);
    // A write handled once per request id (see setKeepRefusalsById), through its area's
    // route or the generic records.
    ScriptedResponse commitOnce(const RecordedRequest& request, const std::string& path);
    std::map<std::string, std::pair<ScriptedResponse, bool>> m_answersById; // (answer, by the generic records)
    bool m_keepRefusals = false;
    int m_replayedWrites = 0;
    void keepOneDefaultPriceList(const std::string& collection, const std::string& keptId);
    void drawFromBatches(const QJsonObject& body);
    // A new sales invoice's figures as the server works them out from its lines (the
    // subtotal, discount, tax and total it stores), whatever the body said of them.
    static void priceInvoiceFromLines(QJsonObject& invoice);
    std::optional<ScriptedResponse> handleFeed(const RecordedRequest& request, const std::string& path);
    // Plain reads: a collection's records, one record, brands, a product's movements.
    std::optional<ScriptedResponse> handleRead(const RecordedRequest& request, const std::string& path);
    // Files attached to records: upload (multipart), list by record, download, delete.
    std::optional<ScriptedResponse> handleAttachments(const RecordedRequest& request, const std::string& path);
    struct Attachment {
        QJsonObject meta; // id, entityType, entityId, category, fileName, mimeType, fileSize, createdAt
        std::string content;
    };
    std::map<std::string, Attachment> m_attachments;
    // Employee photos (sync_stand_in_hr_media.cpp): POST "/hr/employees/media" keeps the
    // file and answers its address, which GET gives back.
    std::optional<ScriptedResponse> handleHrMedia(const RecordedRequest& request, const std::string& path);
    std::map<std::string, Attachment> m_hrPhotos;
    // The contacts' bulk calls (sync_stand_in_contacts.cpp): the server's dues by kind
    // ("/accounting/contacts?type="), the file import ("/data-import/contacts",
    // multipart) and the deletion of every contact of a kind ("/accounting/contacts/purge").
    std::optional<ScriptedResponse> handleContacts(const RecordedRequest& request, const std::string& path);
    // What a contact owes or is owed, read from the books: its lines of the receivable
    // (owed to the shop) and of the payable (owed by it), so the dues list, a contact's
    // summary, its ledger and the books' receivable and payable are one figure. A sale
    // with no contact (a walk-in sale left owing) is in the receivable and in no
    // party's due.
    struct ContactTotals {
        double opening = 0;
        double invoiced = 0;
        double paid = 0;
        int count = 0;
        double outstanding() const;
    };
    ContactTotals contactTotals(const std::string& contactId) const;
    // Every party's totals at once (sync_stand_in_books.cpp), by contact id.
    std::map<std::string, ContactTotals> partyTotals() const;
    // Whether an entry of the books is that of a voided document or its reversal: the two
    // cancel and are no business done with the party (partyTotals and the party's ledger
    // leave them out).
    bool voidedDocument(const BookEntry& e) const;
    // Dues (sync_stand_in_dues.cpp): a payment on account settles the party's open
    // invoices oldest first; what it leaves over is the party's advance; a payment made
    // with its invoice (a sale's tender, a credit note) is a confirmed row naming it.
    void settleOnAccountLocked(const std::string& paymentId);
    // Logs an invoice again after a change of its own, its lines under their first ids.
    void rewriteInvoiceLocked(Record& inv);
    void addInvoicePaymentLocked(const std::string& invoiceId, double amount, const QString& method, const QString& day,
        const QString& number = QString());
    // Purchase orders and goods received notes (sync_stand_in_purchases.cpp): stored
    // under the server's names, a note raising the stock of its products.
    void mapPurchases();
    std::optional<ScriptedResponse> handlePurchases(const RecordedRequest& request, const std::string& path);
    // The new purchase and the suppliers' last costs (sync_stand_in_purchases_online.cpp).
    std::optional<ScriptedResponse> handlePurchasesOnline(const RecordedRequest& request, const std::string& path);
    // Purchase returns (sync_stand_in_purchase_returns.cpp): the note looked up by its
    // server id, returns posted against it and listed.
    std::optional<ScriptedResponse> handlePurchaseReturns(const RecordedRequest& request, const std::string& path);
    // The sales-invoice calls (sync_stand_in_invoices.cpp): quick sale and its edit,
    // payments and their void, same-day invoices, a contact's summary.
    std::optional<ScriptedResponse> handleInvoices(const RecordedRequest& request, const std::string& path);
    // Purchase bills (sync_stand_in_purchase_bills.cpp): the list by status and ".../send".
    std::optional<ScriptedResponse> handlePurchaseBills(const RecordedRequest& request, const std::string& path);
    // The point-of-sale counter (sync_stand_in_pos.cpp): sales, look-up, returns, Z report.
    std::optional<ScriptedResponse> handlePos(const RecordedRequest& request, const std::string& path);
    // Server sales orders, their deliveries and reversals, the sale look-up and the
    // sales return (sync_stand_in_orders.cpp).
    std::optional<ScriptedResponse> handleOrders(const RecordedRequest& request, const std::string& path);
    void mapDeliveries();
    void mapSamity();
    std::optional<ScriptedResponse> handleSamity(const RecordedRequest& request, const std::string& path);
    std::vector<std::pair<std::string, QJsonObject>> samityRecordsOf(const std::string& collection) const;
    // The instalments of disbursed loans past their due date and not paid in full as of a
    // day, the oldest first (sync_stand_in_samity.cpp).
    QJsonArray samityOverdueRows(QDate asOf) const;
    // A member's savings as the passbook prints them: deposits (opening ones included),
    // withdrawals and the balance of all the member's accounts (sync_stand_in_samity.cpp).
    QList<QByteArray> samityPassbookLines(const std::string& memberId) const;
    // The day's top sheet from the samity's own records, unless a test set that day's answer.
    std::optional<ScriptedResponse> samityTopsheet(const RecordedRequest& request, const std::string& path);
    struct SamitySchedule {
        struct Row {
            int number = 0;
            QDate due;
            double amount = 0, principal = 0, interest = 0;
            bool grace = false;
        };
        double instalment = 0, interest = 0, payable = 0;
        std::vector<Row> rows;
    };
    // A disbursed loan's schedule from its terms (sync_stand_in_samity.cpp).
    static SamitySchedule samitySchedule(const QJsonObject& loan, QDate start);
    std::optional<ScriptedResponse> handleDeliveries(const RecordedRequest& request, const std::string& path);
    // The assistant's endpoints (sync_stand_in_ai.cpp) and its switch.
    std::optional<ScriptedResponse> handleAi(const RecordedRequest& request, const std::string& path);
    bool m_failPaymentConfirm = false;
    std::shared_ptr<DistributionBook> m_distribution = std::make_shared<DistributionBook>();
    // The mobile-banking gateways (sync_stand_in_ledger.cpp).
    std::optional<ScriptedResponse> handleLedger(const RecordedRequest& request, const std::string& path);
    std::optional<ScriptedResponse> handleReports(const RecordedRequest& request, const std::string& path);
    struct BookAccount {
        QString code, name, nameBn, type, subtype;
    };
    // The accounts the books post to: the company's chart (records, then rows), and for
    // each role (cash, bank, receivable, …) the account that plays it.
    struct BookChart {
        std::map<QString, BookAccount> accounts; // by code
        std::map<std::string, QString> byId; // account id -> code
        std::map<std::string, QString> roles;
        std::set<QString> groups;
        std::map<std::string, QString> bankLedger; // bank account id -> its ledger account's code
        QString role(const std::string& name) const;
        QString moneyAccount(const QString& method) const;
        QString bankCode(const std::string& bankAccountId) const; // its ledger account, or the bank's
        QString codeOf(const QJsonValue& accountId, const std::string& fallbackRole) const;
    };
    BookChart bookChart() const;
    // (keepUndated: also the entries of documents that name no date, which the reports,
    // being by period, leave out.)
    std::vector<BookEntry> bookEntries(const BookChart& chart, bool keepUndated = false) const;
    void bookPayroll(const BookChart& chart, const std::function<void(BookEntry, bool)>& post) const;
    // A sale's cost is the product's cost price as of the sale: before a product's price
    // changes, every document booked at the old one keeps it (m_bookedCosts: document,
    // product, unit cost), so an edit of the price rewrites no past month's cost of sales.
    void keepBookedCosts(const std::string& productId, const QJsonObject& newBody);
    double bookedUnitCost(const std::string& docId, const QJsonObject& line) const;
    std::map<std::string, std::map<std::string, double>> m_bookedCosts;
    // A report read from the books; none for a path that is not one of them.
    std::optional<ScriptedResponse> bookReport(const std::string& name, const std::multimap<std::string, std::string>& query) const;
    // Accounts, journal entries with their post and void, the payments of the payment
    // screens and a contact's ledger (sync_stand_in_accounting.cpp).
    std::optional<ScriptedResponse> handleAccounting(const RecordedRequest& request, const std::string& path);
    void logLedgerRecordLocked(const std::string& id);
    void openLedgerAccountLocked(const std::string& bankAccountId, const QJsonObject& bankAccount);
    void linkLedgerAccountLocked(const std::string& bankAccountId, const std::string& ledgerAccountId);
    void settleBankAccountsLocked();
    void postJournalLocked();
    // The bank transaction a payment was matched to on the reconciliation screen ("" when
    // none, or when that movement is not held).
    std::string matchedMovement(const Record& payment) const;
    // Expenses and recurring invoice templates with their toggle (sync_stand_in_expenses.cpp).
    void mapExpenses();
    std::optional<ScriptedResponse> handleExpenses(const RecordedRequest& request, const std::string& path);
    // Bank accounts and movements (sync_stand_in_banking.cpp): a movement needs its
    // account's server id and moves that account's balance.
    void mapBanking();
    // The HR lists and their change-log tables; attendance kept one per employee and day
    // (sync_stand_in_hr.cpp).
    void mapHr();
    std::optional<ScriptedResponse> handleHr(const RecordedRequest& request, const std::string& path);
    std::optional<ScriptedResponse> refuseLeaveBeyondBalance(const QJsonObject& leave) const;
    std::optional<ScriptedResponse> handleWages(const RecordedRequest& request, const std::string& path);
    std::optional<ScriptedResponse> handleHrPeople(const RecordedRequest& request, const std::string& path);
    std::optional<ScriptedResponse> handleHrConfig(const RecordedRequest& request, const std::string& path);
    std::optional<ScriptedResponse> convertApplicant(const RecordedRequest& request, const std::string& applicantId);
    // Payroll periods and payslips, the HR reports, statutory balances, the advance
    // cancel and the ledger workers' balances (sync_stand_in_hrpay.cpp).
    std::optional<ScriptedResponse> handleHrPay(const RecordedRequest& request, const std::string& path);
    struct PayslipFigures {
        double employedDays = 0; // calendar days of the month on the staff
        QJsonObject line; // the payroll line's figures, attendance and days
    };
    // One employee's pay for a month from the salary structure, attendance, leave and
    // advances; a bonus run when bonusPercent ≥ 0 (sync_stand_in_hrpay.cpp).
    PayslipFigures payslipFigures(const std::string& employeeId, int year, int month, double bonusPercent, bool recoverAdvance);
    // The month's working days (no weekend day, no holiday) (sync_stand_in_hrpay.cpp).
    std::set<QDate> hrWorkingDays(int year, int month) const;
    struct HrLeaveDays {
        QDate from, to; // the month's days on the staff
        double unpaid = 0; // calendar days of approved unpaid leave among them
        std::set<QDate> onLeave; // working days of approved leave of any kind
    };
    // The approved leave of an employee's month, as payslips and muster roll count it.
    HrLeaveDays hrApprovedLeave(const std::string& employeeId, int year, int month) const;
    std::optional<ScriptedResponse> handleBanking(const RecordedRequest& request, const std::string& path);
    std::optional<ScriptedResponse> handleDepreciation(const RecordedRequest& request, const std::string& path);
    // Bank statements (sync_stand_in_bank_import.cpp): upload and preview, confirm, match
    // suggestions, apply-match, the reconciliation figures and the reconciled toggle.
    std::optional<ScriptedResponse> handleBankImport(const RecordedRequest& request, const std::string& path);
    // The add-on and add-on-feature switches of the tenant document.
    std::optional<ScriptedResponse> handleSettings(const RecordedRequest& request, const std::string& path);
    std::optional<ScriptedResponse> handleTeam(const RecordedRequest& request, const std::string& path);
    // The online store's tables, commands and the store record (sync_stand_in_store.cpp).
    void mapStore();
    std::optional<ScriptedResponse> handleStore(const RecordedRequest& request, const std::string& path);
    void logVariantRow(const std::string& id, bool removed);
    void logStoreRow();
    // The restaurant (sync_stand_in_restaurant.cpp): tables, orders and items, kitchen
    // status with its refusals, voids and the settlement.
    void mapRestaurant();
    std::optional<ScriptedResponse> handleRestaurant(const RecordedRequest& request, const std::string& path);
    void repriceRestaurantOrder(const std::string& orderId);
    std::vector<std::string> m_restaurantVoids;
    int m_restaurantSettlements = 0;
    std::optional<ScriptedResponse> handleRestaurantAdmin(const RecordedRequest& request, const std::string& path);
    std::shared_ptr<RestaurantBook> m_restaurantBook = std::make_shared<RestaurantBook>();
    std::shared_ptr<TeamBook> m_team = std::make_shared<TeamBook>();
    std::optional<ScriptedResponse> handleTrade(const RecordedRequest& request, const std::string& path);
    std::shared_ptr<TradeBook> m_trade = std::make_shared<TradeBook>();
    void recordWrite(const std::string& collection, const std::string& id, const QJsonObject& body, bool removed);
    // The settings area's data services and the store (sync_stand_in_dataservices.cpp):
    // the three imports, the export, audit log, support tickets, the business-data
    // reset, the payment gateways (secrets kept, only their flags told) and the store.
    std::optional<ScriptedResponse> handleDataServices(const RecordedRequest& request, const std::string& path);
    QJsonObject m_paymentSettings;
    QJsonObject m_paymentSecrets;
    QJsonValue m_store;
    QJsonArray m_tickets;
    // A stock count sets the level of each product it counts (sync_stand_in_stock_counts.cpp;
    // a sale's and a bill's quantities move the levels through bookInvoiceStock).
    void setCountedStock(const std::string& collection, const QJsonObject& body);
    // Before a count is applied: the value of what it changes (counted less the stock it
    // replaces, at a unit's cost then, summed over its lines) and the day it was taken.
    struct CountNote {
        double value = 0;
        QString day;
    };
    void noteCountedFrom(const std::string& collection, const std::string& id, const QJsonObject& body);
    std::map<std::string, CountNote> m_countNotes;
    // A contact's row names its area by id and by name, as the server's contacts do.
    void nameContactArea(QJsonObject& row) const;
    // Stock booking (sync_stand_in_stock_booking.cpp): a tracked product's stock moved by
    // delta in its record and row, the row logged; lines naming "productId" moved by
    // sign times their quantityKey; an invoice's lines out (a sale) or in (a purchase).
    // The document a stock move belongs to, for its row in the product's stock ledger;
    // an empty type writes no row.
    struct StockRef {
        QString movementType; // sale, purchase, return, …
        QString type; // the document's kind, as the program names it
        QString number;
        QString date;
    };
    void bookStock(const std::string& productId, double delta, const StockRef& ref = {});
    void bookLines(const QJsonArray& lines, double sign, const QString& quantityKey, const StockRef& ref = {});
    void bookInvoiceStock(const QJsonObject& invoice);
    // An opening movement a device posts (the opening stock screen) adds its quantity to
    // the product's stock; the movement itself is the ledger's row, with the stock before
    // and after it and, when it names none, the product's cost.
    void bookOpeningMovement(QJsonObject& movement);
    // A product made with the stock it already holds starts its ledger with that stock, an
    // opening movement at the product's cost under the create's request id and the
    // reference a device writes for it ("opening", "OPENING"), which the books take as
    // they take one from the opening stock screen.
    void bookProductOpening(const std::string& productId, const QString& requestId);
    // Keeps a seeded record, over one of its id as that one's rewrite (its stamp stays).
    void keepRecord(Record record);
    qint64 append(const std::string& table, const std::string& op, const std::string& rowId, const QJsonObject& row);
    struct Mapping {
        std::string table;
        std::string lineTable;
        std::string parentKey;
    };
    std::map<std::string, Mapping> m_mappings;
    std::set<std::string> m_lists;
    bool m_strictCreates = false;
    std::map<std::string, std::map<std::string, QJsonObject>> m_rows;
    std::vector<Change> m_log;
    qint64 m_seq = 0;
    std::map<std::string, std::string> m_devices; // token → device name
    std::vector<std::string> m_deviceNames;
    int m_nextDevice = 1;
    QJsonObject m_settings;
    // Shifts, holidays and the HR rules: read online only, never in the export or the log.
    std::map<std::string, std::map<std::string, QJsonObject>> m_hrConfig;
    std::map<std::string, std::optional<std::vector<QJsonValue>>> m_listed;
    struct ListPageRemoval {
        std::string path;
        int page = 0;
        std::string table;
        std::string id;
    };
    std::vector<ListPageRemoval> m_listPageRemovals;
    bool m_servesRecordsById = true;

    TestServer& m_server;
    mutable std::mutex m_mutex;
    std::vector<Fault> m_faults;
    std::map<std::string, Record> m_records;
    // The stamp of making of what the server keeps as a table row and books (a payroll
    // run, its payment, a seeded advance), by "table/id" (and "table/id/paid" for a run's
    // payment): taken once, as a record's is, so a day's books keep them in their place.
    std::map<std::string, long long> m_rowMade;
    long long rowMade(const std::string& key);
    std::map<std::string, ScriptedResponse> m_byRequestId;
    int m_nextId = 1;
    int m_createAttempts = 0;
};

} // namespace brovan::test
