/*
 * Plays the company server's data API from records held in memory. A request enters through
 * handle, which takes the lock for its whole course, then tries planned answers, injected faults
 * and the answers already given to the same request id. What is left goes to the area handlers in
 * turn, and a request none of them takes is treated as a plain create, change or delete of a
 * record. Successful requests other than GET then settle the bank accounts and post the journal.
 * Private helpers work on the shared records with the lock already held.
 */
#include "support/sync_stand_in.h"
#include "support/sync_stand_in_dashboard.h"
#include "support/sync_stand_in_electronics.h"
#include "support/sync_stand_in_samity_reports.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>
#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

long long standInMadeStamp()
{
    static std::atomic<long long> made{0};
    return ++made;
}

namespace {

// Splits before decoding, so an encoded slash stays inside its segment: "/a%2Fb/c" gives "a/b" and
// "c".
std::vector<std::string> segments(const std::string& path)
{
    std::vector<std::string> out;
    for (const QString& s : QString::fromStdString(path).split(u'/', Qt::SkipEmptyParts))
        out.push_back(QUrl::fromPercentEncoding(s.toUtf8()).toStdString());
    return out;
}

bool endsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The key a write is answered once under: its method, path and request id; empty for a
// read or a write without an id.
std::string onceKey(const RecordedRequest& request, const std::string& path)
{
    const bool write = request.method == "POST" || request.method == "PUT" || request.method == "PATCH"
        || request.method == "DELETE";
    if (!write)
        return {};
    // The header's id wins; the body's "clientRequestId" is read only when the header is missing
    // or empty.
    QString id = request.header("x-client-request-id");
    if (id.isEmpty())
        id = request.json().object().value(u"clientRequestId"_s).toString();
    return id.isEmpty() ? std::string() : request.method + ' ' + path + ' ' + id.toStdString();
}

} // namespace

SyncStandIn::SyncStandIn(TestServer& server) : m_server(server)
{
    mapCollection("/inventory/products", "products");
    mapCollection("/accounting/contacts", "contacts");
    mapCollection("/showroom/sales", "showroom_sales");
    mapCollection("/pharmacy/batches", "pharmacy_batches");
    mapCollection("/accounting/invoices", "invoices", "invoice_items", "invoice_id");
    mapCollection("/accounting/payments", "payments");
    mapCollection("/inventory/warehouses", "warehouses");
    mapCollection("/crm/leads", "leads");
    mapCollection("/sales/orders", "sales_orders", "sales_order_items", "sales_order_id");
    mapCollection("/sales/quotations", "sales_quotations", "sales_quotation_items", "quotation_id");
    mapCollection("/inventory/stock-adjustments", "stock_adjustments", "stock_adjustment_items", "adjustment_id");
    // Pricing: price lists, promotions and monthly targets (slabs stay on the device).
    mapCollection("/sales/price-lists", "price_lists");
    mapCollection("/sales/promotions", "promotions");
    mapCollection("/sales/targets", "sales_targets");
    // Stock control: batches come home as "product_batches", opening movements as
    // "stock_movements".
    mapCollection("/inventory/batches", "product_batches");
    mapCollection("/inventory/stock-movements", "stock_movements");
    mapPurchases();
    mapExpenses();
    mapBanking();
    mapStore();
    mapRestaurant();
    mapHr();
    mapDeliveries();
    mapSamity();
    mapCollection("/accounting/contacts/areas", "customer_areas");
    // Set after the mappings above, so a request that comes in finds them complete. The callback
    // holds this object's address, which is why the destructor has to take it out again.
    m_server.setFallback([this](const RecordedRequest& r) { return handle(r); });
    m_server.setWriteGuard(true);
}

SyncStandIn::~SyncStandIn()
{
    // The server outlives this object, so the guard and the callback into it are removed first.
    // The three helper modules are then told to forget this object, since they are called with its
    // address as the key.
    m_server.setWriteGuard(false);
    m_server.setFallback({});
    dashboardStandInForget(this);
    electronicsStandInForget(this);
    samityReportsStandInForget(this);
}

