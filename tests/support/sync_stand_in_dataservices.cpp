// The stand-in's data services of the settings area and the online store: the three
// file imports (products made here reach devices through the change log), the export of
// every record, an audit log read from the change log, support tickets, the
// business-data reset (which logs the reset signal devices act on), the payment
// gateways, whose secrets are kept and never told back, and the store record.
#include "support/stand_in_clock.h"
#include "support/sync_stand_in.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

// The header stays in as the first line, so callers start at index 1 and count one line less.
// Carriage returns are kept, and an empty file gives an empty list.
QStringList dataServicesLines(const std::string& content)
{
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// Merges a gateway's PATCH into the stored document: plain members replace, a secret
// is kept aside and only its "has…" flag is stored.
void mergeGateway(QJsonObject& stored, QJsonObject& secrets, const QJsonObject& sent, const QStringList& secretKeys)
{
    // Both objects are changed in place, and members not sent stay as they are. Sending appSecret
    // "x" and enabled false to bkash leaves "enabled" false and "hasAppSecret" true in stored, and
    // "x" in secrets alone.
    for (auto it = sent.begin(); it != sent.end(); ++it) {
        if (secretKeys.contains(it.key())) {
            // The value must not go into stored, because that is the document both the GET and the
            // PATCH send back.
            secrets.insert(it.key(), it.value());
            QString flag = it.key();
            // Makes the flag's name from the key: "storePasswd" becomes "hasStorePasswd". The key
            // is one of the listed names here, so it has a first letter.
            flag[0] = flag[0].toUpper();
            stored.insert(u"has"_s + flag, true);
        } else
            stored.insert(it.key(), it.value());
    }
}

} // namespace

// Replaces the tickets, payment settings and store outright, under m_mutex. It makes no records
// and logs no change.
void SyncStandIn::seedDataServicesDemo(QDate today)
{
    std::lock_guard lock(m_mutex);
    // Stamps count back from the given day, at half past the hour in UTC, so the data keeps its
    // age: with today as 10 March, at(9, 10) is 1 March 10:30.
    const auto at = [&](int daysAgo, int hour) {
        return QDateTime(today.addDays(-daysAgo), QTime(hour, 30), Qt::UTC).toString(Qt::ISODateWithMs);
    };
    // Newest first, as the ticket POST prepends. The ids follow the same count that POST uses, so
    // the next ticket becomes "tk-3".
    m_tickets = QJsonArray{
        QJsonObject{{u"id"_s, u"tk-2"_s}, {u"subject"_s, u"রসিদ প্রিন্টার কাজ করছে না"_s},
            {u"message"_s, u"কাউন্টারের থার্মাল প্রিন্টার থেকে রসিদ বের হচ্ছে না, কাগজ ঠিক আছে।"_s}, {u"type"_s, u"technical"_s},
            {u"status"_s, u"in_progress"_s}, {u"createdAt"_s, at(1, 4)},
            {u"adminReply"_s, u"প্রিন্টারের ড্রাইভার আবার বসিয়ে দেখুন; না হলে আমরা ফোন করব।"_s}, {u"adminReplyAt"_s, at(0, 5)}},
        QJsonObject{{u"id"_s, u"tk-1"_s}, {u"subject"_s, u"মাসিক বিল"_s}, {u"message"_s, u"এই মাসের বিল দুবার কাটা হয়েছে।"_s},
            {u"type"_s, u"billing"_s}, {u"status"_s, u"resolved"_s}, {u"createdAt"_s, at(9, 10)},
            {u"adminReply"_s, u"অতিরিক্ত টাকা ফেরত দেওয়া হয়েছে।"_s}, {u"adminReplyAt"_s, at(8, 11)}},
    };
    // Written directly and not through mergeGateway, so the "has…" flags here must be kept in step
    // by hand with the secrets set just below.
    m_paymentSettings = QJsonObject{
        {u"sslcommerz"_s, QJsonObject{{u"enabled"_s, false}, {u"storeId"_s, u""_s}, {u"sandbox"_s, true}}},
        {u"bkash"_s, QJsonObject{{u"enabled"_s, true}, {u"appKey"_s, u"demo-app-key"_s}, {u"username"_s, u"01700000000"_s},
                         {u"sandbox"_s, true}, {u"hasAppSecret"_s, true}, {u"hasPassword"_s, true}}},
        {u"nagad"_s, QJsonObject{{u"enabled"_s, false}, {u"sandbox"_s, true}}},
    };
    m_paymentSecrets = QJsonObject{{u"bkash"_s, QJsonObject{{u"appSecret"_s, u"demo-secret"_s}, {u"password"_s, u"demo-password"_s}}}};
    m_store = QJsonObject{{u"name"_s, u"রহিম স্টোর"_s}, {u"slug"_s, u"rahim-store"_s},
        {u"description"_s, u"চাল, ডাল, তেল আর নিত্যপ্রয়োজনীয় সব"_s}, {u"phone"_s, u"01711000000"_s},
        {u"email"_s, u"shop@example.com"_s}, {u"address"_s, u"কালিবাজার, নারায়ণগঞ্জ"_s}, {u"primaryColor"_s, u"#10b981"_s},
        {u"codEnabled"_s, true}, {u"onlinePaymentEnabled"_s, true}, {u"isActive"_s, true},
        {u"deliveryAreas"_s, QJsonArray{QJsonObject{{u"name"_s, u"নারায়ণগঞ্জ"_s}, {u"charge"_s, 40}},
                                 QJsonObject{{u"name"_s, u"ঢাকা"_s}, {u"charge"_s, 60}}, QJsonObject{{u"name"_s, u"ঢাকার বাইরে"_s}, {u"charge"_s, 120}}}},
        {u"theme"_s, QJsonObject{{u"announcement"_s, QJsonObject{{u"enabled"_s, true}, {u"text"_s, u"৳১০০০ এর বেশি কেনায় ফ্রি ডেলিভারি"_s}}},
                         {u"hero"_s, QJsonObject{{u"slides"_s, QJsonArray{QJsonObject{{u"heading"_s, u"ঈদের অফার"_s}, {u"subheading"_s, u"সব পণ্যে ১০% ছাড়"_s},
                                                                  {u"ctaText"_s, u"কিনুন"_s}, {u"ctaLink"_s, u"/offers"_s}}}}}},
                         {u"footer"_s, QJsonObject{{u"about"_s, u"২০০৫ সাল থেকে কালিবাজারে।"_s},
                                           {u"columns"_s, QJsonArray{QJsonObject{{u"title"_s, u"সাহায্য"_s},
                                                              {u"links"_s, QJsonArray{QJsonObject{{u"label"_s, u"ডেলিভারি"_s}, {u"href"_s, u"/delivery"_s}}}}}}},
                                           {u"social"_s, QJsonObject{{u"facebook"_s, u"https://facebook.com/rahimstore"_s}}}}}}}};
}

