// The fault soak: a seeded random sequence of offline creates, edits and deletes of
// products, customers, areas, invoices with lines, price lists, promotions and sales targets,
// quotations and sales orders with lines, purchase orders and goods received notes, bank
// accounts and their movements,
// interleaved with push runs, pulls, edits
// made on the server by another device and one server reset at a step the seed chooses,
// against the stand-in, which
// injects faults decided by the same seed (5xx answers, connections cut before and after
// the commit, change-log pages delivered twice, a record refused for good, a customer
// without a phone and a negative price refused with 422 until the user corrects them).
// The user also discards refused rows, deletes refused records, puts back what a reset
// set aside (documents with their customers and lines) and sets the clock back. After the
// sequence the faults stop and the device settles; then the server's records equal the
// device's field by field (invoices with every line's product, name, quantity, price and
// total), nothing is doubled on either side, every change queued here
// is on the server, deleted, still queued and listed as stuck, or in a set-aside file, and
// a record deleted here is on neither side unless its DELETE is still queued.
//
// CI runs four sequences of BROVAN_SOAK_STEPS (80) steps. A longer run by hand:
//   BROVAN_SOAK_STEPS=2000 BROVAN_SOAK_SEED=$RANDOM test_core_sync
//     --gtest_filter='Seeds/FaultSoakTest.*' --gtest_repeat=25
// A failure prints its seed; BROVAN_SOAK_SEED=<seed> with --gtest_filter='Seeds/FaultSoakTest.*/0'
// replays it.

#include "core/database/device_rows_aside.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/money_write.h"
#include "core/sync/entity_routes.h"
#include "features/accounting/data/accounting_repository.h"
#include "features/accounting/data/expense_repository.h"
#include "features/accounting/data/recurring_invoice_repository.h"
#include "features/banking/data/bank_import_api.h"
#include "features/banking/data/banking_repository.h"
#include "features/restaurant/data/restaurant_repository.h"
#include "features/restaurant/data/restaurant_settle_api.h"
#include "features/banking/data/banking_sync_wiring.h"
#include "features/settings/data/settings_repository.h"
#include "features/banking/data/budget_repository.h"
#include "features/banking/data/cheque_repository.h"
#include "features/banking/data/fixed_asset_repository.h"
#include "features/banking/data/loan_repository.h"
#include "features/contacts/data/contact_repository.h"
#include "features/ecommerce/data/ecommerce_repositories.h"
#include "features/deliveries/data/delivery_repository.h"
#include "features/deliveries/data/lead_repository.h"
#include "features/deliveries/data/project_repository.h"
#include "features/inventory/data/batch_repository.h"
#include "features/inventory/data/stock_repository.h"
#include "features/inventory/data/warehouse_repository.h"
#include "features/pharmacy/data/pharmacy_repository.h"
#include "features/showroom/data/showroom_repository.h"
#include "features/showroom/data/showroom_sync_wiring.h"
#include "features/purchases/data/grn_repository.h"
#include "features/purchases/data/purchase_order_repository.h"
#include "features/sales/data/pricing_repository.h"
#include "features/sales/data/quotation_repository.h"
#include "features/sales/data/sales_order_repository.h"
#include "features/hr/data/hr_advanced_repository.h"
#include "features/hr/data/hr_repository.h"
#include "features/hr/data/hr_sync_wiring.h"
#include "features/hr/data/payroll_api.h"
#include "features/samity/data/samity_catalog.h"
#include "features/samity/data/samity_rules.h"
#include "features/samity/data/samity_repository.h"
#include "features/samity/data/samity_sync.h"
#include "pull_test_env.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonArray>
#include <QUuid>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <random>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace fault_soak_test {