// Puts a record in place without recordWrite, unlike a create over the API. The given id replaces
// any "id" in the body, and the collection becomes a known list, which strict creates accept.
void SyncStandIn::seedRecord(const std::string& collection, const std::string& id, QJsonObject body)
{
    std::lock_guard lock(m_mutex);
    body.insert(u"id"_s, QString::fromStdString(id));
    keepRecord(Record{id, collection, body});
    m_lists.insert(collection);
}

// Needs the lock held. A record that replaces one of the same id takes over its "made" value, so
// seeding it again does not make it look newer.
void SyncStandIn::keepRecord(Record record)
{
    if (const auto was = m_records.find(record.id); was != m_records.end())
        record.made = was->second.made;
    m_records[record.id] = std::move(record);
}

void SyncStandIn::declareList(const std::string& collection)
{
    std::lock_guard lock(m_mutex);
    m_lists.insert(collection);
}

void SyncStandIn::setStrictCreates(bool on)
{
    std::lock_guard lock(m_mutex);
    m_strictCreates = on;
}

void SyncStandIn::inject(Fault fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.push_back(std::move(fault));
}

// Gives copies taken under the lock, so a test can look at them while requests go on changing the
// records.
std::vector<SyncStandIn::Record> SyncStandIn::records(const std::string& collection) const
{
    std::lock_guard lock(m_mutex);
    std::vector<Record> out;
    for (const auto& [id, r] : m_records)
        if (r.collection == collection)
            out.push_back(r);
    return out;
}

std::optional<SyncStandIn::Record> SyncStandIn::record(const std::string& id) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_records.find(id);
    return it == m_records.end() ? std::nullopt : std::optional<Record>(it->second);
}

int SyncStandIn::recordCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_records.size());
}

int SyncStandIn::createAttempts() const
{
    std::lock_guard lock(m_mutex);
    return m_createAttempts;
}

ScriptedResponse SyncStandIn::handle(const RecordedRequest& request)
{
    std::string path = request.rawPath;
    // Handlers see the path without "/api" and without its query: "/api/sales/orders?page=2"
    // becomes "/sales/orders".
    if (startsWith(path, "/api"))
        path = path.substr(4);
    if (const auto q = path.find('?'); q != std::string::npos)
        path = path.substr(0, q);
    // Held until the answer is ready: two requests with the same id cannot both miss the kept
    // answer and commit twice.
    std::lock_guard lock(m_mutex);
    // A planned answer comes before the faults and uses none of them up.
    if (auto r = planned(request, path))
        return std::move(*r);
    std::optional<Fault> fault;
    // The first fault that fits is taken and loses one of its times; an empty method fits every
    // method. It is copied before it may be erased, and the loop ends at once because erasing
    // makes the iterator invalid.
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if ((it->method.empty() || it->method == request.method) && startsWith(path, it->pathPrefix)) {
            fault = *it;
            if (--it->times <= 0)
                m_faults.erase(it);
            break;
        }
    }
    // A fault with a status answers here and nothing is committed. With status 0 or
    // dropAfterCommit the request is handled below, and the fault only delays or cuts its answer.
    if (fault && fault->status != 0 && !fault->dropAfterCommit) {
        ScriptedResponse r = ScriptedResponse::json(fault->status, fault->body);
        // With refusals kept, an injected 4xx becomes the answer for this request id, so a retry
        // gets it again even after the fault is used up. It is stored before the delay is set, so
        // the retry does not wait.
        if (const std::string key = onceKey(request, path); !key.empty() && m_keepRefusals && r.status >= 400 && r.status <= 499)
            m_answersById[key] = {r, false};
        r.delayMs = fault->delayMs;
        return r;
    }
    ScriptedResponse r = commitOnce(request, path);
    if (fault) {
        r.delayMs = fault->delayMs;
        r.drop = fault->dropAfterCommit;
    }
    return r;
}

void SyncStandIn::setKeepRefusalsById(bool keepRefusals)
{
    std::lock_guard lock(m_mutex);
    m_keepRefusals = keepRefusals;
}