// Each block tests path and method together or falls through, so a known path with an unhandled
// method ends at the final nullopt like an unknown path.
std::optional<ScriptedResponse> SyncStandIn::handleDataServices(const RecordedRequest& request, const std::string& path)
{
    // The pointer refers into the request's own parts, so it is good only as long as the request;
    // null means no file was sent.
    const auto filePart = [&]() -> const RecordedRequest::Part* {
        const auto f = request.parts.find("file");
        return f == request.parts.end() ? nullptr : &f->second;
    };
    // Keeps a field that was not sent (no value) apart from one sent empty, which the checks below
    // rely on.
    const auto field = [&](const char* name) {
        const auto f = request.parts.find(name);
        return f == request.parts.end() ? std::optional<QString>() : QString::fromStdString(f->second.content);
    };
    if (request.method == "POST" && path == "/data-import/products") {
        const auto* file = filePart();
        if (!file)
            return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"a file is required"_s}});
        const QStringList lines = dataServicesLines(file->content);
        int imported = 0;
        for (int i = 1; i < lines.size(); ++i) {
            // The name is whatever stands before the first comma; quotes are not interpreted,
            // unlike in the contacts import, and the other columns are ignored.
            const QString name = lines[i].section(u',', 0, 0).trimmed();
            if (name.isEmpty())
                continue;
            // Takes the next number from the counter the contacts import also uses, so ids stay
            // unique across m_records.
            const std::string id = "srv-" + std::to_string(m_nextId++);
            const QJsonObject body{{u"id"_s, QString::fromStdString(id)}, {u"name"_s, name}, {u"unit"_s, u"pcs"_s}};
            m_records[id] = Record{id, "/inventory/products", body};
            recordWrite("/inventory/products", id, body, false);
            ++imported;
        }
        // The header is not counted, and the floor of 0 covers an empty file. Three data lines
        // with one nameless give total 3, imported 2 and skipped 1; nameless lines are not listed
        // as failures.
        const int total = std::max(0, int(lines.size()) - 1);
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"imported"_s, imported}, {u"skipped"_s, total - imported},
            {u"repaired"_s, 0}, {u"failed"_s, 0}, {u"total"_s, total}, {u"failures"_s, QJsonArray()}}}});
    }
    if (request.method == "POST" && path == "/data-import/opening-balances") {
        const auto* file = filePart();
        // The date must be present, but its value is not looked at.
        if (!file || !field("asOfDate"))
            return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"asOfDate and a file are required"_s}});
        const QStringList lines = dataServicesLines(file->content);
        // The lines are only counted: no balance is stored and nothing is logged. This answer has
        // its members at the top level, without the "data" wrapper of the other imports.
        const int total = std::max(0, int(lines.size()) - 1);
        return ScriptedResponse::json(QJsonObject{{u"journalEntryId"_s, u"je-opening"_s}, {u"linesImported"_s, total},
            {u"replaced"_s, false}, {u"totalDebit"_s, 0}, {u"totalCredit"_s, 0}, {u"total"_s, total},
            {u"skippedUnknownCodes"_s, QJsonArray()}});
    }
    if (request.method == "POST" && path == "/data-import/tally") {
        // A field that was not sent compares unequal to any value, so leaving out dryRun is
        // refused just like "true" is. Only the exact text "false" passes.
        if (!filePart() || field("dryRun") != u"false"_s)
            return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"dryRun and a file are required"_s}});
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"contacts"_s, 0}, {u"products"_s, 0}}}});
    }
    if (request.method == "GET" && path == "/settings/export") {
        QJsonObject byCollection;
        for (const auto& [id, rec] : m_records) {
            const QString key = QString::fromStdString(rec.collection);
            // value() returns a copy, and an empty array for a collection met for the first time,
            // so the grown list has to be inserted again.
            QJsonArray list = byCollection.value(key).toArray();
            list.append(rec.body);
            byCollection.insert(key, list);
        }
        // The branches and the users, as the export promises (never a password: the team
        // book holds none).
        byCollection.insert(u"/branches"_s, m_team->branches);
        // Inserted after the records, so the team's lists replace any group of the same name
        // gathered above.
        byCollection.insert(u"/users"_s, m_team->users);
        const QString exportedAt = standInNowUtc().toString(Qt::ISODateWithMs);
        ScriptedResponse r = ScriptedResponse::text(200,
            QJsonDocument(QJsonObject{{u"exportedAt"_s, exportedAt}, {u"data"_s, byCollection}}).toJson().toStdString(),
            "application/json; charset=utf-8");
        // Marks the body as a download with a suggested file name.
        r.headers.emplace_back("Content-Disposition", "attachment; filename=\"brovan-export.json\"");
        return r;
    }
    if (request.method == "GET" && path == "/audit/logs") {
        QJsonArray entries;
        // Walks the log backwards, so the newest change comes first, and stops at 100 entries.
        // Those skipped for having no op don't use up the allowance.
        for (auto it = m_log.rbegin(); it != m_log.rend() && entries.size() < 100; ++it) {
            if (it->op.empty())
                continue;
            // Any op other than "D" is shown as an update, a newly created row included. The time
            // comes from the sequence number, one minute a step, so the same log gives the same
            // stamps on every run.
            entries.append(QJsonObject{{u"userName"_s, u"মালিক"_s}, {u"userEmail"_s, u"owner@example.com"_s},
                {u"action"_s, it->op == "D" ? u"DELETE"_s : u"UPDATE"_s}, {u"entityType"_s, QString::fromStdString(it->table)},
                {u"description"_s, QString::fromStdString(it->rowId)},
                {u"createdAt"_s, QDateTime::fromSecsSinceEpoch(1767225600 + it->seq * 60, Qt::UTC).toString(Qt::ISODateWithMs)}});
        }
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"data"_s, entries}}}});
    }
    if (path == "/support/tickets") {
        if (request.method == "GET")
            return ScriptedResponse::json(QJsonObject{{u"data"_s, m_tickets}});
        if (request.method == "POST") {
            QJsonObject t = request.json().object();
            if (t.value(u"subject"_s).toString().trimmed().isEmpty() || t.value(u"message"_s).toString().trimmed().isEmpty())
                return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"subject and message are required"_s}});
            // Id, status and time are set after the sent members are taken over, so a client can't
            // choose them. The id comes from the list's length, which works because tickets are
            // only ever added here.
            t.insert(u"id"_s, u"tk-%1"_s.arg(m_tickets.size() + 1));
            t.insert(u"status"_s, u"open"_s);
            t.insert(u"createdAt"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
            m_tickets.prepend(t);
            return ScriptedResponse::json(201, QJsonObject{{u"data"_s, t}});
        }
    }
    if (request.method == "POST" && path == "/settings/reset-business-data") {
        if (request.json().object().value(u"confirm"_s).toString().trimmed().isEmpty())
            return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"confirm is required"_s}});
        // Counted before the clear, since the answer has to report how many there were.
        int removed = 0;
        for (const auto& [id, rec] : m_records)
            if (rec.collection != "/settings" && rec.collection.rfind("/auth", 0) != 0)
                ++removed;
        m_records.clear();
        // Empties each table but keeps its key in m_rows, so a lookup of the table by name still
        // succeeds.
        for (auto& [table, rows] : m_rows)
            rows.clear();
        // Comes after the data is gone. The log itself is not cleared, so devices find the reset
        // behind the changes they already know.
        append("__reset__", "", "", {});
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"totalRows"_s, removed}}}});
    }
    if (path == "/payment-settings") {
        if (request.method == "GET")
            return ScriptedResponse::json(QJsonObject{{u"data"_s, m_paymentSettings}});
        if (request.method == "PATCH") {
            const QJsonObject sent = request.json().object();
            // The secret members of each gateway. A new secret has to be listed here, or
            // mergeGateway would store it as a plain member and the answers would give it out.
            const std::pair<const char*, QStringList> gateways[] = {{"sslcommerz", {u"storePasswd"_s}},
                {"bkash", {u"appSecret"_s, u"password"_s}}, {"nagad", {u"merchantKey"_s}}};
            for (const auto& [key, secretKeys] : gateways) {
                const QString k = QString::fromLatin1(key);
                // A gateway that is missing or not an object is left untouched, and names outside
                // the list are ignored, so one gateway can be saved on its own.
                if (!sent.value(k).isObject())
                    continue;
                // Both are copies, so they must be put back after the merge. A gateway not stored
                // before starts from empty objects.
                QJsonObject stored = m_paymentSettings.value(k).toObject();
                QJsonObject secrets = m_paymentSecrets.value(k).toObject();
                mergeGateway(stored, secrets, sent.value(k).toObject(), secretKeys);
                m_paymentSettings.insert(k, stored);
                m_paymentSecrets.insert(k, secrets);
            }
            return ScriptedResponse::json(QJsonObject{{u"data"_s, m_paymentSettings}});
        }
    }
    if (path == "/ecommerce/store") {
        // Without a store record the answer carries a null "data", so a client can tell "no store
        // yet" from an empty one.
        if (request.method == "GET")
            return ScriptedResponse::json(QJsonObject{{u"data"_s, m_store.isObject() ? m_store : QJsonValue()}});
        if (request.method == "POST") {
            // A save replaces the members it names and keeps the others (the setup page
            // and the design editor each send their own).
            QJsonObject store = m_store.toObject();
            const QJsonObject sent = request.json().object();
            // The merge goes one level deep: sending only "phone" keeps the theme, but sending
            // "theme" replaces all of it, hero and footer included. With no store yet, the first
            // save creates it from the sent members.
            for (auto it = sent.begin(); it != sent.end(); ++it)
                store.insert(it.key(), it.value());
            m_store = store;
            return ScriptedResponse::json(QJsonObject{{u"data"_s, store}});
        }
    }
    if (request.method == "POST" && path == "/ecommerce/store/media") {
        const auto* file = filePart();
        if (!file)
            return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"a file is required"_s}});
        // The content is not kept; the address is made from the uploaded file's name, so the same
        // name gives the same address.
        return ScriptedResponse::json(QJsonObject{{u"data"_s,
            QJsonObject{{u"imageUrl"_s, u"https://cdn.example.com/store/"_s + QString::fromStdString(file->filename)}}}});
    }
    return std::nullopt;
}

} // namespace brovan::test