int soakEnv(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

class FaultSoakTest : public PullTest, public ::testing::WithParamInterface<int> {
protected:
    using Decision = SyncStandIn::FaultDecision;

    // One id per record made on this device, kept in the record's name ("P7", "C3",
    // "I5") while edits append to it, so the record is recognised wherever it ends up.
    static QString baseOf(const QString& name)
    {
        qsizetype end = 0;
        while (end < name.size() && (name[end].isLetterOrNumber() || name[end] == u'-'))
            ++end;
        return name.left(end);
    }

    // The faults of a soak of writes: of every request but reads and the device's check-in,
    // `busy` in a hundred answered 503, up to `cutBefore` cut before the server did it and
    // up to `cutAfter` cut after; `refuse` (if any) may answer a request with a refusal first.
    void faultWrites(std::uint32_t seed, int busy, int cutBefore, int cutAfter,
        std::function<std::optional<Decision>(const RecordedRequest&, const std::string&, int)> refuse = {})
    {
        auto faultRng = std::make_shared<std::mt19937>(seed);
        standIn.setFaultPlan([=, this](const RecordedRequest& r, const std::string& path) {
            if (!m_faults || r.method == "GET" || path == "/sync/devices" || path == "/sync/head")
                return Decision{};
            const int roll = std::uniform_int_distribution<int>(0, 99)(*faultRng);
            if (refuse)
                if (const auto refused = refuse(r, path, roll))
                    return *refused;
            if (roll < busy)
                return Decision{Decision::Kind::Status, 503, QJsonObject{{u"message"_s, u"busy"_s}}, 0};
            if (roll < cutBefore)
                return Decision{Decision::Kind::DropBefore, 0, {}, 0};
            if (roll < cutAfter)
                return Decision{Decision::Kind::DropAfter, 0, {}, 0};
            return Decision{};
        });
    }

    template <class F>
    void write(F fn)
    {
        wait(db->transaction([fn](DbConnection& c) { fn(c); }));
    }
    std::vector<SqlRow> rows(const QString& sql, const QVariantList& args = {}) { return wait(db->query(sql, args)); }
    template <class T>
    T pick(std::mt19937& rng, const std::vector<T>& from)
    {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
    }
    // One of the rows the query gives, or none when it gives none.
    std::optional<SqlRow> pickRow(std::mt19937& rng, const QString& sql)
    {
        const auto all = rows(sql);
        if (all.empty())
            return std::nullopt;
        return pick(rng, all);
    }

    // --- what the device does ---
    void createProduct(std::mt19937& rng)
    {
        const int n = ++m_next;
        const bool refused = std::uniform_int_distribution<int>(0, 99)(rng) < 6;
        const QString name = (refused ? u"REFUSE-P"_s : u"P"_s) + QString::number(n);
        if (refused)
            m_refused.insert(baseOf(name));
        const double price = n * 1.5;
        write([name, price](DbConnection& c) {
            c.execute(u"INSERT INTO products (name, sale_price) VALUES (?, ?)"_s, {name, price});
            SyncHelpers::enqueueCreate(c, u"Product"_s, c.lastInsertRowId(), {{u"name"_s, name}, {u"salePrice"_s, price}});
        });
        m_made.insert(baseOf(name));
    }
    void editProduct(std::mt19937& rng)
    {
        const auto found = pickRow(rng, u"SELECT id, name, sale_price FROM products"_s);
        if (!found)
            return;
        const SqlRow& p = *found;
        const QString name = p.value(u"name"_s).toString() + u"'"_s;
        // One edit in ten a negative price, which the server refuses; the next edit
        // mends it.
        const double price = std::uniform_int_distribution<int>(0, 9)(rng) == 0
            ? -1
            : std::max(0.0, p.value(u"sale_price"_s).toDouble()) + 1;
        write([id = p.value(u"id"_s).toLongLong(), name, price](DbConnection& c) {
            c.execute(u"UPDATE products SET name = ?, sale_price = ? WHERE id = ?"_s, {name, price, id});
            SyncHelpers::enqueueUpdate(c, u"Product"_s, id, {{u"name"_s, name}, {u"salePrice"_s, price}});
        });
    }
    void deleteProduct(std::mt19937& rng)
    {
        const auto found = pickRow(rng, u"SELECT id, remote_id, name FROM products WHERE id NOT IN (SELECT product_id FROM invoice_items)"
                                        u" AND id NOT IN (SELECT product_id FROM pharmacy_batches)"_s);
        if (!found)
            return;
        const SqlRow& p = *found;
        m_deleted.insert(baseOf(p.value(u"name"_s).toString()));
        m_deletedRows[baseOf(p.value(u"name"_s).toString())] = {u"Product"_s, p.value(u"id"_s).toLongLong()};
        if (!p.value(u"remote_id"_s).toString().isEmpty())
            m_deletedProductIds[baseOf(p.value(u"name"_s).toString())] = p.value(u"remote_id"_s).toString();
        write([id = p.value(u"id"_s).toLongLong(), remote = p.value(u"remote_id"_s)](DbConnection& c) {
            c.execute(u"DELETE FROM products WHERE id = ?"_s, {id});
            SyncHelpers::enqueueDelete(c, u"Product"_s, id, {{u"remoteId"_s, QJsonValue::fromVariant(remote)}});
        });
    }
    // Contacts go through the contacts store, as the screens write them: the whole row
    // replaced and queued in one transaction, a delete withdrawing an unsent CREATE.
    void createCustomer(std::mt19937& rng)
    {
        const QString name = u"C"_s + QString::number(++m_next);
        NewContact n;
        n.name = name;
        // One in eight without a phone, which the server refuses until it is given one.
        if (std::uniform_int_distribution<int>(0, 7)(rng) != 0)
            n.phone = u"0171"_s + QString::number(m_next);
        wait(ContactService(ContactRepository(*db)).addContact(n));
        m_made.insert(name);
    }
    // Half the edits start from a copy read steps ago (before pushes and pulls ran), as
    // a form left open does: the save must keep the server id and synced flag the row
    // has gained since.
    void editCustomer(std::mt19937& rng)
    {
        const auto found = pickRow(rng, u"SELECT id FROM customers"_s);
        if (!found)
            return;
        const qint64 id = found->value(u"id"_s).toLongLong();
        const Customer fresh = wait(db->selectOne(CustomersTable(), u"WHERE id = ?"_s, {id}));
        const auto kept = m_customerCopies.find(id);
        const bool stale = kept != m_customerCopies.end() && std::uniform_int_distribution<int>(0, 1)(rng) == 0;
        const Customer loaded = stale ? kept->second : fresh;
        Customer row = loaded;
        row.name += u"'"_s;
        row.phone = row.phone.value_or(QString()) + u"9"_s;
        wait(ContactRepository(*db).updateContact(loaded, row));
        if (stale)
            m_customerCopies.erase(kept);
        else
            m_customerCopies[id] = fresh; // a form opened now, saved some steps later
    }
    void deleteCustomer(std::mt19937& rng)
    {
        const auto found = pickRow(rng, u"SELECT id, name FROM customers WHERE id NOT IN "
                                        u"(SELECT customer_id FROM invoices WHERE customer_id IS NOT NULL) "
                                        u"AND id NOT IN (SELECT customer_id FROM showroom_sales)"_s);
        if (!found)
            return;
        const QString base = baseOf(found->value(u"name"_s).toString());
        m_deleted.insert(base);
        m_deletedRows[base] = {u"Customer"_s, found->value(u"id"_s).toLongLong()};
        wait(ContactRepository(*db).deleteContact(found->value(u"id"_s).toLongLong()));
    }
    // What the user does about refused rows: corrects the record, discards a stuck row
    // (with every row that cannot go without it), or deletes a refused record.
    void correctRefused(std::mt19937& rng)
    {
        if (const auto c = pickRow(rng, u"SELECT id FROM customers t WHERE (phone IS NULL OR phone = '') AND "_s + kept(u"Customer"_s))) {
            const Customer loaded = wait(db->selectOne(CustomersTable(), u"WHERE id = ?"_s, {c->value(u"id"_s)}));
            Customer row = loaded;
            row.phone = u"0181"_s + QString::number(row.id);
            wait(ContactRepository(*db).updateContact(loaded, row));
        }
        if (const auto p = pickRow(rng, u"SELECT id, sale_price FROM products t WHERE "_s + kRefusedPrice + u" AND "_s + kept(u"Product"_s))) {
            write([id = p->value(u"id"_s).toLongLong()](DbConnection& c) {
                c.execute(u"UPDATE products SET sale_price = 1 WHERE id = ?"_s, {id});
                SyncHelpers::enqueueUpdate(c, u"Product"_s, id, {{u"salePrice"_s, 1}});
            });
        }
    }
    void correctAll(std::mt19937& rng)
    {
        for (int i = 0; i < 200 && count(u"SELECT count(*) FROM customers t WHERE (phone IS NULL OR phone = '') AND "_s + kept(u"Customer"_s))
                 + count(u"SELECT count(*) FROM products t WHERE "_s + kRefusedPrice + u" AND "_s + kept(u"Product"_s)) > 0; ++i)
            correctRefused(rng);
    }
    // A product whose price the server refuses: its own price, or the price of an edit
    // of it that was refused (a put-back edit goes over the record as the server sent it
    // back, so the row shows the price the user set before, and the user corrects it from
    // the refused row).
    static inline const QString kRefusedPrice = u"(sale_price < 0 OR EXISTS (SELECT 1 FROM sync_queues q WHERE "
                                                u"q.local_id = t.id AND q.entity_type = 'Product' AND q.is_synced = 0 AND "
                                                u"q.status = 'failed' AND q.last_error LIKE '%price < 0%'))"_s;
    // A record the server has, or whose CREATE is still queued (not discarded).
    static QString kept(const QString& type)
    {
        return u"((t.remote_id IS NOT NULL AND t.remote_id <> '') OR EXISTS (SELECT 1 FROM sync_queues q WHERE q.local_id = t.id "
               u"AND q.is_synced = 0 AND q.operation = 'CREATE' AND q.entity_type = '"_s + type + u"'))"_s;
    }
    void discardStuck(std::mt19937& rng)
    {
        const auto stuck = wait(service->stuckRows());
        std::vector<SyncService::StuckRow> refused;
        for (const auto& r : stuck)
            if (!r.blocked)
                refused.push_back(r);
        if (refused.empty())
            return;
        const auto plan = wait(service->discardPlan(pick(rng, refused).outboxId));
        QList<qint64> ids;
        for (const auto& r : plan) {
            ids << r.outboxId;
            // A void the user drops leaves its dish billed, by the user's choice.
            if (r.entityType == u"RestaurantItemVoid"_s && r.localId) {
                m_voidedDishes.erase(m_voidedItemNames[*r.localId]);
            }
        }
        // The records whose CREATE goes leave the device with it (but for those whose
        // stock cannot be taken back): known by name, they are accounted for.
        for (const auto& r : plan) {
            if (r.operation != u"CREATE"_s || !r.localId)
                continue;
            const QString column = r.entityType == u"Invoice"_s ? u"invoice_number"_s
                : r.entityType == u"SalesTarget"_s             ? u"period_month"_s
                                                                : u"name"_s;
            const auto table = EntityRoutes::recordTable(r.entityType);
            if (!table || (r.entityType != u"Product"_s && r.entityType != u"Customer"_s && r.entityType != u"Invoice"_s
                              && r.entityType != u"PriceList"_s && r.entityType != u"Promotion"_s
                              && r.entityType != u"SalesTarget"_s && r.entityType != u"CustomerArea"_s))
                continue;
            for (const SqlRow& n : rows(u"SELECT "_s + column + u" AS n FROM "_s + *table + u" WHERE id = ?"_s, {*r.localId}))
                m_discarded.insert(baseOf(n.value(u"n"_s).toString()));
        }
        wait(service->discardRows(ids));
        ++m_discards;
        // The records whose CREATE went stay here, unsent, by the user's choice.
        for (const SqlRow& r : rows(u"SELECT name AS n FROM products t WHERE (remote_id IS NULL OR remote_id = '') AND NOT EXISTS "
                                    u"(SELECT 1 FROM sync_queues q WHERE q.local_id = t.id AND q.is_synced = 0 AND q.operation = 'CREATE' "
                                    u"AND q.entity_type = 'Product') UNION ALL SELECT name FROM customers t WHERE (remote_id IS NULL "
                                    u"OR remote_id = '') AND NOT EXISTS (SELECT 1 FROM sync_queues q WHERE q.local_id = t.id AND "
                                    u"q.is_synced = 0 AND q.operation = 'CREATE' AND q.entity_type = 'Customer') UNION ALL "
                                    u"SELECT invoice_number FROM invoices t WHERE (remote_id IS NULL OR remote_id = '') AND NOT EXISTS "
                                    u"(SELECT 1 FROM sync_queues q WHERE q.local_id = t.id AND q.is_synced = 0 AND q.operation = 'CREATE' "
                                    u"AND q.entity_type = 'Invoice') UNION ALL SELECT batch_number FROM batches t WHERE (remote_id IS NULL "
                                    u"OR remote_id = '') AND NOT EXISTS (SELECT 1 FROM sync_queues q WHERE q.local_id = t.id AND "
                                    u"q.is_synced = 0 AND q.operation = 'CREATE' AND q.entity_type = 'Batch')"_s))
            m_discarded.insert(baseOf(r.value(u"n"_s).toString()));
    }
    void deleteRefused(std::mt19937& rng)
    {
        const auto found = pickRow(rng, u"SELECT c.id, c.name FROM customers c JOIN sync_queues q ON q.local_id = c.id "
                                        u"AND q.entity_type = 'Customer' AND q.operation = 'CREATE' AND q.status = 'failed' "
                                        u"WHERE c.id NOT IN (SELECT customer_id FROM invoices WHERE customer_id IS NOT NULL)"_s);
        if (!found)
            return;
        const QString base = baseOf(found->value(u"name"_s).toString());
        m_deleted.insert(base);
        m_deletedRows[base] = {u"Customer"_s, found->value(u"id"_s).toLongLong()};
        wait(ContactRepository(*db).deleteContact(found->value(u"id"_s).toLongLong()));
        // Nothing of it is on the server: nothing of it stays queued.
        EXPECT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0 AND entity_type = 'Customer' AND local_id = ?"_s,
                      {found->value(u"id"_s)}),
            0);
    }
    // Everything a reset set aside goes back: records with their lines and links.
    void putBack()
    {
        const auto files = wait(db->run([path = db->filePath()](DbConnection& c) { return DeviceRowsAside::files(c, path); }));
        for (const SetAsideRows& f : files) {
            wait(db->run([p = f.path](DbConnection& c) { return DeviceRowsAside::requeue(c, p); }));
            ++m_putBacks;
        }
    }
    // The clock set back an hour between two writes.
    void clockBack()
    {
        platform->clock->advanceSecs(-3600);
        exec(u"UPDATE sync_queues SET created_at = created_at - 3600 WHERE id = (SELECT max(id) FROM sync_queues)"_s);
        ++m_clockBacks;
    }

    // Areas through the contacts store ("A9"): made, given to new customers, merged
    // into another (every customer of one moved over), promoted from a typed name,
    // retired by another device and taken back into use here.
    void areaStep(std::mt19937& rng)
    {
        const auto areaName = [&](const QString& where) -> std::optional<QString> {
            const auto a = pickRow(rng, u"SELECT name FROM customer_areas"_s + where);
            return a ? std::optional<QString>(a->value(u"name"_s).toString()) : std::nullopt;
        };
        switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
        case 0: {
            const QString name = u"A"_s + QString::number(++m_next);
            wait(ContactRepository(*db).createArea(name));
            m_made.insert(name);
            break;
        }
        case 1:
            if (const auto area = areaName({})) {
                const QString name = u"C"_s + QString::number(++m_next);
                NewContact n;
                n.name = name;
                n.phone = u"0181"_s + QString::number(m_next);
                n.areaName = *area;
                wait(ContactService(ContactRepository(*db)).addContact(n));
                m_made.insert(name);
            }
            break;
        case 2: {
            const auto from = areaName({}), to = areaName({});
            if (from && to && *from != *to)
                wait(ContactRepository(*db).renameContactsArea({*from}, *to));
            break;
        }
        case 3:
            if (const auto from = areaName({})) {
                const QString name = u"A"_s + QString::number(++m_next);
                wait(ContactRepository(*db).promoteArea({*from}, name));
                m_made.insert(name);
            }
            break;
        case 4:
            if (auto [id, row] = pickServerRow(rng, "customer_areas"); !id.empty()) {
                row.insert(u"is_active"_s, false);
                standIn.putRow("customer_areas", id, row);
            }
            break;
        default:
            if (const auto a = pickRow(rng, u"SELECT id FROM customer_areas WHERE is_active = 0"_s))
                wait(ContactRepository(*db).reactivateArea(
                    wait(db->selectOne(CustomerAreasTable(), u"WHERE id = ?"_s, {a->value(u"id"_s)}))));
        }
    }
    void createInvoice(std::mt19937& rng)
    {
        const auto customers = rows(u"SELECT id FROM customers"_s);
        const auto products = rows(u"SELECT id, name, sale_price FROM products"_s);
        if (customers.empty() || products.empty())
            return;
        const QString number = u"I"_s + QString::number(++m_next);
        const qint64 customer = pick(rng, customers).value(u"id"_s).toLongLong();
        std::vector<SqlRow> lines;
        const int n = std::uniform_int_distribution<int>(1, 2)(rng);
        for (int i = 0; i < n; ++i)
            lines.push_back(pick(rng, products));
        write([number, customer, lines](DbConnection& c) {
            double total = 0;
            for (const SqlRow& l : lines)
                total += l.value(u"sale_price"_s).toDouble();
            c.execute(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total) VALUES (?, ?, ?, ?)"_s,
                {number, customer, total, total});
            const qint64 invoice = c.lastInsertRowId();
            QJsonArray items;
            for (const SqlRow& l : lines) {
                const double price = l.value(u"sale_price"_s).toDouble();
                c.execute(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) "
                          u"VALUES (?, ?, ?, 1, ?, ?)"_s,
                    {invoice, l.value(u"id"_s), l.value(u"name"_s), price, price});
                items.append(QJsonObject{{u"description"_s, l.value(u"name"_s).toString()}, {u"quantity"_s, 1},
                    {u"unitPrice"_s, price}, {u"productId"_s, QJsonValue::Null}});
            }
            SyncHelpers::enqueueCreate(c, u"Invoice"_s, invoice,
                {{u"invoiceNumber"_s, number}, {u"totalAmount"_s, total}, {u"items"_s, items}});
        });
        m_made.insert(number);
    }
    void deleteInvoice(std::mt19937& rng)
    {
        const auto found = pickRow(rng, u"SELECT id, remote_id, invoice_number FROM invoices"_s);
        if (!found)
            return;
        const SqlRow& inv = *found;
        m_deleted.insert(baseOf(inv.value(u"invoice_number"_s).toString()));
        m_deletedRows[baseOf(inv.value(u"invoice_number"_s).toString())] = {u"Invoice"_s, inv.value(u"id"_s).toLongLong()};
        write([id = inv.value(u"id"_s).toLongLong(), remote = inv.value(u"remote_id"_s)](DbConnection& c) {
            c.execute(u"DELETE FROM invoice_items WHERE invoice_id = ?"_s, {id});
            c.execute(u"DELETE FROM invoices WHERE id = ?"_s, {id});
            SyncHelpers::enqueueDelete(c, u"Invoice"_s, id, {{u"remoteId"_s, QJsonValue::fromVariant(remote)}});
        });
    }
    // Pricing through its repository: lists ("L7"), promotions ("O8") and the shop's
    // monthly targets (named by their month), made, changed and deleted offline.
    PricingRepository pricing() { return PricingRepository(*db); }
    void pricingStep(std::mt19937& rng, int op)
    {
        switch (op) {
        case 0: {
            const QString name = u"L"_s + QString::number(++m_next);
            wait(pricing().createPriceList(std::uniform_int_distribution<int>(0, 1)(rng) == 1, name, std::nullopt));
            m_made.insert(name);
            break;
        }
        case 1:
            if (const auto l = pickRow(rng, u"SELECT id FROM price_lists"_s))
                wait(pricing().setDefault(wait(db->selectOne(db->priceLists(), u"WHERE id = ?"_s, {l->value(u"id"_s)}))));
            break;
        case 2:
            if (const auto l = pickRow(rng, u"SELECT id, name FROM price_lists"_s)) {
                const PriceList row = wait(db->selectOne(db->priceLists(), u"WHERE id = ?"_s, {l->value(u"id"_s)}));
                m_deleted.insert(baseOf(row.name));
                m_deletedRows[baseOf(row.name)] = {u"PriceList"_s, row.id};
                wait(pricing().deletePriceList(row));
            }
            break;
        case 3: {
            const QString name = u"O"_s + QString::number(++m_next);
            wait(pricing().createPromotion(name, u"percent"_s, 0, 0, 0, 5));
            m_made.insert(name);
            break;
        }
        case 4:
            if (const auto o = pickRow(rng, u"SELECT id FROM promotions"_s)) {
                const Promotion row = wait(db->selectOne(db->promotions(), u"WHERE id = ?"_s, {o->value(u"id"_s)}));
                wait(pricing().setPromotionActive(row, !row.isActive));
            }
            break;
        case 5:
            if (const auto o = pickRow(rng, u"SELECT id FROM promotions"_s)) {
                const Promotion row = wait(db->selectOne(db->promotions(), u"WHERE id = ?"_s, {o->value(u"id"_s)}));
                m_deleted.insert(baseOf(row.name));
                m_deletedRows[baseOf(row.name)] = {u"Promotion"_s, row.id};
                wait(pricing().deletePromotion(row));
            }
            break;
        case 6: {
            // A month of its own, or one that has a target already (an update).
            const int month = std::uniform_int_distribution<int>(1, 12)(rng);
            const QString period = u"2031-"_s + QString::number(month).rightJustified(2, u'0');
            wait(pricing().setTarget(period, u""_s, 1000.0 * std::uniform_int_distribution<int>(1, 90)(rng)));
            m_made.insert(period);
            m_deleted.erase(period);
            m_deletedRows.erase(period);
            break;
        }
        default:
            if (const auto t = pickRow(rng, u"SELECT id FROM sales_targets"_s)) {
                const SalesTarget row = wait(db->selectOne(db->salesTargets(), u"WHERE id = ?"_s, {t->value(u"id"_s)}));
                m_deleted.insert(row.periodMonth);
                m_deletedRows[row.periodMonth] = {u"SalesTarget"_s, row.id};
                wait(pricing().deleteTarget(row));
            }
        }
    }
    // --- the ledger: a collection recorded here and queued (as the assistant does) ---
    void createCollection(std::mt19937& rng)
    {
        const auto found = pickRow(rng, u"SELECT id FROM customers"_s);
        if (!found)
            return;
        const qint64 customer = found->value(u"id"_s).toLongLong();
        const double amount = 10 + (++m_next % 50);
        write([customer, amount, n = m_next](DbConnection& c) {
            AccountingRepository::createCustomerPaymentOn(
                c, CustomerPaymentsCompanion::insert(u"AI-"_s + QString::number(n), customer, amount));
        });
        ++m_madeCollections;
    }
    // --- stock control: batches (made, re-statused, drawn from, deleted), warehouses,
    // adjustments, through their stores ---
    void createBatch(std::mt19937& rng)
    {
        const auto found = pickRow(rng, u"SELECT id, name FROM products"_s);
        if (!found)
            return;
        const QString number = u"BT"_s + QString::number(++m_next);
        const NewBatch b{found->value(u"id"_s).toLongLong(), found->value(u"name"_s).toString(), number, std::nullopt,
            QDate(2026, 1, 1).addDays(m_next % 90), 5, 1.25, std::nullopt};
        write([b](DbConnection& c) { BatchRepository::createBatch(c, b); });
        m_madeBatches.insert(number);
    }
    void restatusBatch(std::mt19937& rng)
    {
        const auto found = pickRow(rng, u"SELECT id FROM batches"_s);
        if (!found)
            return;
        const QString status = pick(rng, std::vector<QString>{u"recalled"_s, u"expired"_s, u"active"_s});
        write([id = found->value(u"id"_s).toLongLong(), status](DbConnection& c) { BatchRepository::updateStatus(c, id, status); });
    }
    void drawFromBatches(std::mt19937& rng)
    {
        const auto found = pickRow(rng, u"SELECT product_id FROM batches WHERE status = 'active' AND current_qty > 0"_s);
        if (!found)
            return;
        write([p = found->value(u"product_id"_s).toLongLong()](DbConnection& c) { BatchRepository::consumeFromBatches(c, p, 2); });
    }
    void deleteBatch(std::mt19937& rng)
    {
        const auto found = pickRow(rng, u"SELECT id, batch_number FROM batches"_s);
        if (!found)
            return;
        m_deletedBatches.insert(found->value(u"batch_number"_s).toString());
        write([id = found->value(u"id"_s).toLongLong()](DbConnection& c) { BatchRepository::deleteBatch(c, id); });
    }
    void saveWarehouse(std::mt19937& rng)
    {
        const auto found = pickRow(rng, u"SELECT id, name FROM warehouses"_s);
        const bool isDefault = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
        if (!found || std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
            const QString name = u"W"_s + QString::number(++m_next);
            write([name, isDefault](DbConnection& c) { WarehouseRepository::createWarehouse(c, name, u"Road 1"_s, isDefault); });
            m_madeWarehouses.insert(name);
            return;
        }
        const QString location = u"Road "_s + QString::number(++m_next);
        write([id = found->value(u"id"_s).toLongLong(), name = found->value(u"name"_s).toString(), location, isDefault](
                  DbConnection& c) { WarehouseRepository::updateWarehouse(c, id, name, location, isDefault); });
    }
    void createAdjustment(std::mt19937& rng)
    {
        const auto products = rows(u"SELECT id, name, current_stock FROM products"_s);
        if (products.empty())
            return;
        const QString number = u"AD"_s + QString::number(++m_next);
        std::vector<StockAdjustmentItemsCompanion> lines;
        for (int i = 0; i < std::uniform_int_distribution<int>(1, 3)(rng); ++i) {
            const SqlRow p = pick(rng, products);
            lines.push_back(StockAdjustmentItemsCompanion::insert(0, p.value(u"id"_s).toLongLong(), p.value(u"name"_s).toString(),
                p.value(u"current_stock"_s).toDouble(), 1 + i, i % 2 ? u"decrease"_s : u"increase"_s));
        }
        write([number, lines](DbConnection& c) {
            StockRepository::createAdjustmentWithItems(c, StockAdjustmentsCompanion::insert(number, u"correction"_s), lines);
        });
        m_madeAdjustments.insert(number);
    }

    // --- banking: accounts opened and movements entered, through the repository ---
    void bankStep(std::mt19937& rng)
    {
        const auto found = pickRow(rng, u"SELECT id FROM bank_accounts"_s);
        if (!found || std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
            const int n = ++m_next;
            BankAccountsCompanion rest;
            rest.openingBalance = n * 100.5;
            rest.currentBalance = n * 100.5;
            write([n, rest](DbConnection& c) {
                BankingRepository::createAccount(
                    c, BankAccountsCompanion::insert(u"B"_s + QString::number(n), u"Bank"_s, u"A-"_s + QString::number(n), rest));
            });
            return;
        }
        // Amounts at full precision: a thousandth of a taka travels as it is.
        const double amount = std::uniform_int_distribution<int>(1, 900000)(rng) / 1000.0;
        const bool credit = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
        BankTransactionsCompanion rest;
        rest.creditAmount = credit ? amount : 0.0;
        rest.debitAmount = credit ? 0.0 : amount;
        const qint64 account = found->value(u"id"_s).toLongLong();
        const QString description = u"M"_s + QString::number(++m_next);
        write([account, description, rest](DbConnection& c) {
            BankingRepository::addTransaction(
                c, BankTransactionsCompanion::insert(account, QDateTime::currentDateTime(), description, rest));
        });
    }
    // Every account here with a server id has the server's balance (each movement booked
    // once there, none lost from the local sum), and every movement here is there once,
    // under its account, with its amounts.
    void checkBanking()
    {
        const auto server = standIn.rows("bank_accounts");
        for (const SqlRow& r : rows(u"SELECT remote_id, name, current_balance FROM bank_accounts WHERE remote_id <> ''"_s)) {
            const auto it = server.find(r.value(u"remote_id"_s).toString().toStdString());
            ASSERT_NE(it, server.end()) << r.value(u"name"_s).toString().toStdString();
            EXPECT_NEAR(it->second.value(u"current_balance"_s).toDouble(), r.value(u"current_balance"_s).toDouble(), 1e-6)
                << r.value(u"name"_s).toString().toStdString();
        }
        const auto movements = standIn.rows("bank_transactions");
        std::map<QString, int> seen;
        for (const auto& [id, row] : movements)
            ++seen[row.value(u"description"_s).toString()];
        for (const SqlRow& r : rows(u"SELECT t.remote_id, t.description, t.credit_amount, t.debit_amount, a.remote_id AS account "
                                    u"FROM bank_transactions t JOIN bank_accounts a ON a.id = t.bank_account_id "
                                    u"WHERE t.remote_id <> ''"_s)) {
            const QString description = r.value(u"description"_s).toString();
            EXPECT_EQ(seen[description], 1) << description.toStdString();
            const auto it = movements.find(r.value(u"remote_id"_s).toString().toStdString());
            ASSERT_NE(it, movements.end()) << description.toStdString();
            EXPECT_EQ(SyncHelpers::text(it->second.value(u"bank_account_id"_s)), r.value(u"account"_s).toString())
                << description.toStdString();
            EXPECT_EQ(it->second.value(u"credit_amount"_s).toDouble(), r.value(u"credit_amount"_s).toDouble());
            EXPECT_EQ(it->second.value(u"debit_amount"_s).toDouble(), r.value(u"debit_amount"_s).toDouble());
        }
    }

    // --- the online store: coupons made and switched, brands made and renamed ---
    void storeStep(std::mt19937& rng)
    {
        const int n = ++m_next;
        const int pick = std::uniform_int_distribution<int>(0, 3)(rng);
        if (pick == 0) {
            EcommerceRules::CouponDraft draft;
            draft.code = u"soak"_s + QString::number(n);
            draft.type = u"fixed"_s;
            draft.value = n;
            write([draft](DbConnection& c) { CouponRepository::createCoupon(c, draft); });
        } else if (pick == 1) {
            if (const auto found = pickRow(rng, u"SELECT id FROM ecommerce_coupons WHERE remote_id <> ''"_s)) {
                const qint64 id = found->value(u"id"_s).toLongLong();
                write([id](DbConnection& c) { CouponRepository::toggleCoupon(c, id); });
            }
        } else if (pick == 2) {
            write([n](DbConnection& c) {
                BrandRepository::createBrand(c, {u"Brand "_s + QString::number(n), std::nullopt, n, true, true});
            });
        } else if (const auto found = pickRow(rng, u"SELECT id FROM store_brands"_s)) {
            const qint64 id = found->value(u"id"_s).toLongLong();
            write([id, n](DbConnection& c) {
                if (const auto b = c.selectOneOrNull(StoreBrandsTable(), u"WHERE id = ?"_s, {id}))
                    BrandRepository::updateBrand(c, *b, {b->name + u"+"_s + QString::number(n), b->logoUrl, {}, !b->isOnline, {}});
            });
        }
    }
    // --- restaurant: tables opened, dishes added and voided, tickets moved ---
    void restaurantStep(std::mt19937& rng)
    {
        const auto order = pickRow(rng, u"SELECT id FROM restaurant_orders WHERE status = 'open'"_s);
        const int op = std::uniform_int_distribution<int>(0, 5)(rng);
        if (!order || op == 0) {
            const QString name = u"T"_s + QString::number(++m_next);
            const QString number = u"ORD-S"_s + QString::number(m_next);
            write([name, number](DbConnection& c) {
                const qint64 table = RestaurantRepository::createTable(c, RestaurantTablesCompanion::insert(name));
                RestaurantRepository::openOrderForTable(c, table, number);
            });
            return;
        }
        const qint64 orderId = order->value(u"id"_s).toLongLong();
        const auto item = pickRow(rng, u"SELECT id, name, kot_status FROM restaurant_order_items WHERE order_id = "_s
                                      + QString::number(orderId));
        if (!item || op <= 2) {
            RestaurantOrderItemsCompanion rest;
            rest.quantity = double(std::uniform_int_distribution<int>(1, 3)(rng));
            rest.unitPrice = 40.0;
            rest.lineTotal = 40.0 * rest.quantity.value();
            const QString name = u"D"_s + QString::number(++m_next);
            write([orderId, name, rest](DbConnection& c) {
                RestaurantRepository::addOrderItem(c, RestaurantOrderItemsCompanion::insert(orderId, name, rest));
            });
            return;
        }
        const qint64 itemId = item->value(u"id"_s).toLongLong();
        if (op == 3) {
            write([itemId, orderId](DbConnection& c) { RestaurantRepository::removeOrderItem(c, itemId, orderId, u"Soak"_s); });
            m_voidedDishes.insert(item->value(u"name"_s).toString());
            m_voidedItemNames[itemId] = item->value(u"name"_s).toString();
            return;
        }
        const QString next = item->value(u"kot_status"_s).toString() == u"pending"_s ? u"preparing"_s : u"served"_s;
        write([itemId, next](DbConnection& c) { RestaurantRepository::setKotStatus(c, itemId, next); });
    }
    // Every dish here with a server id is there once, under its order, with its ticket
    // state once nothing about it waits; no dish is there twice.
    void checkRestaurant()
    {
        const auto server = standIn.rows("restaurant_order_items");
        std::map<QString, int> seen;
        for (const auto& [id, row] : server)
            ++seen[row.value(u"name"_s).toString()];
        const bool voidsSent
            = count(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0 AND entity_type = 'RestaurantItemVoid'"_s) == 0;
        for (const auto& [name, n] : seen) {
            EXPECT_EQ(n, 1) << "dish " << name.toStdString() << " twice on the server";
            if (voidsSent)
                EXPECT_EQ(m_voidedDishes.count(name), 0u) << "voided dish " << name.toStdString() << " still billed";
        }
        for (const SqlRow& r : rows(u"SELECT i.id, i.remote_id, i.name, i.kot_status, o.remote_id AS order_remote "
                                    u"FROM restaurant_order_items i JOIN restaurant_orders o ON o.id = i.order_id "
                                    u"WHERE i.remote_id <> ''"_s)) {
            const QString name = r.value(u"name"_s).toString();
            const auto it = server.find(r.value(u"remote_id"_s).toString().toStdString());
            ASSERT_NE(it, server.end()) << name.toStdString();
            EXPECT_EQ(SyncHelpers::text(it->second.value(u"order_id"_s)), r.value(u"order_remote"_s).toString()) << name.toStdString();
            const bool waiting = count(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0 AND local_id = "_s
                                     + r.value(u"id"_s).toString()
                                     + u" AND entity_type IN ('RestaurantOrderItem', 'RestaurantItemVoid')"_s)
                > 0;
            if (!waiting)
                EXPECT_EQ(it->second.value(u"kot_status"_s).toString(), r.value(u"kot_status"_s).toString()) << name.toStdString();
        }
    }
    // The restaurant step with each write through `tryWrite` (a billed order or one whose
    // settlement is in doubt refuses dishes and voids).
    template <class TryWrite>
    void restaurantStepFor(std::mt19937& rng, TryWrite& tryWrite)
    {
        const auto order = pickRow(rng, u"SELECT id FROM restaurant_orders WHERE status = 'open'"_s);
        const int op = std::uniform_int_distribution<int>(0, 5)(rng);
        if (!order || op == 0) {
            const QString name = u"T"_s + QString::number(++m_next);
            const QString number = u"ORD-R"_s + QString::number(m_next);
            tryWrite([name, number](DbConnection& c) {
                const qint64 table = RestaurantRepository::createTable(c, RestaurantTablesCompanion::insert(name));
                RestaurantRepository::openOrderForTable(c, table, number);
            });
            return;
        }
        const qint64 orderId = order->value(u"id"_s).toLongLong();
        const auto item = pickRow(rng, u"SELECT id, name FROM restaurant_order_items WHERE order_id = "_s + QString::number(orderId));
        if (!item || op <= 3) {
            RestaurantOrderItemsCompanion rest;
            rest.quantity = double(std::uniform_int_distribution<int>(1, 3)(rng));
            rest.unitPrice = 40.0;
            rest.lineTotal = 40.0 * rest.quantity.value();
            const QString name = u"D"_s + QString::number(++m_next);
            tryWrite([orderId, name, rest](DbConnection& c) {
                RestaurantRepository::addOrderItem(c, RestaurantOrderItemsCompanion::insert(orderId, name, rest));
            });
            return;
        }
        const qint64 itemId = item->value(u"id"_s).toLongLong();
        const int before = m_lockedRefusals;
        tryWrite([itemId, orderId](DbConnection& c) { RestaurantRepository::removeOrderItem(c, itemId, orderId, u"Soak"_s); });
        if (m_lockedRefusals == before) {
            m_voidedDishes.insert(item->value(u"name"_s).toString());
            m_voidedItemNames[itemId] = item->value(u"name"_s).toString();
        }
    }
    int m_lockedRefusals = 0;
    std::set<QString> m_voidedDishes;
    std::map<qint64, QString> m_voidedItemNames; // item local id -> dish
    // --- the trade verticals: bike sales (cash or on instalments), instalment payments
    // and pharmacy batches, written as their screens write them ---
    void tradeStep(std::mt19937& rng)
    {
        const int which = std::uniform_int_distribution<int>(0, 2)(rng);
        if (which == 0) {
            const auto found = pickRow(rng, u"SELECT id FROM customers"_s);
            if (!found)
                return;
            const int n = ++m_tradeNext;
            const bool cash = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
            std::vector<InstallmentSchedulesCompanion> rows;
            const ShowroomSalesCompanion sale = ShowroomService::saleCompanion(u"BS-"_s + QString::number(n), u"Bike"_s,
                std::nullopt, std::nullopt, found->value(u"id"_s).toLongLong(), 6, 600 + n, 100, 1.5, std::nullopt,
                cash ? u"cash"_s : u"installment"_s, &rows);
            write([sale, rows](DbConnection& c) {
                ShowroomRepository::createSaleWithSchedule(c, sale, [rows](qint64 saleId) {
                    std::vector<InstallmentSchedulesCompanion> out = rows;
                    for (InstallmentSchedulesCompanion& r : out)
                        r.saleId = saleId;
                    return out;
                });
            });
            return;
        }
        if (which == 1) {
            const auto found = pickRow(rng, u"SELECT id, sale_id, amount - paid_amount AS owed FROM installment_schedules "
                                            u"WHERE status <> 'paid' AND amount > paid_amount"_s);
            if (!found)
                return;
            // A part or the whole of what the instalment owes, to the thousandth.
            const double owed = found->value(u"owed"_s).toDouble();
            const double amount = std::max(0.001, std::round(owed * std::uniform_int_distribution<int>(1, 1000)(rng)) / 1000.0);
            write([id = found->value(u"id"_s).toLongLong(), sale = found->value(u"sale_id"_s).toLongLong(), amount](DbConnection& c) {
                ShowroomRepository::payInstallment(c, id, sale, amount);
            });
            return;
        }
        const auto found = pickRow(rng, u"SELECT id, name FROM products"_s);
        if (!found)
            return;
        const int n = ++m_tradeNext;
        PharmacyBatchesCompanion rest;
        rest.quantity = double(n % 7 + 1);
        rest.receivedQuantity = double(n % 7 + 1);
        rest.mrp = 12.5;
        write([rest, product = found->value(u"id"_s).toLongLong(), name = found->value(u"name"_s).toString(), n](DbConnection& c) {
            PharmacyRepository::createBatch(c, PharmacyBatchesCompanion::insert(product, name, u"PB"_s + QString::number(n),
                QDateTime(QDate(2027, 1, 1).addDays(n % 200), QTime(0, 0)), rest));
        });
    }
    // Once no entry of theirs waits: every sale with a server id has the server's totals
    // (each payment reached it, no pull wrote older totals back), under its customer; every
    // batch with a server id is there once, under its product, with its quantity.
    int m_tradeNext = 0; // apart from m_next: the other areas keep their names and sequences
    void checkTrade()
    {
        const QVariant unsent = wait(db->scalar(u"SELECT COUNT(*) FROM sync_queues WHERE entity_type IN "
                                                u"('ShowroomSale', 'PharmacyBatch') AND status <> 'synced'"_s));
        if (unsent.toInt() > 0)
            return;
        const auto sales = standIn.rows("showroom_sales");
        for (const SqlRow& r : rows(u"SELECT s.remote_id, s.sale_number, s.total_collected, s.total_due, s.status, "
                                    u"c.remote_id AS customer FROM showroom_sales s JOIN customers c ON c.id = s.customer_id "
                                    u"WHERE s.remote_id <> ''"_s)) {
            const std::string number = r.value(u"sale_number"_s).toString().toStdString();
            const auto it = sales.find(r.value(u"remote_id"_s).toString().toStdString());
            ASSERT_NE(it, sales.end()) << number;
            // A CREATE sends the terms (the server works out the totals; the stand-in keeps
            // what it is sent): the totals travel with a payment's UPDATE.
            if (it->second.contains(u"total_collected"_s)) {
                EXPECT_NEAR(it->second.value(u"total_collected"_s).toDouble(), r.value(u"total_collected"_s).toDouble(), 1e-6) << number;
                EXPECT_NEAR(it->second.value(u"total_due"_s).toDouble(), r.value(u"total_due"_s).toDouble(), 1e-6) << number;
                EXPECT_EQ(it->second.value(u"status"_s).toString(), r.value(u"status"_s).toString()) << number;
            }
            EXPECT_EQ(SyncHelpers::text(it->second.value(u"customer_id"_s)), r.value(u"customer"_s).toString()) << number;
        }
        const auto batches = standIn.rows("pharmacy_batches");
        std::map<QString, int> seen;
        for (const auto& [id, row] : batches)
            ++seen[row.value(u"batch_number"_s).toString()];
        for (const SqlRow& r : rows(u"SELECT b.remote_id, b.batch_number, b.quantity, p.remote_id AS product "
                                    u"FROM pharmacy_batches b JOIN products p ON p.id = b.product_id WHERE b.remote_id <> ''"_s)) {
            const QString number = r.value(u"batch_number"_s).toString();
            EXPECT_EQ(seen[number], 1) << number.toStdString();
            const auto it = batches.find(r.value(u"remote_id"_s).toString().toStdString());
            ASSERT_NE(it, batches.end()) << number.toStdString();
            EXPECT_EQ(SyncHelpers::text(it->second.value(u"product_id"_s)), r.value(u"product"_s).toString()) << number.toStdString();
            EXPECT_EQ(it->second.value(u"quantity"_s).toDouble(), r.value(u"quantity"_s).toDouble()) << number.toStdString();
        }
    }

    // --- settings: the local row saved offline, a few of its columns at a time ---
    void settingsStep(std::mt19937& rng)
    {
        const int n = ++m_next;
        AppSettingsCompanion c;
        if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
            c.defaultVatRate = n / 4.0;
            c.invoicePrefix = u"P"_s + QString::number(n);
            m_lastSettings.insert(u"defaultVatRate"_s, n / 4.0);
            m_lastSettings.insert(u"invoicePrefix"_s, u"P"_s + QString::number(n));
        } else {
            c.preventNegativeStock = n % 2 == 0;
            m_lastSettings.insert(u"preventNegativeStock"_s, n % 2 == 0);
        }
        write([c](DbConnection& t) { SettingsRepository::updateSettings(t, c); });
    }
    // Once no "Settings" entry waits, the server holds the values of the last save of
    // each member (the entries went in order, a repeat of one changes nothing).
    void checkSettings()
    {
        if (m_lastSettings.isEmpty())
            return;
        const QVariant unsent = wait(db->scalar(
            u"SELECT COUNT(*) FROM sync_queues WHERE entity_type = 'Settings' AND status <> 'synced'"_s));
        if (unsent.toInt() > 0)
            return;
        const QJsonObject server = standIn.settings();
        for (auto it = m_lastSettings.begin(); it != m_lastSettings.end(); ++it)
            EXPECT_EQ(server.value(it.key()), it.value()) << it.key().toStdString();
    }
    QJsonObject m_lastSettings;
    // --- the bank's books: cheques (their states and deletions), loans, budget heads,
    // fixed assets and their monthly charges, through their repositories ---
    void bookStep(std::mt19937& rng)
    {
        const int op = std::uniform_int_distribution<int>(0, 8)(rng);
        const int n = ++m_next;
        if (op == 0) {
            const auto party = pickRow(rng, u"SELECT id FROM customers"_s);
            ChequesCompanion rest;
            rest.type = n % 2 ? u"received"_s : u"issued"_s;
            rest.amount = n * 10.25;
            rest.contactId = party ? std::optional<qint64>(party->value(u"id"_s).toLongLong()) : std::nullopt;
            write([n, rest](DbConnection& c) {
                ChequeRepository::createCheque(c, ChequesCompanion::insert(u"C"_s + QString::number(n), u"Bank"_s, rest));
            });
        } else if (op == 1 || op == 2) {
            if (const auto found = pickRow(rng, u"SELECT id FROM cheques WHERE status = 'pending'"_s)) {
                const qint64 id = found->value(u"id"_s).toLongLong();
                const QString status = op == 1 ? u"cleared"_s : u"bounced"_s;
                write([id, status](DbConnection& c) { ChequeRepository::updateStatus(c, id, status); });
            }
        } else if (op == 3) {
            if (const auto found = pickRow(rng, u"SELECT id FROM cheques"_s))
                write([id = found->value(u"id"_s).toLongLong()](DbConnection& c) { ChequeRepository::deleteCheque(c, id); });
        } else if (op == 4) {
            const auto found = pickRow(rng, u"SELECT id FROM loans"_s);
            if (found && n % 3 == 0) {
                write([id = found->value(u"id"_s).toLongLong()](DbConnection& c) { LoanRepository::deleteLoan(c, id); });
                return;
            }
            LoansCompanion rest;
            rest.principalAmount = n * 1000.5;
            rest.outstandingPrincipal = n * 1000.5;
            write([n, rest](DbConnection& c) { LoanRepository::createLoan(c, LoansCompanion::insert(u"L"_s + QString::number(n), rest)); });
        } else if (op == 5) {
            write([n](DbConnection& c) { BudgetRepository::createBudget(c, BudgetsCompanion::insert(u"Bu"_s + QString::number(n), 2026)); });
        } else if (op == 6) {
            if (const auto found = pickRow(rng, u"SELECT id FROM budgets"_s)) {
                BudgetLinesCompanion rest;
                rest.budgetedAmount = n * 3.5;
                const qint64 budget = found->value(u"id"_s).toLongLong();
                write([n, budget, rest](DbConnection& c) {
                    BudgetRepository::addLine(c, BudgetLinesCompanion::insert(budget, 0, u"H"_s + QString::number(n), rest));
                });
            }
        } else if (op == 7) {
            FixedAssetsCompanion rest;
            rest.usefulLifeMonths = qint64(12);
            write([n, rest](DbConnection& c) {
                FixedAssetRepository::createAsset(c, FixedAssetsCompanion::insert(u"FA-00001"_s, u"Asset "_s + QString::number(n),
                                                         QDateTime::currentDateTime(), 1200 + n, rest));
            });
        } else if (const auto found = pickRow(rng, u"SELECT id FROM fixed_assets"_s)) {
            // A new month each run, so that a run is refused only for a month it charged.
            const QString period = QDate(2026, 1, 1).addMonths(n % 240).toString(u"yyyy-MM"_s);
            write([id = found->value(u"id"_s).toLongLong(), period](DbConnection& c) {
                FixedAssetRepository::runDepreciation(c, id, period);
            });
        }
    }
    // Every cheque, budget and asset here with a server id is there once, with its state,
    // all its heads, its accumulated depreciation and each of its monthly charges; no
    // cheque or loan deleted here is on the server.
    void checkBooks()
    {
        const auto cheques = standIn.rows("cheques");
        std::map<QString, int> seen;
        for (const auto& [id, row] : cheques)
            ++seen[row.value(u"cheque_number"_s).toString()];
        for (const SqlRow& r : rows(u"SELECT remote_id, cheque_number, status FROM cheques WHERE remote_id <> ''"_s)) {
            const QString number = r.value(u"cheque_number"_s).toString();
            EXPECT_EQ(seen[number], 1) << number.toStdString();
            const auto it = cheques.find(r.value(u"remote_id"_s).toString().toStdString());
            ASSERT_NE(it, cheques.end()) << number.toStdString();
            EXPECT_EQ(it->second.value(u"status"_s).toString(), r.value(u"status"_s).toString()) << number.toStdString();
        }
        EXPECT_EQ(cheques.size(), size_t(count(u"SELECT count(*) FROM cheques WHERE remote_id <> ''"_s)));
        EXPECT_EQ(standIn.rows("loans").size(), size_t(count(u"SELECT count(*) FROM loans WHERE remote_id <> ''"_s)));
        const auto budgets = standIn.rows("budgets");
        for (const SqlRow& r : rows(u"SELECT b.remote_id, b.name, (SELECT count(*) FROM budget_lines l WHERE l.budget_id = b.id) AS heads "
                                    u"FROM budgets b WHERE b.remote_id <> ''"_s)) {
            const auto it = budgets.find(r.value(u"remote_id"_s).toString().toStdString());
            ASSERT_NE(it, budgets.end()) << r.value(u"name"_s).toString().toStdString();
            EXPECT_EQ(it->second.value(u"lines"_s).toArray().size(), r.value(u"heads"_s).toInt()) << r.value(u"name"_s).toString().toStdString();
        }
        const auto assets = standIn.rows("fixed_assets");
        std::map<QString, int> charges;
        for (const auto& [id, row] : standIn.rows("asset_depreciations"))
            ++charges[SyncHelpers::text(row.value(u"asset_id"_s))];
        std::set<QString> codes;
        for (const SqlRow& r : rows(u"SELECT a.remote_id, a.name, a.asset_code, a.accumulated_depreciation, "
                                    u"(SELECT count(*) FROM asset_depreciations d WHERE d.asset_id = a.id) AS runs "
                                    u"FROM fixed_assets a WHERE a.remote_id <> ''"_s)) {
            const QString sid = r.value(u"remote_id"_s).toString();
            const auto it = assets.find(sid.toStdString());
            ASSERT_NE(it, assets.end()) << r.value(u"name"_s).toString().toStdString();
            EXPECT_NEAR(it->second.value(u"accumulated_depreciation"_s).toDouble(), r.value(u"accumulated_depreciation"_s).toDouble(), 1e-6)
                << r.value(u"name"_s).toString().toStdString();
            EXPECT_EQ(charges[sid], r.value(u"runs"_s).toInt()) << r.value(u"name"_s).toString().toStdString();
            EXPECT_TRUE(codes.insert(r.value(u"asset_code"_s).toString()).second) << "codes are unique";
        }
    }

    // --- deliveries, leads and projects: made, moved along, deleted ---
    void deliveriesStep(std::mt19937& rng)
    {
        const int op = std::uniform_int_distribution<int>(0, 8)(rng);
        const int n = ++m_next;
        static const QStringList states{u"pending"_s, u"dispatched"_s, u"delivered"_s, u"returned"_s};
        if (op == 0) {
            write([n](DbConnection& c) {
                DeliveryRepository::createDelivery(c, NewDelivery{u"D"_s + QString::number(n), u"017"_s, u"Road"_s, {}, {}, n * 1.5, 0});
            });
        } else if (op == 1) {
            if (const auto found = pickRow(rng, u"SELECT id FROM deliveries"_s))
                write([id = found->value(u"id"_s).toLongLong(), s = states[n % 4]](DbConnection& c) {
                    DeliveryRepository::setStatus(c, id, s);
                });
        } else if (op == 2) {
            if (const auto found = pickRow(rng, u"SELECT id FROM deliveries"_s))
                write([id = found->value(u"id"_s).toLongLong(), n](DbConnection& c) {
                    DeliveryRepository::assignDriver(c, id, u"Driver "_s + QString::number(n), {});
                });
        } else if (op == 3) {
            if (const auto found = pickRow(rng, u"SELECT id FROM deliveries"_s))
                write([id = found->value(u"id"_s).toLongLong()](DbConnection& c) { DeliveryRepository::deleteDelivery(c, id); });
        } else if (op == 4) {
            NewLead l;
            l.name = u"Lead "_s + QString::number(n);
            write([l](DbConnection& c) { LeadRepository::createLead(c, l); });
        } else if (op == 5) {
            if (const auto found = pickRow(rng, u"SELECT id FROM leads"_s))
                write([id = found->value(u"id"_s).toLongLong(), s = n % 2 ? u"contacted"_s : u"lost"_s](DbConnection& c) {
                    LeadRepository::setStage(c, id, s);
                });
        } else if (op == 6) {
            if (const auto found = pickRow(rng, u"SELECT id FROM leads"_s))
                write([id = found->value(u"id"_s).toLongLong()](DbConnection& c) { LeadRepository::deleteLead(c, id); });
        } else if (op == 7) {
            const auto party = pickRow(rng, u"SELECT id FROM customers"_s);
            NewProject p{u"P"_s + QString::number(n), std::nullopt, n * 10.0, std::nullopt, std::nullopt};
            if (party)
                p.customerId = party->value(u"id"_s).toLongLong();
            write([p](DbConnection& c) { ProjectRepository::createProject(c, p); });
        } else if (const auto found = pickRow(rng, u"SELECT id FROM projects"_s)) {
            if (n % 3 == 0)
                write([id = found->value(u"id"_s).toLongLong()](DbConnection& c) { ProjectRepository::deleteProject(c, id); });
            else
                write([id = found->value(u"id"_s).toLongLong()](DbConnection& c) { ProjectRepository::setStatus(c, id, u"active"_s); });
        }
    }
    // Every delivery, lead and project here with a server id is there once, with its
    // status, driver or stage; none deleted here is on the server.
    void checkDeliveries()
    {
        const auto deliveries = standIn.rows("deliveries");
        for (const SqlRow& r : rows(u"SELECT remote_id, recipient_name, status, driver_name FROM deliveries WHERE remote_id <> ''"_s)) {
            const auto it = deliveries.find(r.value(u"remote_id"_s).toString().toStdString());
            ASSERT_NE(it, deliveries.end()) << r.value(u"recipient_name"_s).toString().toStdString();
            EXPECT_EQ(it->second.value(u"status"_s).toString(), r.value(u"status"_s).toString());
            EXPECT_EQ(SyncHelpers::text(it->second.value(u"driver_name"_s)), r.value(u"driver_name"_s).toString());
        }
        EXPECT_EQ(deliveries.size(), size_t(count(u"SELECT count(*) FROM deliveries WHERE remote_id <> ''"_s)));
        const auto leads = standIn.rows("leads");
        for (const SqlRow& r : rows(u"SELECT remote_id, stage FROM leads WHERE remote_id <> ''"_s)) {
            const auto it = leads.find(r.value(u"remote_id"_s).toString().toStdString());
            ASSERT_NE(it, leads.end());
            EXPECT_EQ(it->second.value(u"stage"_s).toString(), r.value(u"stage"_s).toString());
        }
        EXPECT_EQ(leads.size(), size_t(count(u"SELECT count(*) FROM leads WHERE remote_id <> ''"_s)));
        EXPECT_EQ(standIn.rows("projects").size(), size_t(count(u"SELECT count(*) FROM projects WHERE remote_id <> ''"_s)));
    }

    // --- purchases: orders made and deleted, goods received, through their stores ---
    void purchaseStep(std::mt19937& rng, int op)
    {
        const auto products = rows(u"SELECT id, name, cost_price FROM products"_s);
        const auto suppliers = rows(u"SELECT id FROM customers"_s);
        if (op == 1) {
            const auto found = pickRow(rng, u"SELECT id FROM purchase_orders"_s);
            if (found)
                write([id = found->value(u"id"_s).toLongLong()](DbConnection& c) { PurchaseOrderRepository::removeOrder(c, id); });
            return;
        }
        if (products.empty())
            return;
        // Distinct products: a note never names one twice.
        std::vector<SqlRow> picked;
        std::set<qint64> seen;
        for (int i = 0; i < std::uniform_int_distribution<int>(1, 3)(rng); ++i) {
            const SqlRow p = pick(rng, products);
            if (seen.insert(p.value(u"id"_s).toLongLong()).second)
                picked.push_back(p);
        }
        if (op == 0) {
            std::vector<PoCartItem> items;
            for (const SqlRow& p : picked)
                items.push_back(PoCartItem::make(p.value(u"id"_s).toLongLong(), p.value(u"name"_s).toString(), 2, 7.5));
            const std::optional<qint64> supplier =
                suppliers.empty() ? std::nullopt : std::optional<qint64>(pick(rng, suppliers).value(u"id"_s).toLongLong());
            const auto header = PurchaseOrderService::header(u"PO"_s + QString::number(++m_next), QDateTime::currentDateTime(),
                std::nullopt, supplier, 15.0 * double(items.size()), 0, 0, 15.0 * double(items.size()));
            write([header, lines = PurchaseOrderService::lines(items)](DbConnection& c) {
                PurchaseOrderRepository::write(c, header, lines);
            });
            return;
        }
        if (suppliers.empty())
            return;
        std::vector<GrnCartItem> items;
        for (const SqlRow& p : picked)
            items.push_back(GrnCartItem::make(p.value(u"id"_s).toLongLong(), p.value(u"name"_s).toString(),
                p.value(u"cost_price"_s).toDouble())
                                .copyWith(1 + double(items.size())));
        const auto header = GoodsReceivedNotesCompanion::insert(
            u"GRN"_s + QString::number(++m_next), pick(rng, suppliers).value(u"id"_s).toLongLong());
        write([header, lines = GrnService::lines(items)](DbConnection& c) { GrnRepository::writeGrn(c, header, lines); });
        ++m_madeGrns;
    }

    // An expense on the shop's accounts, or a recurring bill for a customer (or none),
    // made, switched or deleted as the screens do.
    void ledgerStep(std::mt19937& rng)
    {
        const int op = std::uniform_int_distribution<int>(0, 4)(rng);
        if (op == 0) {
            const auto accounts = rows(u"SELECT * FROM accounts WHERE code IN ('1110', '6100') ORDER BY code"_s);
            if (accounts.size() < 2)
                return;
            const Account cash = AccountsTable().map(accounts[0]);
            const Account rent = AccountsTable().map(accounts[1]);
            const double amount = std::uniform_int_distribution<int>(1, 5000)(rng);
            write([cash, rent, amount](DbConnection& c) {
                ExpenseRepository::writeExpense(c, rent, QDateTime::currentDateTime(), std::nullopt, cash, amount, std::nullopt);
            });
            return;
        }
        if (op == 1) {
            if (const auto found = pickRow(rng, u"SELECT id FROM expenses"_s))
                write([id = found->value(u"id"_s).toLongLong()](DbConnection& c) { ExpenseRepository::removeExpense(c, id); });
            return;
        }
        if (op == 2) {
            RecurringInvoiceRepository::NewTemplate t;
            t.name = u"RB"_s + QString::number(++m_next);
            const auto customers = rows(u"SELECT id FROM customers"_s);
            if (!customers.empty() && std::uniform_int_distribution<int>(0, 3)(rng) > 0)
                t.contactId = pick(rng, customers).value(u"id"_s).toLongLong();
            t.startDate = QDateTime::currentDateTime();
            t.amount = std::uniform_int_distribution<int>(100, 9000)(rng);
            write([t](DbConnection& c) { RecurringInvoiceRepository::write(c, t); });
            return;
        }
        const auto found = pickRow(rng, u"SELECT id FROM recurring_invoices"_s);
        if (!found)
            return;
        const qint64 id = found->value(u"id"_s).toLongLong();
        if (op == 3)
            write([id](DbConnection& c) { RecurringInvoiceRepository::flip(c, id); });
        else
            write([id](DbConnection& c) { RecurringInvoiceRepository::removeTemplate(c, id); });
    }

    // A quotation or a sales order with 1 to 3 lines, for a customer or none, written as
    // the forms write them (its number stays on the device; its request id names it).
    void createSalesDocument(std::mt19937& rng)
    {
        const auto products = rows(u"SELECT id, name FROM products"_s);
        if (products.empty())
            return;
        const auto customer = pickRow(rng, u"SELECT id FROM customers"_s);
        const std::optional<qint64> customerId =
            customer && std::uniform_int_distribution<int>(0, 3)(rng) > 0 ? std::optional<qint64>(customer->value(u"id"_s).toLongLong()) : std::nullopt;
        std::vector<CartLine> lines;
        double sub = 0;
        for (int i = 0; i < std::uniform_int_distribution<int>(1, 3)(rng); ++i) {
            const SqlRow p = pick(rng, products);
            const double qty = 1 + i, price = 10 * (1 + std::uniform_int_distribution<int>(0, 20)(rng));
            lines.push_back({p.value(u"id"_s).toLongLong(), p.value(u"name"_s).toString(), qty, price, qty * price});
            sub += qty * price;
        }
        const QDateTime when = QDateTime(QDate(2025, 3, 1 + m_next % 28), QTime(0, 0));
        const QString number = u"D"_s + QString::number(++m_next);
        if (std::uniform_int_distribution<int>(0, 1)(rng) == 0)
            write([=](DbConnection& c) {
                QuotationRepository::write(
                    c, QuotationService::header(number, customerId, 5, sub - 5, sub, 0, when), QuotationService::lines(lines));
            });
        else
            write([=](DbConnection& c) {
                SalesOrderRepository::write(c,
                    SalesOrderService::header(number, customerId, when, std::nullopt, 0, sub + 1, sub, 1),
                    SalesOrderService::lines(lines));
            });
        ++m_madeDocuments;
    }
    // Quotations and sales orders: each arrived once (by its request id), the device keeps
    // one row per server record, and each server record has the device's total, customer,
    // number of lines and the products its lines name (every line names one, by its
    // server id; "?" for a product deleted here, which cannot be compared).
    void checkSalesDocuments(const QString& table, const QString& lineTable, const QString& parent,
        const std::string& collection, const std::string& serverTable)
    {
        std::set<QString> requestIds;
        for (const auto& r : standIn.records(collection))
            EXPECT_TRUE(requestIds.insert(r.body.value(u"clientRequestId"_s).toString()).second) << collection << " twice";
        std::map<QString, QStringList> local, server;
        for (const SqlRow& r : rows(u"SELECT d.id, d.remote_id, d.grand_total, d.customer_id, c.id AS cid, c.remote_id AS contact, "
                                    u"(SELECT count(*) FROM "_s + lineTable + u" l WHERE l."_s + parent + u" = d.id) AS n "
                                    u"FROM "_s + table + u" d LEFT JOIN customers c ON c.id = d.customer_id "
                                    u"WHERE d.remote_id <> ''"_s)) {
            const QString id = r.value(u"remote_id"_s).toString();
            EXPECT_FALSE(local.count(id)) << table.toStdString() << ": two rows share " << id.toStdString();
            // A customer deleted here after the document left cannot be compared.
            const bool lostCustomer = !r.value(u"customer_id"_s).isNull() && r.value(u"cid"_s).isNull();
            QStringList products;
            for (const SqlRow& l : rows(u"SELECT p.id AS pid, p.remote_id FROM "_s + lineTable
                         + u" l LEFT JOIN products p ON p.id = l.product_id WHERE l."_s + parent + u" = ?"_s,
                     {r.value(u"id"_s)}))
                products << (l.value(u"pid"_s).isNull() ? u"?"_s : l.value(u"remote_id"_s).toString());
            products.sort();
            local[id] = {QString::number(r.value(u"grand_total"_s).toDouble()),
                lostCustomer ? u"?"_s : r.value(u"contact"_s).toString(), r.value(u"n"_s).toString(), products.join(u',')};
        }
        std::set<QString> localContacts;
        for (const SqlRow& r : rows(u"SELECT remote_id FROM customers WHERE remote_id <> ''"_s))
            localContacts.insert(r.value(u"remote_id"_s).toString());
        std::set<QString> localProducts;
        for (const SqlRow& r : rows(u"SELECT remote_id FROM products WHERE remote_id <> ''"_s))
            localProducts.insert(r.value(u"remote_id"_s).toString());
        for (const auto& [id, row] : standIn.rows(serverTable)) {
            const QString sid = QString::fromStdString(id);
            const auto mine = local.find(sid);
            // A contact deleted here while the server keeps the document cannot be compared.
            const QString contact = SyncHelpers::text(row.value(u"contact_id"_s));
            const bool gone = !contact.isEmpty() && !localContacts.count(contact);
            if (gone && mine != local.end())
                mine->second[1] = u"?"_s;
            QStringList products;
            for (const QJsonValue& item : row.value(u"items"_s).toArray()) {
                // A line naming no product, or one that is not here, is "?": right only when
                // the device's line has lost its product too.
                const QString product = SyncHelpers::text(item.toObject().value(u"productId"_s));
                products << (localProducts.count(product) ? product : u"?"_s);
            }
            products.sort();
            server[sid] = {QString::number(row.value(u"grand_total"_s).toDouble()),
                gone || (mine != local.end() && mine->second.value(1) == u"?"_s) ? u"?"_s : contact,
                QString::number(row.value(u"items"_s).toArray().size()), products.join(u',')};
        }
        const auto text = [](const std::map<QString, QStringList>& m) {
            std::map<std::string, std::string> out;
            for (const auto& [id, v] : m)
                out[id.toStdString()] = v.join(u'|').toStdString();
            return out;
        };
        EXPECT_EQ(text(local), text(server)) << table.toStdString();
    }

    // Another device renames a product on the server.
    void renameOnServer(std::mt19937& rng)
    {
        if (auto [id, row] = pickServerRow(rng, "products"); !id.empty()) {
            row.insert(u"name"_s, row.value(u"name"_s).toString() + u"~"_s);
            standIn.putRow("products", id, row);
        }
    }
    // One of the server's rows of the table with its id, or an empty id when it has none.
    std::pair<std::string, QJsonObject> pickServerRow(std::mt19937& rng, const std::string& table)
    {
        const auto all = standIn.rows(table);
        if (all.empty())
            return {};
        std::vector<std::string> ids;
        for (const auto& [id, row] : all)
            ids.push_back(id);
        const std::string id = pick(rng, ids);
        return {id, all.at(id)};
    }

    // Pushes and pulls without faults until only the rows that cannot go are left.
    // --- the staff records: hired, marked, on leave, reviewed, written as the HR
    // repositories write them (row and outbox entry in one transaction) ---
    void hrStep(std::mt19937& rng)
    {
        const int op = std::uniform_int_distribution<int>(0, 9)(rng);
        const auto employee = pickRow(rng, u"SELECT id FROM employees"_s);
        if (op == 0 || !employee) {
            const QString name = u"E"_s + QString::number(++m_next);
            write([name](DbConnection& c) {
                EmployeesCompanion rest;
                rest.employmentType = u"permanent"_s;
                rest.basicSalary = 12000.0;
                HrRepository::writeEmployee(c, EmployeesCompanion::insert(u"EMP-"_s + name, name, rest));
            });
            return;
        }
        const qint64 e = employee->value(u"id"_s).toLongLong();
        if (op <= 3) {
            static const QStringList statuses{u"present"_s, u"absent"_s, u"half_day"_s, u"on_leave"_s};
            const QDateTime day = QDateTime(QDate(2026, 3, 1).addDays(std::uniform_int_distribution<int>(0, 2)(rng)),
                QTime(std::uniform_int_distribution<int>(0, 23)(rng), 30));
            const QString status = statuses[std::uniform_int_distribution<int>(0, 3)(rng)];
            write([e, day, status](DbConnection& c) {
                AttendancesCompanion rest;
                rest.status = status;
                HrRepository::writeMark(c, AttendancesCompanion::insert(e, day, rest));
            });
            return;
        }
        if (op == 4) {
            const QString reason = u"L"_s + QString::number(++m_next);
            write([e, reason](DbConnection& c) {
                LeaveRequestsCompanion rest;
                rest.reason = std::optional<QString>(reason);
                const QDateTime from(QDate(2026, 4, 1), QTime(9, 0));
                HrRepository::writeLeaveRequest(
                    c, LeaveRequestsCompanion::insert(e, u"casual"_s, from, from.addDays(1), 2.0, rest));
            });
            return;
        }
        if (op == 5) {
            if (const auto leave = pickRow(rng, u"SELECT id FROM leave_requests"_s)) {
                const QString status = std::uniform_int_distribution<int>(0, 1)(rng) ? u"approved"_s : u"rejected"_s;
                write([id = leave->value(u"id"_s).toLongLong(), status](DbConnection& c) {
                    HrRepository::writeLeaveStatus(c, id, status, std::nullopt);
                });
            }
            return;
        }
        if (op == 6) {
            const QString name = u"A"_s + QString::number(++m_next);
            write([name](DbConnection& c) {
                JobApplicantsCompanion rest;
                rest.status = u"applied"_s;
                const qint64 id = c.insert(JobApplicantsCompanion::insert(name, u"Cashier"_s, rest));
                SyncHelpers::enqueueCreate(c, u"JobApplicant"_s, id,
                    HrAdvancedRepository::applicantPayload(c.selectOne(JobApplicantsTable(), u"WHERE id = ?"_s, {id})));
            });
            return;
        }
        const auto applicant = pickRow(rng, u"SELECT id, name FROM job_applicants"_s);
        if (!applicant)
            return;
        const qint64 id = applicant->value(u"id"_s).toLongLong();
        if (op == 9) {
            m_deleted.insert(applicant->value(u"name"_s).toString());
            write([id](DbConnection& c) {
                HrAdvancedRepository::removeRecord(c, u"job_applicants"_s, u"JobApplicant"_s, id);
            });
            return;
        }
        static const QStringList stages{u"screening"_s, u"interview"_s, u"offered"_s, u"rejected"_s};
        const QString stage = stages[std::uniform_int_distribution<int>(0, 3)(rng)];
        write([id, stage](DbConnection& c) {
            c.execute(u"UPDATE job_applicants SET status = ? WHERE id = ?"_s, {stage, id});
            SyncHelpers::enqueueUpdate(c, u"JobApplicant"_s, id,
                HrAdvancedRepository::applicantPayload(c.selectOne(JobApplicantsTable(), u"WHERE id = ?"_s, {id})));
        });
    }

    // --- the samity's records: members enrolled and edited, accounts opened, deposits
    // and withdrawals (never above the balance), written as the samity repositories
    // write them ---
    void samityStep(std::mt19937& rng)
    {
        const int op = std::uniform_int_distribution<int>(0, 9)(rng);
        const auto member = pickRow(rng, u"SELECT id FROM samity_members"_s);
        if (op <= 1 || !member) {
            SamityMemberInput in;
            in.name = u"S"_s + QString::number(++m_next);
            in.joinDate = QDateTime(QDate(2026, 2, 1), QTime(10, 0));
            in.mobile = u"0171"_s + QString::number(m_next);
            write([in](DbConnection& c) { SamityMemberRepository::createMember(c, in); });
            return;
        }
        const qint64 m = member->value(u"id"_s).toLongLong();
        if (op == 2) {
            const QString mobile = u"0199"_s + QString::number(++m_next);
            write([m, mobile](DbConnection& c) {
                const SamityMember loaded = c.selectOne(SamityMembersTable(), u"WHERE id = ?"_s, {m});
                SamityMember edited = loaded;
                edited.mobile = mobile;
                SamityMemberRepository::updateMember(c, loaded, edited);
            });
            return;
        }
        const auto account = pickRow(rng, u"SELECT id FROM samity_savings_accounts"_s);
        if (op == 3 || !account) {
            const QString scheme = u"A"_s + QString::number(++m_next);
            const double opening = std::uniform_int_distribution<int>(0, 4)(rng) * 100;
            write([m, scheme, opening](DbConnection& c) {
                SamitySavingsRepository::openAccount(c, m, QDateTime(QDate(2026, 2, 2), QTime(9, 0)), scheme, scheme, opening);
            });
            return;
        }
        const qint64 a = account->value(u"id"_s).toLongLong();
        const double amount = std::uniform_int_distribution<int>(1, 40)(rng) * 12.5;
        const QString notes = u"T"_s + QString::number(++m_next);
        const bool wantWithdraw = op >= 8;
        write([a, amount, notes, wantWithdraw](DbConnection& c) {
            const double balance = c.scalar(u"SELECT balance FROM samity_savings_accounts WHERE id = ?"_s, {a}).toDouble();
            const bool withdraw = wantWithdraw && amount <= balance;
            SamitySavingsRepository::recordTransaction(
                c, a, withdraw ? u"withdraw"_s : u"deposit"_s, amount, QDateTime(QDate(2026, 2, 3), QTime(9, 0)), notes);
        });
    }

    // --- another device of the same samity: it collects on the loans and withdraws from
    // (or pays into) the accounts the server holds, through its own requests, which meet
    // the same faults; what it takes first, this device's later write is refused for ---
    void otherDeviceSamityStep(std::mt19937& rng)
    {
        const bool collect = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
        std::vector<std::pair<std::string, double>> open; // server id -> due or balance
        for (const auto& [id, row] : standIn.rows(collect ? "samity_loans" : "samity_savings_accounts")) {
            const double figure = row.value(collect ? u"total_due"_s : u"balance"_s).toDouble();
            if (collect ? row.value(u"status"_s).toString() == u"disbursed"_s && figure > 0 : true)
                open.emplace_back(id, figure);
        }
        if (open.empty())
            return;
        const auto [id, figure] = pick(rng, open);
        const double amount = std::max(12.5, std::floor(figure * std::uniform_int_distribution<int>(30, 100)(rng) / 100.0));
        const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        try {
            if (collect)
                wait(ApiClient::instance().postData(u"/samity/loans/collect"_s,
                    QJsonObject{{u"loanId"_s, QString::fromStdString(id)}, {u"amount"_s, std::min(amount, figure)},
                        {u"txnDate"_s, u"2026-02-13"_s}, {u"notes"_s, u"B"_s + QString::number(++m_next)}, {u"clientRequestId"_s, requestId}}));
            else
                wait(ApiClient::instance().postData(u"/samity/savings/transactions"_s,
                    QJsonObject{{u"accountId"_s, QString::fromStdString(id)},
                        {u"type"_s, figure >= amount ? u"withdraw"_s : u"deposit"_s}, {u"amount"_s, amount},
                        {u"txnDate"_s, u"2026-02-13"_s}, {u"notes"_s, u"B"_s + QString::number(++m_next)}, {u"clientRequestId"_s, requestId}}));
            ++m_otherDeviceWrites;
        } catch (...) {
            // its own fault: the server did it or not, and tells this device by the change log
        }
    }
    int m_otherDeviceWrites = 0;

    // --- the samity's loans: applications made here, the server's decisions asked of it
    // online (approve, reject, disburse) while the faults go on, and collections taken
    // here on what the last pull says is disbursed, never above the due ---
    void samityLoanStep(std::mt19937& rng)
    {
        const int op = std::uniform_int_distribution<int>(0, 9)(rng);
        if (op <= 1) {
            const auto member = pickRow(rng, u"SELECT id FROM samity_members"_s);
            if (!member)
                return;
            SamityLoanInput in;
            in.memberId = member->value(u"id"_s).toLongLong();
            in.principal = std::uniform_int_distribution<int>(1, 20)(rng) * 500;
            in.interestRate = 2;
            in.term = std::uniform_int_distribution<int>(2, 6)(rng);
            in.applicationDate = QDateTime(QDate(2026, 2, 4), QTime(9, 0));
            in.notes = u"L"_s + QString::number(++m_next);
            write([in](DbConnection& c) { SamityLoanRepository::applyForLoan(c, in); });
            return;
        }
        if (op <= 5) {
            const bool disburse = op >= 4;
            const auto loan = pickRow(rng, disburse ? u"SELECT remote_id FROM samity_loans WHERE status = 'approved' AND remote_id IS NOT NULL"_s
                                                    : u"SELECT remote_id FROM samity_loans WHERE status = 'pending' AND remote_id IS NOT NULL"_s);
            if (!loan)
                return;
            const QString id = loan->value(u"remote_id"_s).toString();
            const bool reject = !disburse && std::uniform_int_distribution<int>(0, 3)(rng) == 0;
            // Refusals and lost answers are the point here: the pull says what the server did.
            try {
                const SamityLoanActionApi api;
                if (disburse)
                    wait(api.disburse(id, QDate(2026, 2, 10)));
                else if (reject)
                    wait(api.reject(id));
                else
                    wait(api.approve(id));
            } catch (const SamityException&) {
            }
            return;
        }
        const auto loan = pickRow(rng, u"SELECT id, total_due FROM samity_loans WHERE status = 'disbursed' AND total_due > 0"_s);
        if (!loan)
            return;
        const qint64 id = loan->value(u"id"_s).toLongLong();
        const double amount = std::uniform_int_distribution<int>(1, 30)(rng) * 100;
        const QString notes = u"K"_s + QString::number(++m_next);
        write([id, amount, notes](DbConnection& c) {
            const double due = c.scalar(u"SELECT total_due FROM samity_loans WHERE id = ?"_s, {id}).toDouble();
            SamityLoanRepository::collect(c, id, std::min(amount, due), 0, QDateTime(QDate(2026, 2, 12), QTime(9, 0)), std::nullopt, notes);
        });
    }

    // --- the HR registers and the pay mirrors: reviews and training records made and
    // deleted here (row and outbox entry in one transaction, as the HR advanced
    // repository writes them), and advances, wage entries and statutory deposits that
    // the server makes, changes and removes for the employees it knows ---
    void hrRecordsStep(std::mt19937& rng)
    {
        const int op = std::uniform_int_distribution<int>(0, 9)(rng);
        if (op <= 1 || op == 3) {
            const auto employee = pickRow(rng, u"SELECT remote_id, full_name FROM employees WHERE remote_id IS NOT NULL"_s);
            if (!employee)
                return;
            const QString remote = employee->value(u"remote_id"_s).toString();
            const QString name = employee->value(u"full_name"_s).toString();
            const QString text = (op == 3 ? u"T"_s : u"R"_s) + QString::number(++m_next);
            const qint64 rating = 1 + std::uniform_int_distribution<int>(0, 4)(rng);
            write([op, remote, name, text, rating](DbConnection& c) {
                if (op == 3) {
                    TrainingRecordsCompanion rest;
                    rest.employeeName = name;
                    rest.employeeRemoteId = std::optional<QString>(remote);
                    rest.status = u"planned"_s;
                    rest.cost = 250.0 * double(rating);
                    const qint64 id = c.insert(TrainingRecordsCompanion::insert(text, rest));
                    SyncHelpers::enqueueCreate(c, u"TrainingRecord"_s, id,
                        HrAdvancedRepository::trainingPayload(c.selectOne(TrainingRecordsTable(), u"WHERE id = ?"_s, {id})));
                } else {
                    PerformanceReviewsCompanion rest;
                    rest.employeeName = name;
                    rest.employeeRemoteId = std::optional<QString>(remote);
                    rest.rating = rating;
                    rest.kpiScore = 20 * rating;
                    rest.status = u"draft"_s;
                    const qint64 id = c.insert(PerformanceReviewsCompanion::insert(text, rest));
                    SyncHelpers::enqueueCreate(c, u"PerformanceReview"_s, id,
                        HrAdvancedRepository::reviewPayload(c.selectOne(PerformanceReviewsTable(), u"WHERE id = ?"_s, {id})));
                }
            });
            return;
        }
        if (op == 2 || op == 4) {
            const bool training = op == 4;
            const auto found = pickRow(rng, training ? u"SELECT id, title AS text FROM training_records"_s
                                                     : u"SELECT id, period AS text FROM performance_reviews"_s);
            if (!found)
                return;
            m_deleted.insert(found->value(u"text"_s).toString());
            write([training, id = found->value(u"id"_s).toLongLong()](DbConnection& c) {
                if (training)
                    HrAdvancedRepository::removeRecord(c, u"training_records"_s, u"TrainingRecord"_s, id);
                else
                    HrAdvancedRepository::removeRecord(c, u"performance_reviews"_s, u"PerformanceReview"_s, id);
            });
            return;
        }
        // The server's side: a pay record made, changed or removed there.
        static const std::string tables[] = {"employee_advances", "employee_ledger_entries", "statutory_payments"};
        const std::string& table = tables[std::uniform_int_distribution<int>(0, 2)(rng)];
        const auto held = standIn.rows(table);
        if (op == 9 && !held.empty()) {
            auto it = held.begin();
            std::advance(it, std::uniform_int_distribution<size_t>(0, held.size() - 1)(rng));
            standIn.removeRow(table, it->first);
            return;
        }
        const auto employees = standIn.rows("employees");
        if (employees.empty())
            return;
        auto who = employees.begin();
        std::advance(who, std::uniform_int_distribution<size_t>(0, employees.size() - 1)(rng));
        std::string id;
        if (op == 8 && !held.empty()) { // a record changed there: the same id, a new amount
            auto it = held.begin();
            std::advance(it, std::uniform_int_distribution<size_t>(0, held.size() - 1)(rng));
            id = it->first;
        } else {
            id = "pay-" + std::to_string(++m_next);
        }
        const double amount = 100.0 * (1 + std::uniform_int_distribution<int>(0, 50)(rng));
        QJsonObject row{{u"amount"_s, amount}};
        if (table == "employee_advances")
            row = QJsonObject{{u"employee_id"_s, QString::fromStdString(who->first)}, {u"amount"_s, amount},
                {u"advance_date"_s, u"2026-03-01"_s}};
        else if (table == "employee_ledger_entries")
            row = QJsonObject{{u"employee_id"_s, QString::fromStdString(who->first)}, {u"amount"_s, amount},
                {u"type"_s, u"earning"_s}, {u"entry_date"_s, u"2026-03-02"_s}};
        else
            row = QJsonObject{{u"amount"_s, amount}, {u"type"_s, u"tds"_s}, {u"payment_date"_s, u"2026-03-03"_s}};
        standIn.putRow(table, id, row);
    }

    // A mirror only the server writes: the device holds each server record once, with
    // its amount, and nothing the server removed.
    void checkMirror(const QString& localTable, const std::string& serverTable)
    {
        std::map<QString, double> local, server;
        for (const SqlRow& r : rows(u"SELECT remote_id, amount FROM "_s + localTable)) {
            const QString id = r.value(u"remote_id"_s).toString();
            EXPECT_FALSE(local.count(id)) << serverTable << ": two local rows share the server id " << id.toStdString();
            local[id] = r.value(u"amount"_s).toDouble();
        }
        for (const auto& [id, row] : standIn.rows(serverTable))
            server[QString::fromStdString(id)] = row.value(u"amount"_s).toDouble();
        EXPECT_EQ(local, server) << serverTable;
    }

    void settle()
    {
        m_faults = false;
        for (int round = 0; round < 12; ++round) {
            platform->clock->advanceSecs(400); // past every back-off
            push(true); // a forced sync retries what failed under the faults
            const SyncResult pulled = pull();
            ASSERT_EQ(pulled.message, std::nullopt) << "round " << round;
            // A put-back edit refused only now is corrected as the others were.
            std::mt19937 late{quint32(round)};
            correctAll(late);
            const auto stuck = wait(service->stuckRows());
            if (wait(service->pendingCount()) == int(stuck.size()))
                break;
        }
    }

    QStringList setAsidePayloads()
    {
        QStringList payloads;
        QDirIterator it(QFileInfo(db->filePath()).absolutePath(), {u"*"_s + DeviceRowsAside::fileInfix + u"*"_s});
        while (it.hasNext()) {
            const QString file = it.next();
            const auto kept = wait(db->run([file](DbConnection& c) { return DeviceRowsAside::read(c, file); }));
            if (const auto q = kept.find(u"sync_queues"_s); q != kept.end())
                for (const SqlRow& r : q->second)
                    payloads << r.value(u"payload"_s).toString();
        }
        return payloads;
    }

    void checkEqual(const QString& localSql, const std::string& serverTable, const QStringList& fields)
    {
        std::map<QString, QStringList> local;
        for (const SqlRow& r : rows(localSql)) {
            const QString id = r.value(u"remote_id"_s).toString();
            ASSERT_FALSE(local.count(id)) << serverTable << ": two local rows share the server id " << id.toStdString();
            QStringList values;
            for (const QString& f : fields)
                values << r.value(f).toString();
            local[id] = values;
        }
        std::map<QString, QStringList> server;
        std::set<QString> bases;
        for (const auto& [id, row] : standIn.rows(serverTable)) {
            QStringList values;
            for (const QString& f : fields)
                values << SyncHelpers::text(row.value(f));
            server[QString::fromStdString(id)] = values;
            const QString base = baseOf(values.value(0));
            EXPECT_TRUE(bases.insert(base).second) << serverTable << ": " << base.toStdString() << " is there twice";
        }
        if (local != server) {
            // Readable on failure: each record as id: its fields.
            const auto text = [](const std::map<QString, QStringList>& m) {
                QStringList out;
                for (const auto& [id, v] : m)
                    out << id + u": "_s + v.join(u'|');
                return out.join(u", "_s).toStdString();
            };
            ADD_FAILURE() << serverTable << "\n  local:  " << text(local) << "\n  server: " << text(server);
        }
    }

    int m_next = 0;
    std::map<qint64, Customer> m_customerCopies;
    std::set<QString> m_made;
    std::set<QString> m_refused;
    std::set<QString> m_deleted;
    // The deleted records by name: their outbox type and the local id their DELETE names.
    std::map<QString, std::pair<QString, qint64>> m_deletedRows;
    std::map<QString, QString> m_deletedProductIds; // a product deleted here: its name → its server id then
    std::atomic<bool> m_faults{true};
    std::set<QString> m_madeBatches, m_deletedBatches, m_madeWarehouses, m_madeAdjustments;
    size_t m_madeCollections = 0;
    int m_madeGrns = 0;
    // What the user did about refusals, and the records whose rows a discard took.
    int m_discards = 0, m_putBacks = 0, m_clockBacks = 0;
    std::set<QString> m_discarded;
    int m_madeDocuments = 0;
};