int SyncStandIn::replayedWrites() const
{
    std::lock_guard lock(m_mutex);
    return m_replayedWrites;
}

// Commits a request at most once per key and gives a repeat the first answer. The repeat returns
// before any handler runs, so stock, bank accounts and journal are not moved a second time.
// Requests without a key are handled each time.
ScriptedResponse SyncStandIn::commitOnce(const RecordedRequest& request, const std::string& path)
{
    const std::string key = onceKey(request, path);
    if (!key.empty()) {
        if (const auto seen = m_answersById.find(key); seen != m_answersById.end()) {
            ++m_replayedWrites;
            // The generic records count every create attempt, a repeat included.
            if (request.method == "POST" && seen->second.second)
                ++m_createAttempts;
            return seen->second.first;
        }
    }
    std::optional<ScriptedResponse> fed = handleAreas(request, path);
    const bool generic = !fed;
    // The area handlers go first; "generic" remembers that none of them answered, which decides
    // whether a repeat counts as a create attempt.
    ScriptedResponse r = fed ? std::move(*fed) : handleLocked(request.method, path, request.json().object());
    // Successes are kept, and 4xx answers only when the setting asks for it. A 5xx is not kept, so
    // a retry with the same id is handled afresh.
    const bool kept = (r.status >= 200 && r.status <= 299) || (m_keepRefusals && r.status >= 400 && r.status <= 499);
    if (!key.empty() && kept) {
        // The kept copy has neither drop nor delay: a retry after a cut connection must get its
        // answer through.
        ScriptedResponse answer = r;
        answer.drop = false;
        answer.delayMs = 0;
        m_answersById[key] = {answer, generic};
    }
    if (request.method != "GET" && r.status >= 200 && r.status <= 299) {
        settleBankAccountsLocked();
        postJournalLocked();
    }
    return r;
}

// Asks the areas one after another and stops at the first that answers; an empty result means "not
// mine". The order decides who gets a path that two areas would take, so a new handler's place
// matters. The feed and the plain reads come last.
std::optional<ScriptedResponse> SyncStandIn::handleAreas(const RecordedRequest& request, const std::string& path)
{
    std::optional<ScriptedResponse> fed = handleReports(request, path);
    if (!fed)
        fed = handleStore(request, path);
    if (!fed)
        fed = handleHrPay(request, path);
    if (!fed)
        fed = handleAi(request, path);
    if (!fed)
        fed = handleHr(request, path);
    if (!fed)
        fed = handleAccounting(request, path);
    if (!fed)
        fed = handlePurchaseBills(request, path);
    if (!fed)
        fed = handleInvoices(request, path);
    if (!fed)
        fed = handleContacts(request, path);
    if (!fed)
        fed = handleDataServices(request, path);
    if (!fed)
        fed = handlePurchases(request, path);
    if (!fed)
        fed = handlePurchasesOnline(request, path);
    if (!fed)
        fed = handlePurchaseReturns(request, path);
    if (!fed)
        fed = handleOrders(request, path);
    if (!fed)
        fed = handleExpenses(request, path);
    if (!fed)
        fed = handlePos(request, path);
    if (!fed)
        fed = handleLedger(request, path);
    if (!fed)
        fed = handleBanking(request, path);
    if (!fed)
        fed = handleBankImport(request, path);
    if (!fed)
        fed = handleSettings(request, path);
    if (!fed)
        fed = handleTeam(request, path);
    if (!fed)
        fed = electronicsStandInAnswer(this, request, path);
    if (!fed)
        fed = samityTopsheet(request, path);
    if (!fed)
        fed = samityReportsStandInAnswer(this, request, path);
    if (!fed)
        fed = handleRestaurant(request, path);
    if (!fed)
        fed = handleTrade(request, path);
    if (!fed)
        fed = handleDeliveries(request, path);
    if (!fed)
        fed = handleSamity(request, path);
    if (!fed)
        fed = dashboardStandInAnswer(this, request, path);
    if (!fed)
        fed = handleFeed(request, path);
    if (!fed)
        fed = handleRead(request, path);
    return fed;
}