TEST_P(FaultSoakTest, ServerAndDeviceAgreeAfterASeededSequenceOfFaults)
{
    static int runs = 0;
    const quint32 seed = quint32(soakEnv("BROVAN_SOAK_SEED", 20261215)) + quint32(GetParam()) * 7919u + quint32(runs++) * 104729u;
    const int steps = soakEnv("BROVAN_SOAK_STEPS", 80);
    SCOPED_TRACE("fault soak seed " + std::to_string(seed) + " (" + std::to_string(steps)
        + " steps): replay with BROVAN_SOAK_SEED=" + std::to_string(seed) + " --gtest_filter='Seeds/FaultSoakTest.*/0'");

    // The feature hooks the program installs at start-up: a movement finds its account's
    // server id when it is pushed.
    installBankingSyncWiring();
    installDeliveriesSyncWiring();
    installShowroomSyncWiring(); // a sale's customer resolved at push time, as the program does
    service = std::make_unique<SyncService>(*db, ApiClient::instance());

    std::mt19937 rng(seed);
    auto faultRng = std::make_shared<std::mt19937>(seed ^ 0x5eedu);
    standIn.setFaultPlan([faultRng, this](const RecordedRequest& r, const std::string& path) {
        Decision d;
        // A record the server refuses for good, faults or not.
        if (r.method == "POST" && r.json().object().value(u"name"_s).toString().startsWith(u"REFUSE"_s))
            return Decision{Decision::Kind::Status, 422, QJsonObject{{u"message"_s, u"refused for good"_s}}, 0};
        // Refusals the user can mend: a contact without a phone, a negative price.
        if (r.method == "POST" && path == "/accounting/contacts" && SyncHelpers::isBlank(r.json().object().value(u"phone"_s)))
            return Decision{Decision::Kind::Status, 422, QJsonObject{{u"message"_s, u"phone is required"_s}}, 0};
        if (r.method != "GET" && r.json().object().value(u"salePrice"_s).toDouble() < 0)
            return Decision{Decision::Kind::Status, 422, QJsonObject{{u"message"_s, u"price < 0"_s}}, 0};
        // Pairing and the head stay answered: a seed whose head is unknown starts the log
        // at its fallback cursor, and a reset marker there would be met again.
        if (!m_faults || path == "/sync/devices" || path == "/sync/head")
            return d;
        const int roll = std::uniform_int_distribution<int>(0, 99)(*faultRng);
        if (r.method == "GET") {
            if (path == "/sync/pull" && roll < 12)
                return Decision{Decision::Kind::ReplayPage, 0, {}, 1 + roll % 4};
            if (roll >= 95)
                return Decision{Decision::Kind::Status, 503, QJsonObject{{u"message"_s, u"busy"_s}}, 0};
            return d;
        }
        if (roll < 5)
            return Decision{Decision::Kind::Status, 503, QJsonObject{{u"message"_s, u"busy"_s}}, 0};
        if (roll < 10)
            return Decision{Decision::Kind::DropBefore, 0, {}, 0};
        if (roll < 16)
            return Decision{Decision::Kind::DropAfter, 0, {}, 0};
        return d;
    });
    seeded(standIn.headSeq());

    // Every sequence meets one server reset, at a step its seed chooses.
    const int resetStep = std::uniform_int_distribution<int>(0, std::max(0, steps - 1))(rng);
    bool resetDone = false;
    std::mt19937 tradeRng(std::uint32_t(seed) ^ 0x7a3du);
    for (int step = 0; step < steps; ++step) {
        if (step == resetStep && !resetDone) {
            resetDone = true;
            standIn.logReset();
        }
        const int op = std::uniform_int_distribution<int>(0, 111)(rng);
        // One step in twelve is a purchase document's, drawn apart like stock control's.
        if (std::uniform_int_distribution<int>(0, 11)(rng) == 0) {
            purchaseStep(rng, std::uniform_int_distribution<int>(0, 2)(rng));
            continue;
        }
        // One step in ten is the user's answer to refusals and resets.
        if (std::uniform_int_distribution<int>(0, 9)(rng) == 0) {
            const int which = std::uniform_int_distribution<int>(0, 4)(rng);
            if (which == 0)
                correctRefused(rng);
            else if (which == 1)
                discardStuck(rng);
            else if (which == 2)
                deleteRefused(rng);
            else if (which == 3)
                putBack();
            else
                clockBack();
            if (HasFatalFailure())
                return;
            continue;
        }
        // One step in twelve writes a quotation or a sales order.
        if (std::uniform_int_distribution<int>(0, 11)(rng) == 0) {
            createSalesDocument(rng);
            continue;
        }
        // One step in fourteen is the bank's: an account opened or a movement entered.
        if (std::uniform_int_distribution<int>(0, 13)(rng) == 0) {
            bankStep(rng);
            continue;
        }
        // One step in sixteen is the restaurant's: a table opened, a dish added or voided,
        // a ticket moved.
        if (std::uniform_int_distribution<int>(0, 15)(rng) == 0) {
            restaurantStep(rng);
            continue;
        }
        // One step in sixteen is the trade verticals': a bike sale, a payment, a batch.
        // Drawn from a generator of their own, so the other areas' sequences stay as they were.
        if (std::uniform_int_distribution<int>(0, 15)(tradeRng) == 0)
            tradeStep(tradeRng);
        // One step in twenty saves the local settings row.
        if (std::uniform_int_distribution<int>(0, 19)(rng) == 0) {
            settingsStep(rng);
            continue;
        }
        // One in sixteen is the online store's.
        if (std::uniform_int_distribution<int>(0, 15)(rng) == 0) {
            storeStep(rng);
            continue;
        }
        // One in sixteen is a delivery's, a lead's or a project's.
        if (std::uniform_int_distribution<int>(0, 15)(rng) == 0) {
            deliveriesStep(rng);
            continue;
        }
        // And one in twelve the bank's books: cheques, loans, budgets, assets.
        if (std::uniform_int_distribution<int>(0, 11)(rng) == 0) {
            bookStep(rng);
            continue;
        }
        // A fifth of the steps are stock control's and a tenth the areas', drawn apart so
        // the rest keep their mix.
        const int apart = std::uniform_int_distribution<int>(0, 9)(rng);
        if (apart == 9)
            areaStep(rng);
        else if (apart == 8 && std::uniform_int_distribution<int>(0, 3)(rng) == 0)
            createCollection(rng);
        else if (apart < 2) {
            const int stockOp = std::uniform_int_distribution<int>(0, 5)(rng);
            if (stockOp == 0)
                createBatch(rng);
            else if (stockOp == 1)
                restatusBatch(rng);
            else if (stockOp == 2)
                drawFromBatches(rng);
            else if (stockOp == 3)
                deleteBatch(rng);
            else if (stockOp == 4)
                saveWarehouse(rng);
            else
                createAdjustment(rng);
        } else if (op < 16)
            createProduct(rng);
        else if (op < 25)
            editProduct(rng);
        else if (op < 30)
            deleteProduct(rng);
        else if (op < 37)
            createCustomer(rng);
        else if (op < 40)
            editCustomer(rng);
        else if (op < 41)
            deleteCustomer(rng);
        else if (op < 52)
            createInvoice(rng);
        else if (op < 56)
            deleteInvoice(rng);
        else if (op < 71)
            push();
        else if (op < 84)
            pull();
        else if (op < 90)
            renameOnServer(rng);
        else if (op < 98)
            platform->clock->advanceSecs(std::uniform_int_distribution<int>(1, 20)(rng));
        else if (op >= 100)
            pricingStep(rng, (op - 100) * 8 / 12);
        else if (!resetDone) {
            resetDone = true;
            standIn.logReset();
        }
        if (HasFatalFailure())
            return;
    }
    // The user mends every refusal that can be mended, and puts back what is set aside.
    putBack();
    correctAll(rng);
    settle();
    if (HasFatalFailure())
        return;
    std::cout << "[ soak ] seed " << seed << ": " << m_discards << " discards, " << m_putBacks << " put-backs, "
              << m_clockBacks << " clock set back, refusals " << standIn.faultCounts()["status 422"] << "\n";

    // The server's records equal the device's, field by field, once each.
    checkEqual(u"SELECT remote_id, name, sale_price FROM products WHERE remote_id IS NOT NULL AND remote_id <> ''"_s,
        "products", {u"name"_s, u"sale_price"_s});
    checkEqual(u"SELECT remote_id, name, phone FROM customers WHERE remote_id IS NOT NULL AND remote_id <> ''"_s, "contacts",
        {u"name"_s, u"phone"_s});
    checkEqual(u"SELECT i.remote_id, i.invoice_number, c.remote_id AS contact_id, i.grand_total AS total_amount "
               u"FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id "
               u"WHERE i.remote_id IS NOT NULL AND i.remote_id <> ''"_s,
        "invoices", {u"invoice_number"_s, u"contact_id"_s, u"total_amount"_s});
    checkEqual(u"SELECT remote_id, name FROM price_lists WHERE remote_id IS NOT NULL AND remote_id <> ''"_s, "price_lists",
        {u"name"_s});
    checkEqual(u"SELECT remote_id, name FROM promotions WHERE remote_id IS NOT NULL AND remote_id <> ''"_s, "promotions",
        {u"name"_s});
    checkEqual(u"SELECT remote_id, period_month, target_amount FROM sales_targets "
               u"WHERE remote_id IS NOT NULL AND remote_id <> ''"_s,
        "sales_targets", {u"period_month"_s, u"target_amount"_s});
    checkEqual(u"SELECT remote_id, name, CASE WHEN is_active THEN 'true' ELSE 'false' END AS is_active FROM customer_areas "
               u"WHERE remote_id IS NOT NULL AND remote_id <> ''"_s,
        "customer_areas", {u"name"_s, u"is_active"_s});
    // A customer given an area names it on the server by the area's server id.
    for (const SqlRow& r : rows(u"SELECT c.remote_id, c.name, a.remote_id AS area FROM customers c "
                                u"JOIN customer_areas a ON a.name = c.area_zone "
                                u"WHERE c.remote_id IS NOT NULL AND c.remote_id <> '' AND a.remote_id <> ''"_s)) {
        const auto server = standIn.rows("contacts");
        const auto it = server.find(r.value(u"remote_id"_s).toString().toStdString());
        ASSERT_NE(it, server.end()) << r.value(u"name"_s).toString().toStdString();
        EXPECT_EQ(SyncHelpers::text(it->second.value(u"area_id"_s)), r.value(u"area"_s).toString())
            << r.value(u"name"_s).toString().toStdString() << " names another area on the server";
    }
    // And every line of every invoice: its product, name, quantity, price and total. A
    // line put back after its product was deleted here names no product here (the
    // product is gone), while the server's names it by the server id this device knew:
    // the one its queued DELETE carries.
    std::map<QString, QString> deletedProductIds = m_deletedProductIds; // (and those it had by the DELETE's answer)
    for (const auto& [base, record] : m_deletedRows) {
        if (record.first != u"Product"_s)
            continue;
        for (const SqlRow& r : rows(u"SELECT payload FROM sync_queues WHERE entity_type = 'Product' AND operation = 'DELETE' "
                                    u"AND local_id = ? ORDER BY id DESC LIMIT 1"_s,
                 {record.second})) {
            const QString remote = SyncHelpers::text(
                QJsonDocument::fromJson(r.value(u"payload"_s).toString().toUtf8()).object().value(u"remoteId"_s));
            if (!remote.isEmpty())
                deletedProductIds[base] = remote;
        }
    }
    for (const auto& [id, row] : standIn.rows("invoices")) {
        QStringList server;
        for (const QJsonValue& e : row.value(u"items"_s).toArray()) {
            // The carried lines keep the keys they were sent with.
            const QJsonObject item = e.toObject();
            const double qty = item.value(u"quantity"_s).toDouble(), price = item.value(u"unitPrice"_s).toDouble();
            // A line whose invoice first went after the put-back, its product deleted here
            // before, was sent naming no product: it is that product's line all the same.
            QString product = SyncHelpers::text(item.value(u"productId"_s));
            if (product.isEmpty())
                if (const auto d = deletedProductIds.find(baseOf(SyncHelpers::text(item.value(u"description"_s))));
                    d != deletedProductIds.end())
                    product = d->second;
            server << QStringList{product, SyncHelpers::text(item.value(u"description"_s)),
                QString::number(qty), QString::number(price), QString::number(qty * price)}
                          .join(u'|');
        }
        QStringList local;
        for (const SqlRow& l : rows(u"SELECT p.remote_id AS product, l.product_name, l.quantity, l.unit_price, l.total "
                                    u"FROM invoice_items l JOIN invoices i ON i.id = l.invoice_id "
                                    u"LEFT JOIN products p ON p.id = l.product_id WHERE i.remote_id = ?"_s,
                 {QString::fromStdString(id)}))
            local << QStringList{l.value(u"product"_s).toString().isEmpty()
                        ? deletedProductIds[baseOf(l.value(u"product_name"_s).toString())]
                        : l.value(u"product"_s).toString(),
                l.value(u"product_name"_s).toString(),
                QString::number(l.value(u"quantity"_s).toDouble()), QString::number(l.value(u"unit_price"_s).toDouble()),
                QString::number(l.value(u"total"_s).toDouble())}
                         .join(u'|');
        server.sort();
        local.sort();
        EXPECT_EQ(local, server) << "invoice " << id;
    }

    // Every row still queued is listed, as refused or as held back by a refused one.
    const QStringList goneParts =
        Localization::instance().t(u"ui_purchases.grn_product_gone"_s, {{u"name"_s, u"\u0001"_s}}).split(u'\u0001');
    const QRegularExpression productGone(QRegularExpression::escape(goneParts.value(0)) + u".*"_s
        + QRegularExpression::escape(goneParts.value(1)));
    const auto stuck = wait(service->stuckRows());
    EXPECT_EQ(wait(service->pendingCount()), int(stuck.size()));
    // (an edit of a record whose CREATE the user discarded cannot go either)
    const auto discardedRecord = [&](const SyncService::StuckRow& s) {
        const bool batch = s.entityType == u"Batch"_s || s.entityType == u"BatchStatus"_s;
        if (!s.localId || (s.entityType != u"Product"_s && s.entityType != u"Customer"_s && !batch))
            return false;
        const auto r = rows(batch ? u"SELECT batch_number AS name FROM batches WHERE id = ?"_s
                                  : u"SELECT name FROM "_s + (s.entityType == u"Product"_s ? u"products"_s : u"customers"_s)
                    + u" WHERE id = ?"_s,
            {*s.localId});
        return !r.empty() && m_discarded.count(baseOf(r.front().value(u"name"_s).toString())) > 0;
    };
    // (nor can any row of a record the server refuses for good, whatever its reason says:
    // an edit of it put back without its record has no server id to go to)
    const auto refusedForGood = [&](const SyncService::StuckRow& s) {
        return outboxRow(s.outboxId).payload.contains(u"\"REFUSE"_s);
    };
    for (const auto& s : stuck)
        EXPECT_TRUE(s.blocked || s.error.contains(u"refused for good"_s) || refusedForGood(s) || discardedRecord(s)
            || s.error.contains(Localization::instance().t(u"ui_purchases.grn_supplier_gone"_s))
            || productGone.match(s.error).hasMatch())
            << s.text().toStdString();
    // A record without a server id is still queued, unless the user discarded its rows.
    for (const QString& table : {u"products"_s, u"customers"_s, u"invoices"_s, u"price_lists"_s, u"promotions"_s, u"sales_targets"_s,
             u"customer_areas"_s}) {
        const QString key = table == u"invoices"_s ? u"invoice_number"_s : table == u"sales_targets"_s ? u"period_month"_s : u"name"_s;
        for (const SqlRow& r : rows(u"SELECT "_s + key + u" AS n FROM "_s + table + u" t WHERE (t.remote_id IS NULL OR t.remote_id = '') AND "
                                    u"NOT EXISTS (SELECT 1 FROM sync_queues q WHERE q.local_id = t.id AND q.is_synced = 0 "
                                    u"AND q.operation = 'CREATE')"_s))
            EXPECT_TRUE(m_discarded.count(baseOf(r.value(u"n"_s).toString())))
                << table.toStdString() << ": " << r.value(u"n"_s).toString().toStdString() << " is neither sent nor queued";
    }

    // Nothing made here is lost: on the server, deleted here, still queued, or set aside.
    std::set<QString> accounted = m_deleted;
    const auto keyOf = [](const std::string& table) {
        return table == "invoices" ? u"invoice_number"_s : table == "sales_targets" ? u"period_month"_s : u"name"_s;
    };
    for (const std::string table :
        {"products", "contacts", "invoices", "price_lists", "promotions", "sales_targets", "customer_areas"})
        for (const auto& [id, row] : standIn.rows(table))
            accounted.insert(baseOf(SyncHelpers::text(row.value(keyOf(table)))));
    for (const SqlRow& r : rows(u"SELECT name AS n FROM products UNION ALL SELECT name FROM customers "
                                u"UNION ALL SELECT invoice_number FROM invoices UNION ALL SELECT name FROM price_lists "
                                u"UNION ALL SELECT name FROM promotions UNION ALL SELECT period_month FROM sales_targets "
                                u"UNION ALL SELECT name FROM customer_areas"_s))
        accounted.insert(baseOf(r.value(u"n"_s).toString()));
    const QStringList aside = setAsidePayloads();
    // A record whose rows the user discarded is this device's alone, and a reset may
    // have emptied it away since.
    accounted.insert(m_discarded.begin(), m_discarded.end());
    for (const QString& made : m_made) {
        if (accounted.count(made))
            continue;
        const QString quoted = u'"' + made;
        const bool kept = std::any_of(aside.begin(), aside.end(), [&](const QString& p) {
            for (qsizetype at = p.indexOf(quoted); at >= 0; at = p.indexOf(quoted, at + 1)) {
                const qsizetype after = at + quoted.size();
                if (after >= p.size() || !p[after].isLetterOrNumber())
                    return true;
            }
            return false;
        });
        EXPECT_TRUE(kept) << made.toStdString() << " was made here and is nowhere";
    }
    // A record deleted here is gone from both sides, unless its DELETE is still queued
    // (and then listed as stuck above): a deleted record that comes back is a fault.
    std::set<QString> present, onServer;
    for (const std::string table :
        {"products", "contacts", "invoices", "price_lists", "promotions", "sales_targets", "customer_areas"})
        for (const auto& [id, row] : standIn.rows(table))
            onServer.insert(baseOf(SyncHelpers::text(row.value(keyOf(table)))));
    present = onServer;
    for (const SqlRow& r : rows(u"SELECT name AS n FROM products UNION ALL SELECT name FROM customers "
                                u"UNION ALL SELECT invoice_number FROM invoices "
                                u"UNION ALL SELECT name FROM price_lists UNION ALL SELECT name FROM promotions "
                                u"UNION ALL SELECT period_month FROM sales_targets UNION ALL SELECT name FROM customer_areas"_s))
        present.insert(baseOf(r.value(u"n"_s).toString()));
    for (const auto& [base, row] : m_deletedRows) {
        if (!present.count(base))
            continue;
        const bool queued = count(u"SELECT count(*) FROM sync_queues WHERE entity_type = ? AND local_id = ? "
                                  u"AND operation = 'DELETE' AND is_synced = 0"_s,
                                {row.first, row.second})
            > 0;
        EXPECT_TRUE(queued) << base.toStdString() << " was deleted here and is back"
                            << (onServer.count(base) ? " (on the server)" : " (here)");
    }
    // Stock control: each batch and warehouse made here is on the server once (with the
    // device's number, status and address) unless it was deleted here or is still queued;
    // a batch deleted here is not on the server; each adjustment arrived once.
    {
        std::map<QString, QStringList> local, server;
        for (const SqlRow& r : rows(u"SELECT remote_id, batch_number, status FROM batches WHERE remote_id <> ''"_s))
            local[r.value(u"remote_id"_s).toString()] = {r.value(u"batch_number"_s).toString(), r.value(u"status"_s).toString()};
        std::set<QString> serverNumbers;
        for (const auto& [id, row] : standIn.rows("product_batches")) {
            const QString number = SyncHelpers::text(row.value(u"batch_number"_s));
            const QString status = SyncHelpers::text(row.value(u"status"_s));
            server[QString::fromStdString(id)] = {number, status.isEmpty() ? u"active"_s : status};
            EXPECT_TRUE(serverNumbers.insert(number).second) << "batch " << number.toStdString() << " twice";
            EXPECT_FALSE(m_deletedBatches.count(number)) << "batch " << number.toStdString() << " was deleted here";
        }
        EXPECT_EQ(local, server) << "batches";
        const QStringList aside = setAsidePayloads();
        for (const QString& number : m_madeBatches) {
            const bool setAside = std::any_of(aside.begin(), aside.end(),
                [&](const QString& p) { return p.contains(u"\"batchNumber\":\""_s + number + u'"'); });
            EXPECT_TRUE(serverNumbers.count(number) || m_deletedBatches.count(number) || setAside || m_discarded.count(number)
                || count(u"SELECT count(*) FROM batches b JOIN sync_queues q ON q.local_id = b.id AND q.entity_type = 'Batch' "
                         u"AND q.is_synced = 0 WHERE b.batch_number = ?"_s,
                       {number}) > 0)
                << "batch " << number.toStdString() << " was made here and is nowhere";
        }
    }
    checkEqual(u"SELECT remote_id, name, location FROM warehouses WHERE remote_id <> ''"_s, "warehouses",
        {u"name"_s, u"location"_s});
    {
        // Adjustments carry no number to the server: each arrives once (by its request
        // id), and the pull's echo never stores one twice here.
        std::set<QString> requestIds;
        for (const auto& r : standIn.records("/inventory/stock-adjustments"))
            EXPECT_TRUE(requestIds.insert(r.body.value(u"clientRequestId"_s).toString()).second) << "adjustment twice";
        EXPECT_LE(requestIds.size(), m_madeAdjustments.size());
        EXPECT_EQ(count(u"SELECT count(*) FROM (SELECT remote_id FROM stock_adjustments WHERE remote_id <> '' "
                        u"GROUP BY remote_id HAVING count(*) > 1)"_s),
            0);
    }

    // Collections: each arrived at most once (by its request id), and the pull's echo
    // never stores one twice here.
    {
        std::set<QString> requestIds;
        for (const auto& r : standIn.records("/accounting/payments"))
            EXPECT_TRUE(requestIds.insert(r.body.value(u"clientRequestId"_s).toString()).second) << "collection twice";
        EXPECT_LE(requestIds.size(), m_madeCollections);
        EXPECT_EQ(count(u"SELECT count(*) FROM (SELECT remote_id FROM customer_payments WHERE remote_id <> '' "
                        u"GROUP BY remote_id HAVING count(*) > 1)"_s),
            0);
    }

    // Purchases: every order here with a server id is on the server once, and the server
    // holds no order that is not here (a deleted one is gone unless its DELETE is still
    // queued); each note arrived once, naming its supplier and a product on every line.
    {
        std::set<QString> local, server;
        for (const SqlRow& r : rows(u"SELECT remote_id FROM purchase_orders WHERE remote_id <> ''"_s))
            EXPECT_TRUE(local.insert(r.value(u"remote_id"_s).toString()).second) << "an order stored twice here";
        std::set<QString> requestIds;
        for (const auto& r : standIn.records("/purchasing/purchase-orders")) {
            EXPECT_TRUE(requestIds.insert(r.body.value(u"clientRequestId"_s).toString()).second) << "order twice";
            server.insert(QString::fromStdString(r.id));
        }
        const int deletesQueued = count(
            u"SELECT count(*) FROM sync_queues WHERE entity_type = 'PurchaseOrder' AND operation = 'DELETE' AND is_synced = 0"_s);
        for (const QString& id : local)
            EXPECT_TRUE(server.count(id)) << "order " << id.toStdString() << " is not on the server";
        EXPECT_LE(server.size(), local.size() + size_t(deletesQueued)) << "orders deleted here are still on the server";
        // Each order here arrived with its lines: product, name, quantity and price (a
        // product deleted here since cannot be compared).
        std::set<QString> productIds;
        for (const SqlRow& r : rows(u"SELECT remote_id FROM products WHERE remote_id <> ''"_s))
            productIds.insert(r.value(u"remote_id"_s).toString());
        const auto serverOrders = standIn.rows("purchase_orders");
        for (const QString& id : local) {
            const auto found = serverOrders.find(id.toStdString());
            if (found == serverOrders.end())
                continue; // reported above
            QStringList there, here;
            for (const QJsonValue& e : found->second.value(u"items"_s).toArray()) {
                const QJsonObject item = e.toObject();
                const QString product = SyncHelpers::text(item.value(u"productId"_s));
                there << QStringList{productIds.count(product) ? product : u"?"_s, SyncHelpers::text(item.value(u"description"_s)),
                    QString::number(item.value(u"quantity"_s).toDouble()), QString::number(item.value(u"unitPrice"_s).toDouble())}
                             .join(u'|');
            }
            for (const SqlRow& l : rows(u"SELECT p.remote_id AS product, l.product_name, l.quantity, l.unit_price "
                                        u"FROM purchase_order_items l JOIN purchase_orders o ON o.id = l.purchase_order_id "
                                        u"LEFT JOIN products p ON p.id = l.product_id WHERE o.remote_id = ?"_s,
                     {id})) {
                const QString product = l.value(u"product"_s).toString();
                here << QStringList{product.isEmpty() ? u"?"_s : product, l.value(u"product_name"_s).toString(),
                    QString::number(l.value(u"quantity"_s).toDouble()), QString::number(l.value(u"unit_price"_s).toDouble())}
                            .join(u'|');
            }
            there.sort();
            here.sort();
            EXPECT_FALSE(here.isEmpty()) << "order " << id.toStdString() << " has no lines here";
            EXPECT_EQ(here, there) << "order " << id.toStdString();
        }
        std::set<QString> grnIds;
        for (const auto& r : standIn.records("/purchasing/grn")) {
            EXPECT_TRUE(grnIds.insert(r.body.value(u"clientRequestId"_s).toString()).second) << "note twice";
            EXPECT_TRUE(r.body.value(u"contactId"_s).isString()) << r.id;
            for (const QJsonValue& line : r.body.value(u"items"_s).toArray()) {
                EXPECT_TRUE(line.toObject().value(u"productId"_s).isString()) << r.id;
                EXPECT_FALSE(line.toObject().contains(u"productLocalId"_s)) << r.id;
            }
        }
        EXPECT_LE(grnIds.size(), size_t(m_madeGrns));
        EXPECT_EQ(count(u"SELECT count(*) FROM (SELECT remote_id FROM goods_received_notes WHERE remote_id <> '' "
                        u"GROUP BY remote_id HAVING count(*) > 1)"_s),
            0);
    }
    // Stock-moving records reached the server in the order they were made wherever they
    // move the same product: a count never overtook an older sale (or the other way round).
    {
        std::map<QString, qint64> madeAt; // client request id → outbox id
        for (const SqlRow& r : rows(u"SELECT id, client_request_id FROM sync_queues WHERE operation = 'CREATE' "
                                    u"AND entity_type IN ('Invoice', 'StockAdjustment') AND client_request_id IS NOT NULL"_s))
            madeAt[r.value(u"client_request_id"_s).toString()] = r.value(u"id"_s).toLongLong();
        struct Arrival {
            std::pair<std::string, long long> order;
            qint64 made;
            std::set<QString> products;
        };
        std::vector<Arrival> arrivals;
        for (const std::string collection : {"/accounting/invoices", "/inventory/stock-adjustments"})
            for (const auto& r : standIn.records(collection)) {
                const auto made = madeAt.find(r.body.value(u"clientRequestId"_s).toString());
                if (made == madeAt.end())
                    continue;
                Arrival a{SyncStandIn::idOrdinal(r.id), made->second, {}};
                for (const QJsonValue& e : r.body.value(u"items"_s).toArray())
                    if (const QString p = SyncHelpers::text(e.toObject().value(u"productId"_s)); !p.isEmpty())
                        a.products.insert(p);
                arrivals.push_back(std::move(a));
            }
        for (const Arrival& a : arrivals)
            for (const Arrival& b : arrivals) {
                if (a.order >= b.order)
                    continue;
                const bool shared = std::any_of(a.products.begin(), a.products.end(), [&](const QString& p) { return b.products.count(p) > 0; });
                EXPECT_FALSE(shared && a.made > b.made) << "outbox row " << a.made << " reached the server before the older " << b.made;
            }
    }
    checkBanking();
    checkRestaurant();
    checkSettings();
    checkBooks();
    checkTrade();
    checkDeliveries();
    checkSalesDocuments(u"quotations"_s, u"quotation_items"_s, u"quotation_id"_s, "/sales/quotations", "sales_quotations");
    checkSalesDocuments(u"sales_orders"_s, u"sales_order_items"_s, u"sales_order_id"_s, "/sales/orders", "sales_orders");

    // A record refused for good never reached the server.
    for (const auto& [id, row] : standIn.rows("products"))
        EXPECT_FALSE(m_refused.count(baseOf(row.value(u"name"_s).toString()))) << id;
    RecordProperty("faults", [&] {
        std::string s;
        for (const auto& [kind, n] : standIn.faultCounts())
            s += kind + ": " + std::to_string(n) + "; ";
        return s;
    }());
}


// Expenses and recurring bills on their own: made, switched and deleted offline while
// pushes and pulls meet 5xx answers and connections cut before and after the commit,
// with one server reset. Once the faults stop, every template the server has is the
// device's with its name and switch, and every expense the device holds with a server
// id is there once.
TEST_P(FaultSoakTest, LedgerRecordsAgreeAfterASeededSequenceOfFaults)
{
    const quint32 seed = quint32(soakEnv("BROVAN_SOAK_SEED", 20261215)) + quint32(GetParam()) * 6151u;
    const int steps = soakEnv("BROVAN_SOAK_STEPS", 80);
    SCOPED_TRACE("ledger soak seed " + std::to_string(seed) + " (" + std::to_string(steps) + " steps)");
    std::mt19937 rng(seed);
    auto faultRng = std::make_shared<std::mt19937>(seed ^ 0x1ed9e4u);
    standIn.setFaultPlan([faultRng, this](const RecordedRequest& r, const std::string& path) {
        if (!m_faults || r.method == "GET" || path == "/sync/devices" || path == "/sync/head")
            return Decision{};
        const int roll = std::uniform_int_distribution<int>(0, 99)(*faultRng);
        if (roll < 8)
            return Decision{Decision::Kind::Status, 503, QJsonObject{{u"message"_s, u"busy"_s}}, 0};
        if (roll < 14)
            return Decision{Decision::Kind::DropBefore, 0, {}, 0};
        if (roll < 22)
            return Decision{Decision::Kind::DropAfter, 0, {}, 0};
        return Decision{};
    });
    exec(u"INSERT INTO accounts (code, name, account_type, remote_id) VALUES ('6100', 'Rent', 'expense', 'acc-rent')"_s);
    exec(u"UPDATE accounts SET remote_id = 'acc-cash' WHERE code = '1110'"_s);
    for (int i = 0; i < 3; ++i)
        exec(u"INSERT INTO customers (name, contact_type, phone, remote_id) VALUES (?, 'customer', '01700000000', ?)"_s,
            {u"Buyer "_s + QString::number(i), u"cus-"_s + QString::number(i)});
    const int resetStep = std::uniform_int_distribution<int>(0, std::max(0, steps - 1))(rng);
    for (int step = 0; step < steps; ++step) {
        if (step == resetStep)
            standIn.logReset();
        const int what = std::uniform_int_distribution<int>(0, 9)(rng);
        if (what < 6)
            ledgerStep(rng);
        else if (what < 9)
            push(false);
        else
            pull();
        if (HasFatalFailure())
            return;
    }
    settle();
    if (HasFatalFailure())
        return;
    checkEqual(u"SELECT remote_id, name, CASE WHEN is_active THEN 'true' ELSE 'false' END AS is_active "
               u"FROM recurring_invoices WHERE remote_id IS NOT NULL AND remote_id <> ''"_s,
        "recurring_invoices", {u"name"_s, u"is_active"_s});
    EXPECT_EQ(count(u"SELECT count(*) FROM recurring_invoices WHERE remote_id IS NULL OR remote_id = ''"_s), 0);
    std::set<QString> server, requestIds;
    for (const auto& rec : standIn.records("/accounting/expenses")) {
        server.insert(QString::fromStdString(rec.id));
        EXPECT_TRUE(requestIds.insert(rec.body.value(u"clientRequestId"_s).toString()).second) << "an expense made twice";
    }
    for (const SqlRow& r : rows(u"SELECT id, remote_id FROM expenses"_s))
        EXPECT_TRUE(server.count(r.value(u"remote_id"_s).toString())) << "expense #" << r.value(u"id"_s).toLongLong();
}