ScriptedResponse SyncStandIn::handleLocked(const std::string& method, const std::string& path, const QJsonObject& body)
{
    if (startsWith(path, "/auth")) // sessions are not the stand-in's business
        return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"not found"_s}});
    std::string target;
    // The last segment that is a known record's id wins: in "/sales/orders/srv-1/items/srv-2" the
    // target is srv-2 when both exist, else srv-1.
    for (const std::string& s : segments(path))
        if (m_records.count(s))
            target = s;

    if (method == "POST") {
        // A record's own sub-collection ("…/orders/srv-1/items") takes new records; any
        // other path through a known record is an action on it.
        const bool subCollection = endsWith(path, "/items") || endsWith(path, "/variants");
        // An action on a known record is only acknowledged here; the record itself stays as it
        // was.
        if (!target.empty() && !subCollection)
            return ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"ok"_s, true}}}});
        if (m_strictCreates && target.empty() && !m_lists.count(path) && !m_mappings.count(path))
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no such list"_s}});
        // Counted before the request id is looked up, so a repeated create counts as an attempt
        // though it adds no record.
        ++m_createAttempts;
        const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
        if (!requestId.empty()) {
            // This lookup goes by the body's id alone, whatever the path or header, while
            // commitOnce keys on method, path and id. It catches a repeat whose header id differs
            // but whose body id is the same.
            const auto seen = m_byRequestId.find(requestId);
            if (seen != m_byRequestId.end())
                return seen->second; // the first answer again: nothing new is created
        }
        const std::string id = "srv-" + std::to_string(m_nextId++);
        QJsonObject stored = body;
        stored.insert(u"id"_s, QString::fromStdString(id));
        // An area is made in use: the server's column default.
        if (path == "/accounting/contacts/areas" && !stored.contains(u"isActive"_s))
            stored.insert(u"isActive"_s, true);
        if (path == "/accounting/invoices")
            priceInvoiceFromLines(stored);
        if (path == "/inventory/stock-movements")
            bookOpeningMovement(stored);
        // The body is priced and booked above, before it is stored. The steps below come after, as
        // some of them look the new record up by its id.
        m_records[id] = Record{id, path, stored};
        // A path that once took a create is a known list from then on, also for strict creates.
        m_lists.insert(path);
        recordWrite(path, id, stored, false);
        noteCountedFrom(path, id, stored);
        setCountedStock(path, stored);
        if (path == "/accounting/invoices")
            bookInvoiceStock(stored);
        if (path == "/inventory/products")
            bookProductOpening(id, QString::fromStdString(requestId));
        keepOneDefaultPriceList(path, id);
        // The batches are named in the body, not in the path, so a draw has no target and arrives
        // here as a create: it is stored as a record of its own and then takes its quantities.
        if (path == "/inventory/batches/consume")
            drawFromBatches(body);
        // A create answers with the stored body, but items added to a restaurant order answer with
        // a list that pairs the new id with the request id.
        QJsonObject data = stored;
        if (startsWith(path, "/restaurant/orders/") && endsWith(path, "/items"))
            data = QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"id"_s, QString::fromStdString(id)},
                                                {u"clientRequestId"_s, QString::fromStdString(requestId)}}}}};
        ScriptedResponse r = ScriptedResponse::json(201, QJsonObject{{u"data"_s, data}});
        if (!requestId.empty())
            m_byRequestId[requestId] = r;
        return r;
    }
    if (method == "PATCH" || method == "PUT") {
        if (target.empty()) {
            if (path == "/settings") {
                // Merged key by key: settings the request does not name keep their values, and the
                // answer carries them all.
                for (auto it = body.begin(); it != body.end(); ++it)
                    m_settings.insert(it.key(), it.value());
                return ScriptedResponse::json(200, QJsonObject{{u"data"_s, m_settings}});
            }
            // The affiliate settings are echoed back and not stored.
            if (path == "/ecommerce/affiliate/settings")
                return ScriptedResponse::json(200, QJsonObject{{u"data"_s, body}});
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"not found"_s}});
        }
        // The target is known to exist, so this lookup cannot add an empty record.
        Record& rec = m_records[target];
        if (startsWith(path, "/ecommerce/products/") && endsWith(path, "/online")) {
            // The store's switch lives in the product's attributes; nothing else moves.
            QJsonObject attrs = rec.body.value(u"customAttributes"_s).toObject();
            attrs.insert(u"displayEcommerce"_s, body.value(u"displayEcommerce"_s));
            // toObject gave a copy, so the changed attributes have to be put back into the record.
            rec.body.insert(u"customAttributes"_s, attrs);
            if (body.contains(u"onlinePrice"_s))
                rec.body.insert(u"onlinePrice"_s, body.value(u"onlinePrice"_s));
            recordWrite(rec.collection, target, rec.body, false);
            return ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"ok"_s, true}}}});
        }
        // Called while the record still holds its old fields; the loop below overwrites them.
        keepBookedCosts(target, body);
        // Only the top level is merged: a nested object or an array in the body replaces the old
        // one whole, so a change that sends one item of three leaves one.
        for (auto it = body.begin(); it != body.end(); ++it)
            rec.body.insert(it.key(), it.value());
        recordWrite(rec.collection, target, rec.body, false);
        keepOneDefaultPriceList(rec.collection, target);
        return ScriptedResponse::json(200, QJsonObject{{u"data"_s, rec.body}});
    }
    if (method == "DELETE") {
        if (target.empty())
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"not found"_s}});
        // Logged before the erase, because the collection is read from the record. A further
        // delete finds no target and gets 404, unless it repeats the request id and gets the first
        // answer again.
        recordWrite(m_records[target].collection, target, {}, true);
        m_records.erase(target);
        return ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"deleted"_s, true}}}});
    }
    // Reached by any other method, such as a GET that none of the areas answered.
    return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"not found"_s}});
}