// The staff records on their own: employees hired, days marked (again and again, on the
// same three days), leave asked for and decided, applicants made, moved and deleted,
// all offline while pushes and pulls meet 5xx answers, connections cut before and after
// the commit and pages delivered again, with one server reset. Once the faults stop:
// every record is on the server once with the device's values, the server keeps one
// attendance row per employee and day and the device the same rows, and nothing deleted
// here is there.
TEST_P(FaultSoakTest, StaffRecordsAgreeAfterASeededSequenceOfFaults)
{
    const quint32 seed = quint32(soakEnv("BROVAN_SOAK_SEED", 20261215)) + quint32(GetParam()) * 4391u;
    const int steps = soakEnv("BROVAN_SOAK_STEPS", 80);
    SCOPED_TRACE("staff soak seed " + std::to_string(seed) + " (" + std::to_string(steps) + " steps)");
    installHrSyncWiring();
    service = std::make_unique<SyncService>(*db, ApiClient::instance());
    std::mt19937 rng(seed);
    std::mt19937 recordsRng(seed ^ 0x4e7e11u); // the registers' and pay mirrors' own draws
    auto faultRng = std::make_shared<std::mt19937>(seed ^ 0x57aff0u);
    standIn.setFaultPlan([faultRng, this](const RecordedRequest& r, const std::string& path) {
        if (!m_faults || path == "/sync/devices" || path == "/sync/head")
            return Decision{};
        const int roll = std::uniform_int_distribution<int>(0, 99)(*faultRng);
        if (r.method == "GET")
            return path == "/sync/pull" && roll < 12 ? Decision{Decision::Kind::ReplayPage, 0, {}, 1 + roll % 4} : Decision{};
        if (roll < 8)
            return Decision{Decision::Kind::Status, 503, QJsonObject{{u"message"_s, u"busy"_s}}, 0};
        if (roll < 14)
            return Decision{Decision::Kind::DropBefore, 0, {}, 0};
        if (roll < 22)
            return Decision{Decision::Kind::DropAfter, 0, {}, 0};
        return Decision{};
    });
    seeded(standIn.headSeq());
    const int resetStep = std::uniform_int_distribution<int>(0, std::max(0, steps - 1))(rng);
    for (int step = 0; step < steps; ++step) {
        if (step == resetStep)
            standIn.logReset();
        const int what = std::uniform_int_distribution<int>(0, 9)(rng);
        if (what < 6) {
            hrStep(rng);
            hrRecordsStep(recordsRng);
        } else if (what < 9)
            push(false);
        else
            pull();
        if (HasFatalFailure())
            return;
    }
    settle();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(wait(service->pendingCount()), 0);
    checkEqual(u"SELECT remote_id, full_name, basic_salary FROM employees"_s, "employees",
        {u"full_name"_s, u"basic_salary"_s});
    checkEqual(u"SELECT remote_id, name, status FROM job_applicants"_s, "job_applicants", {u"name"_s, u"status"_s});
    checkEqual(u"SELECT l.remote_id, l.reason, l.status, e.remote_id AS employee_id FROM leave_requests l "
               u"JOIN employees e ON e.id = l.employee_id"_s,
        "leave_requests", {u"reason"_s, u"status"_s, u"employee_id"_s});
    // Attendance: one row per employee and day on both sides, the same status.
    std::map<QString, QString> local, server;
    for (const SqlRow& r : rows(u"SELECT e.remote_id AS employee, a.date, a.status, a.remote_id FROM attendances a "
                                u"JOIN employees e ON e.id = a.employee_id"_s)) {
        const QString key = r.value(u"employee"_s).toString() + u'@'
            + HrRepository::isoDate(QDateTime::fromSecsSinceEpoch(r.value(u"date"_s).toLongLong()));
        EXPECT_FALSE(local.count(key)) << "two local rows for " << key.toStdString();
        EXPECT_FALSE(r.value(u"remote_id"_s).toString().isEmpty()) << key.toStdString();
        local[key] = r.value(u"status"_s).toString();
    }
    for (const auto& [id, row] : standIn.rows("attendance")) {
        const QString key = SyncHelpers::text(row.value(u"employee_id"_s)) + u'@' + row.value(u"date"_s).toString().left(10);
        EXPECT_FALSE(server.count(key)) << "two server rows for " << key.toStdString();
        server[key] = row.value(u"status"_s).toString();
    }
    EXPECT_EQ(local, server);
    for (const auto& [id, row] : standIn.rows("job_applicants"))
        EXPECT_FALSE(m_deleted.count(row.value(u"name"_s).toString())) << "deleted here, still there: " << id;
    // Reviews and training: each on the server once with the device's values, none
    // that was deleted here; the pay mirrors hold what the server holds, nothing parked.
    checkEqual(u"SELECT remote_id, period, rating, employee_remote_id AS employee_id FROM performance_reviews"_s,
        "performance_reviews", {u"period"_s, u"rating"_s, u"employee_id"_s});
    checkEqual(u"SELECT remote_id, title, status, cost, employee_remote_id AS employee_id FROM training_records"_s,
        "training_records", {u"title"_s, u"status"_s, u"cost"_s, u"employee_id"_s});
    for (const char* table : {"performance_reviews", "training_records"})
        for (const auto& [id, row] : standIn.rows(table)) {
            const QString text = row.value(table == std::string("training_records") ? u"title"_s : u"period"_s).toString();
            EXPECT_FALSE(m_deleted.count(text)) << table << ": deleted here, still there: " << id;
        }
    checkMirror(u"employee_advances"_s, "employee_advances");
    checkMirror(u"employee_ledger_entries"_s, "employee_ledger_entries");
    checkMirror(u"statutory_payments"_s, "statutory_payments");
    EXPECT_EQ(rows(u"SELECT id FROM parked_changes"_s).size(), 0u) << "a pay record still waits for its employee";
}

// The samity's records on their own: members enrolled and edited, savings accounts
// opened and deposits and withdrawals recorded, loans applied for, decided and
// disbursed on the server and collected here, all while pushes, pulls and the loan
// actions meet 5xx answers and cut connections, with one server reset. Once the faults
// stop: every record is on the server once with the device's values, each deposit and
// collection once (its request id), and each account's balance and each loan's status
// and due here are the server's.
TEST_P(FaultSoakTest, SamityRecordsAgreeAfterASeededSequenceOfFaults)
{
    const quint32 seed = quint32(soakEnv("BROVAN_SOAK_SEED", 20261217)) + quint32(GetParam()) * 5113u;
    // Loans need a push, a decision and a pull before they take collections: the
    // samity runs longer than the other soaks so that most seeds reach that far.
    const int steps = soakEnv("BROVAN_SOAK_STEPS", 200);
    SCOPED_TRACE("samity soak seed " + std::to_string(seed) + " (" + std::to_string(steps) + " steps)");
    SamitySync::installSamitySyncWiring();
    service = std::make_unique<SyncService>(*db, ApiClient::instance());
    std::mt19937 rng(seed);
    auto faultRng = std::make_shared<std::mt19937>(seed ^ 0x5a4171u);
    std::mt19937 otherRng(seed ^ 0x0b0b0bu); // the other device's own draws
    standIn.setFaultPlan([faultRng, this](const RecordedRequest& r, const std::string& path) {
        if (!m_faults || path == "/sync/devices" || path == "/sync/head")
            return Decision{};
        const int roll = std::uniform_int_distribution<int>(0, 99)(*faultRng);
        if (r.method == "GET")
            return path == "/sync/pull" && roll < 12 ? Decision{Decision::Kind::ReplayPage, 0, {}, 1 + roll % 4} : Decision{};
        if (roll < 8)
            return Decision{Decision::Kind::Status, 503, QJsonObject{{u"message"_s, u"busy"_s}}, 0};
        if (roll < 14)
            return Decision{Decision::Kind::DropBefore, 0, {}, 0};
        if (roll < 22)
            return Decision{Decision::Kind::DropAfter, 0, {}, 0};
        return Decision{};
    });
    seeded(standIn.headSeq());
    const int resetStep = std::uniform_int_distribution<int>(0, std::max(0, steps - 1))(rng);
    for (int step = 0; step < steps; ++step) {
        if (step == resetStep)
            standIn.logReset();
        const int what = std::uniform_int_distribution<int>(0, 10)(rng);
        if (what < 3)
            samityStep(rng);
        else if (what < 6)
            samityLoanStep(rng);
        else if (what < 8)
            push(false);
        else if (what < 10)
            pull();
        else
            otherDeviceSamityStep(otherRng);
        if (HasFatalFailure())
            return;
    }
    settle();
    if (HasFatalFailure())
        return;
    // What the server refused for good (the other device took the money first) the user
    // discards; the loans and accounts then show the server's figures with no refresh.
    for (std::mt19937 late{seed}; !wait(service->stuckRows()).empty();) {
        const int before = wait(service->pendingCount());
        discardStuck(late);
        if (wait(service->pendingCount()) == before)
            break;
    }
    ASSERT_EQ(pull().message, std::nullopt);
    EXPECT_EQ(wait(service->pendingCount()), 0);
    checkEqual(u"SELECT remote_id, name, mobile FROM samity_members"_s, "samity_members", {u"name"_s, u"mobile"_s});
    checkEqual(u"SELECT remote_id, scheme_remote_id AS scheme_id, balance FROM samity_savings_accounts"_s,
        "samity_savings_accounts", {u"scheme_id"_s, u"balance"_s});
    checkEqual(u"SELECT remote_id, notes, amount, txn_type AS type FROM samity_savings_transactions"_s,
        "samity_savings_transactions", {u"notes"_s, u"amount"_s, u"type"_s});
    std::set<QString> requestIds;
    for (const auto& rec : standIn.records("/samity/savings/transactions"))
        EXPECT_TRUE(requestIds.insert(rec.body.value(u"clientRequestId"_s).toString()).second) << "a deposit made twice";
    // Loans: each application once with the server's status and due; each collection
    // once; each disbursement's schedule here, row for row.
    checkEqual(u"SELECT remote_id, notes, principal, status, total_due FROM samity_loans"_s, "samity_loans",
        {u"notes"_s, u"principal"_s, u"status"_s, u"total_due"_s});
    checkEqual(u"SELECT remote_id, notes, amount FROM samity_loan_collections"_s, "samity_loan_collections",
        {u"notes"_s, u"amount"_s});
    EXPECT_EQ(rows(u"SELECT id FROM samity_loan_installments"_s).size(), standIn.rows("samity_loan_installments").size());
    EXPECT_EQ(rows(u"SELECT id FROM parked_changes"_s).size(), 0u) << "a samity row still waits for its parent";
}