// A draw takes its quantities off the batches it names, as the server does: a batch
// drawn to nothing becomes "depleted" there by the draw alone (no status row follows).
void SyncStandIn::drawFromBatches(const QJsonObject& body)
{
    for (const QJsonValue& v : body.value(u"items"_s).toArray()) {
        const QJsonObject item = v.toObject();
        // An id that is unknown or belongs to another collection is skipped, and the other items
        // are still drawn.
        const auto found = m_records.find(item.value(u"batchId"_s).toString().toStdString());
        if (found == m_records.end() || found->second.collection != "/inventory/batches")
            continue;
        QJsonObject& batch = found->second.body;
        const QJsonValue current = batch.value(u"currentQty"_s);
        // A batch without a numeric currentQty starts from receivedQty: 10 received and 4 taken
        // leaves 6. Taking 8 more gives -2, which is stored as 0 with the status "depleted". Each
        // item is stored before the next is read, so a batch named twice is drawn twice.
        const double left = (current.isDouble() ? current.toDouble() : batch.value(u"receivedQty"_s).toDouble())
            - item.value(u"take"_s).toDouble();
        batch.insert(u"currentQty"_s, std::max(left, 0.0));
        if (left <= 0)
            batch.insert(u"status"_s, u"depleted"_s);
        recordWrite(found->second.collection, found->first, batch, false);
    }
}

// Price lists: the server keeps one default. The list just made default takes the flag
// from the others, each of which is written (and logged) as changed.
void SyncStandIn::keepOneDefaultPriceList(const std::string& collection, const std::string& keptId)
{
    // The kept list must already be stored, since its flag is read from the records. When it is
    // not the default nothing changes, so switching the flag off does not choose another list.
    if (collection != "/sales/price-lists" || !m_records[keptId].body.value(u"isDefault"_s).toBool())
        return;
    for (auto& [id, r] : m_records)
        if (id != keptId && r.collection == collection && r.body.value(u"isDefault"_s).toBool()) {
            r.body.insert(u"isDefault"_s, false);
            recordWrite(collection, id, r.body, false);
        }
}

} // namespace brovan::test