// Writes whose retry must be harmless although they state no value: a coupon's switch,
// a variant's "add N", an order's hand-over (outbox updates), a statement import and a
// bank match (online money writes). Each is done once however its answers are lost,
// cut before or after the commit or refused for now with 503.
TEST_P(FaultSoakTest, TogglesAddsHandOversImportsAndMatchesAreDoneOnceAfterASeededSequenceOfFaults)
{
    const quint32 seed = quint32(soakEnv("BROVAN_SOAK_SEED", 20261218)) + quint32(GetParam()) * 3301u;
    const int steps = soakEnv("BROVAN_SOAK_STEPS", 80);
    SCOPED_TRACE("online writes soak seed " + std::to_string(seed) + " (" + std::to_string(steps) + " steps)");
    std::mt19937 rng(seed);
    faultWrites(seed ^ 0x0a11ceu, 10, 18, 30);
    standIn.seedRecord("/ecommerce/marketing/coupons", "k-1", QJsonObject{{u"code"_s, u"EID"_s}, {u"isActive"_s, true}});
    standIn.seedRecord("/inventory/products/p-1/variants", "v-1", QJsonObject{{u"sku"_s, u"S-1"_s}, {u"currentStock"_s, 10}});
    standIn.seedRecord("/ecommerce/orders", "e-1", QJsonObject{{u"status"_s, u"confirmed"_s}});
    standIn.seedRecord("/banking/accounts", "ba-1", QJsonObject{{u"name"_s, u"City Bank"_s}, {u"currentBalance"_s, 0}});
    BankImportApi bank(ApiClient::instance());
    const QByteArray statement = "date,description,debit,credit,balance,reference\n"
                                 "2026-12-01,Deposit,,1500,1500,\n2026-12-02,Cheque,300,,1200,\n";
    m_faults = false;
    const ImportPreview preview = wait(bank.preview(u"ba-1"_s, statement, u"s.csv"_s, std::nullopt, statement.size()));
    m_faults = true;
    ASSERT_EQ(preview.rows.size(), 2);
    int toggles = 0, dispatches = 0, imports = 0;
    double added = 0;
    QStringList matches; // bank transactions matched (or in doubt)
    std::set<QString> applied; // the matches the server answered as done
    const auto tryCall = [](auto task) {
        try {
            wait(std::move(task));
            return true;
        } catch (const BankImportException&) {
            return false;
        }
    };
    for (int step = 0; step < steps; ++step) {
        const int what = std::uniform_int_distribution<int>(0, 9)(rng);
        if (what == 0) {
            queue(u"UPDATE"_s, u"CouponToggle"_s, 1, obj(R"({"remoteId":"k-1"})"));
            ++toggles;
        } else if (what == 1) {
            const int q = std::uniform_int_distribution<int>(-2, 6)(rng);
            if (q == 0)
                continue;
            queue(u"UPDATE"_s, u"VariantStock"_s, 1,
                QJsonObject{{u"remoteId"_s, u"v-1"_s}, {u"_parentRemoteId"_s, u"p-1"_s}, {u"quantity"_s, double(q)}, {u"mode"_s, u"add"_s}});
            added += q;
        } else if (what == 2) {
            queue(u"UPDATE"_s, u"OrderDispatch"_s, 1, obj(R"({"remoteId":"e-1"})"));
            ++dispatches;
        } else if (what == 3) {
            // A press while an import is in doubt sends that one again: no new import.
            if (!MoneyWrites::inDoubt(BankImportApi::importKey(u"ba-1"_s)))
                ++imports;
            tryCall(bank.confirm(u"ba-1"_s, preview.rows));
        } else if (what == 4) {
            const QString txn = u"bt-soak-"_s + QString::number(step);
            const QString invoice = u"inv-soak-"_s + QString::number(step);
            standIn.seedRecord("/banking/transactions", txn.toStdString(),
                QJsonObject{{u"bankAccountId"_s, u"ba-1"_s}, {u"transactionDate"_s, u"2026-12-05T00:00:00.000"_s},
                    {u"creditAmount"_s, 100}, {u"description"_s, u"paid"_s}});
            standIn.seedRecord("/accounting/invoices", invoice.toStdString(),
                QJsonObject{{u"invoiceNumber"_s, invoice}, {u"totalAmount"_s, 100}, {u"paidAmount"_s, 0}});
            matches << txn;
            if (tryCall(bank.applyMatch(txn, invoice)))
                applied.insert(txn);
        } else if (what < 8) {
            platform->clock->advanceSecs(400);
            push(std::uniform_int_distribution<int>(0, 3)(rng) == 0);
        } else if (!matches.isEmpty()) {
            // A match in doubt is pressed again.
            const QString txn = matches[std::uniform_int_distribution<qsizetype>(0, matches.size() - 1)(rng)];
            if (MoneyWrites::inDoubt(BankImportApi::applyMatchKey(txn)) && tryCall(bank.applyMatch(txn, u"inv-soak-"_s + txn.mid(8))))
                applied.insert(txn);
        }
        if (HasFatalFailure())
            return;
    }
    m_faults = false;
    for (int round = 0; round < 4 && wait(service->pendingCount()) > 0; ++round) {
        platform->clock->advanceSecs(400);
        push(true);
    }
    EXPECT_EQ(wait(service->pendingCount()), 0);
    if (MoneyWrites::inDoubt(BankImportApi::importKey(u"ba-1"_s)))
        EXPECT_TRUE(tryCall(bank.confirm(u"ba-1"_s, preview.rows)));
    // A match in doubt is pressed again, and so is one that failed with nothing done (its
    // connection refused): each is then paid, once.
    for (const QString& txn : std::as_const(matches))
        if (MoneyWrites::inDoubt(BankImportApi::applyMatchKey(txn)) || !applied.count(txn))
            EXPECT_TRUE(tryCall(bank.applyMatch(txn, u"inv-soak-"_s + txn.mid(8)))) << txn.toStdString();
    EXPECT_EQ(standIn.record("k-1")->body.value(u"isActive"_s).toBool(), toggles % 2 == 0) << toggles << " toggles";
    EXPECT_DOUBLE_EQ(standIn.record("v-1")->body.value(u"currentStock"_s).toDouble(), 10 + added);
    EXPECT_EQ(standIn.record("e-1")->body.value(u"dispatchCount"_s).toInt(), dispatches);
    int importedRows = 0;
    for (const auto& rec : standIn.records("/banking/transactions"))
        if (!QString::fromStdString(rec.id).startsWith(u"bt-soak-"_s))
            ++importedRows;
    EXPECT_EQ(importedRows, imports * 2) << imports << " imports";
    EXPECT_EQ(standIn.records("/accounting/payments").size(), size_t(matches.size())) << "each match paid once";
    std::cout << "[ soak ] online writes seed " << seed << ": " << toggles << " toggles, " << added << " added, " << dispatches
              << " hand-overs, " << imports << " imports, " << matches.size() << " matches" << std::endl;
}

// The restaurant's bills: tables opened, dishes added and voided, orders settled while
// some of their dishes or voids are still queued, under 503s, connections cut before
// and after the commit and dishes refused for good at random (the user discards what is
// refused). Once the faults stop and every open order is settled: each order is billed
// once, its status here is the server's, and a bill holds the dishes this device shows
// on the order (and a dish whose void the user dropped), never a voided one.
TEST_P(FaultSoakTest, RestaurantBillsAreTheDishesShownAfterASeededSequenceOfFaults)
{
    const quint32 seed = quint32(soakEnv("BROVAN_SOAK_SEED", 20261219)) + quint32(GetParam()) * 2729u;
    const int steps = soakEnv("BROVAN_SOAK_STEPS", 80);
    SCOPED_TRACE("restaurant soak seed " + std::to_string(seed) + " (" + std::to_string(steps) + " steps)");
    std::mt19937 rng(seed);
    // A dish refused for good now and then, on its first request only (a server answers
    // a request it has done with that answer): the user discards it.
    auto asked = std::make_shared<std::set<QString>>();
    faultWrites(seed ^ 0x7ab1e5u, 13, 20, 30, [asked](const RecordedRequest& r, const std::string& path, int roll) -> std::optional<Decision> {
        const bool dish = r.method == "POST" && path.size() > 6 && path.compare(path.size() - 6, 6, "/items") == 0;
        if (!dish || !asked->insert(r.json().object().value(u"clientRequestId"_s).toString()).second)
            return std::nullopt;
        if (roll < 5)
            return Decision{Decision::Kind::Status, 422, QJsonObject{{u"message"_s, u"not on today's menu"_s}}, 0};
        return std::nullopt;
    });
    const auto api = std::make_shared<RestaurantSettleApi>(ApiClient::instance());
    const auto settleOnce = [&](qint64 order) {
        SettleRequest cash;
        cash.legs = {{u"cash"_s, 100000.0}};
        try {
            return wait(RestaurantRepository(*db).settleOrder(order, cash, api)).isSettled();
        } catch (...) {
            return false; // refused with its reason, or in doubt: the order stays open here
        }
    };
    const auto tryWrite = [&](auto fn) {
        try {
            write(fn);
        } catch (const RestaurantException&) {
            ++m_lockedRefusals; // billed, or its settlement in doubt: no dish, no void
        }
    };
    int settled = 0, refusedSettles = 0;
    for (int step = 0; step < steps; ++step) {
        const int what = std::uniform_int_distribution<int>(0, 9)(rng);
        if (what < 4) {
            restaurantStepFor(rng, tryWrite);
        } else if (what < 6) {
            if (const auto order = pickRow(rng, u"SELECT id FROM restaurant_orders WHERE status = 'open' AND remote_id <> ''"_s)) {
                if (settleOnce(order->value(u"id"_s).toLongLong()))
                    ++settled;
                else
                    ++refusedSettles;
            }
        } else if (what < 9) {
            platform->clock->advanceSecs(400);
            push(std::uniform_int_distribution<int>(0, 3)(rng) == 0);
            if (std::uniform_int_distribution<int>(0, 2)(rng) == 0)
                ASSERT_EQ(pull().message, std::nullopt);
        } else {
            discardStuck(rng);
        }
        if (HasFatalFailure())
            return;
    }
    // The faults stop; the user discards what stays refused and settles every open order.
    m_faults = false;
    for (int round = 0; round < 8; ++round) {
        platform->clock->advanceSecs(400);
        push(true);
        std::mt19937 late{quint32(round)};
        while (!wait(service->stuckRows()).empty() && wait(service->pendingCount()) > 0) {
            const int before = wait(service->pendingCount());
            discardStuck(late);
            if (wait(service->pendingCount()) == before)
                break;
        }
        for (const SqlRow& o : rows(u"SELECT id FROM restaurant_orders WHERE status = 'open' AND remote_id <> ''"_s))
            settled += settleOnce(o.value(u"id"_s).toLongLong()) ? 1 : 0;
        ASSERT_EQ(pull().message, std::nullopt);
        if (wait(service->pendingCount()) == 0 && count(u"SELECT count(*) FROM restaurant_orders WHERE status = 'open'"_s) == 0)
            break;
    }
    EXPECT_EQ(wait(service->pendingCount()), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM restaurant_orders WHERE status = 'open'"_s), 0) << "an order left unbilled";

    std::map<QString, QString> serverStatus;
    int billedThere = 0;
    for (const auto& rec : standIn.records("/restaurant/orders")) {
        serverStatus[QString::fromStdString(rec.id)] = rec.body.value(u"status"_s).toString();
        billedThere += rec.body.value(u"status"_s).toString() == u"billed"_s ? 1 : 0;
    }
    EXPECT_EQ(standIn.restaurantSettlements(), billedThere) << "an order billed twice";
    std::set<QString> dropped; // voids the user discarded: their dishes stay billed
    for (const auto& [item, name] : m_voidedItemNames)
        if (!m_voidedDishes.count(name))
            dropped.insert(name);
    for (const SqlRow& o : rows(u"SELECT id, remote_id, status FROM restaurant_orders WHERE remote_id <> ''"_s)) {
        const QString remote = o.value(u"remote_id"_s).toString();
        EXPECT_EQ(serverStatus[remote], o.value(u"status"_s).toString()) << remote.toStdString();
        std::multiset<QString> here, there;
        for (const SqlRow& i : rows(u"SELECT name FROM restaurant_order_items WHERE order_id = ?"_s, {o.value(u"id"_s)}))
            here.insert(i.value(u"name"_s).toString());
        for (const auto& rec : standIn.records("/restaurant/order-items"))
            if (rec.body.value(u"orderId"_s).toString() == remote)
                there.insert(rec.body.value(u"name"_s).toString());
        for (const QString& name : here)
            EXPECT_TRUE(there.count(name)) << "dish " << name.toStdString() << " shown here, not on the bill " << remote.toStdString();
        for (const QString& name : there) {
            EXPECT_TRUE(here.count(name) || dropped.count(name)) << "dish " << name.toStdString() << " billed, not shown";
            EXPECT_FALSE(m_voidedDishes.count(name)) << "voided dish " << name.toStdString() << " billed";
        }
    }
    std::cout << "[ soak ] restaurant seed " << seed << ": " << billedThere << " bills, " << settled << " settled, "
              << refusedSettles << " settles refused or in doubt, " << m_lockedRefusals << " dishes or voids refused on a "
              << "locked order, " << m_discards << " discards" << std::endl;
}

// Payroll runs paid and reversed here while another device pays and reverses the same
// periods, under 503s and connections cut before and after the commit. As the pay screen
// does, a period with a write in doubt takes only that write again. Once the faults stop
// and every write in doubt is pressed again: none stays in doubt, each month has one live
// run, and every pay or reversal this device was told is done is what the server holds.
TEST_P(FaultSoakTest, PayrollPayAndReversalFromTwoDevicesSettleAfterASeededSequenceOfFaults)
{
    const quint32 seed = quint32(soakEnv("BROVAN_SOAK_SEED", 20261220)) + quint32(GetParam()) * 1907u;
    const int steps = soakEnv("BROVAN_SOAK_STEPS", 80);
    SCOPED_TRACE("payroll soak seed " + std::to_string(seed) + " (" + std::to_string(steps) + " steps)");
    std::mt19937 rng(seed);
    faultWrites(seed ^ 0x9a7011u, 10, 18, 30);
    for (const char* id : {"emp-1", "emp-2"})
        standIn.seedWrite("/hr/employees", id, QJsonObject{{u"fullName"_s, QString::fromLatin1(id)}, {u"basicSalary"_s, 10000},
                                                   {u"payType"_s, u"monthly"_s}, {u"status"_s, u"active"_s}});
    const PayrollApi api;
    const auto periods = [&] {
        std::map<QString, QJsonObject> out;
        for (const auto& [id, row] : standIn.rows("hr_payroll_periods"))
            out[QString::fromStdString(id)] = row;
        return out;
    };
    const auto inDoubt = [](const QString& id) {
        return MoneyWrites::inDoubt(PayrollApi::payKey(id)) || MoneyWrites::inDoubt(PayrollApi::reverseKey(id));
    };
    std::map<QString, QString> toldDone; // period -> the status this device was last told it reached
    int pays = 0, reversals = 0, elsewhere = 0;
    const auto press = [&](const QString& id, bool pay) {
        try {
            if (pay)
                wait(api.pay(id, u"cash"_s));
            else
                wait(api.reverse(id, u"soak"_s));
            toldDone[id] = pay ? u"paid"_s : u"reversed"_s;
            ++(pay ? pays : reversals);
        } catch (...) {
            // refused (the period moved), or in doubt: pressed again later
        }
    };
    for (int step = 0; step < steps; ++step) {
        const int what = std::uniform_int_distribution<int>(0, 9)(rng);
        std::vector<QString> ids;
        for (const auto& [id, row] : periods())
            ids.push_back(id);
        const std::optional<QString> period = ids.empty() ? std::nullopt : std::optional(pick(rng, ids));
        if (what == 0 || !period) {
            try {
                wait(api.generate(2026, std::uniform_int_distribution<int>(1, 4)(rng)));
            } catch (...) {
            }
        } else if (inDoubt(*period)) {
            // The only write the screen offers: the one in doubt, as it went.
            press(*period, MoneyWrites::inDoubt(PayrollApi::payKey(*period)));
        } else if (what == 1) {
            try {
                wait(api.approve(*period));
            } catch (...) {
            }
        } else if (what <= 4) {
            press(*period, what <= 3);
        } else if (what == 5) {
            // Another device moves the period (its own request, its own fate).
            const bool pay = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
            try {
                wait(ApiClient::instance().postData(u"/hr/payroll/"_s + *period + (pay ? u"/pay"_s : u"/reverse"_s),
                    QJsonObject{{u"paymentMethod"_s, u"bank_transfer"_s}, {u"reason"_s, u"other device"_s},
                        {u"clientRequestId"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)}}));
                ++elsewhere;
            } catch (...) {
            }
        }
        if (HasFatalFailure())
            return;
    }
    m_faults = false;
    for (const auto& [id, row] : periods())
        if (inDoubt(id))
            press(id, MoneyWrites::inDoubt(PayrollApi::payKey(id)));
    const auto held = periods();
    std::map<int, int> live; // month -> runs not reversed
    for (const auto& [id, row] : held) {
        EXPECT_FALSE(inDoubt(id)) << id.toStdString() << " still in doubt";
        if (row.value(u"status"_s).toString() != u"reversed"_s)
            ++live[row.value(u"month"_s).toInt()];
    }
    for (const auto& [month, n] : live)
        EXPECT_EQ(n, 1) << "month " << month << " run twice";
    for (const auto& [id, status] : toldDone) {
        const QString there = held.at(id).value(u"status"_s).toString();
        if (status == u"reversed"_s)
            EXPECT_EQ(there, u"reversed"_s) << id.toStdString();
        else
            EXPECT_TRUE(there == u"paid"_s || there == u"reversed"_s) << id.toStdString() << " told paid, is " << there.toStdString();
    }
    std::cout << "[ soak ] payroll seed " << seed << ": " << held.size() << " runs, " << pays << " paid, " << reversals
              << " reversed here, " << elsewhere << " moves by the other device" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Seeds, FaultSoakTest, ::testing::Range(0, 4));

} // namespace fault_soak_test
} // namespace brovan::test
