/*
 * Stores changes that failed to apply as JSON in parked_changes and later feeds them back through
 * applyChange. Parking replaces the earlier entry for the same table and row id. A retry loads the
 * entries in id order, makes repeated passes over them, and settles the retry counts only after
 * the last pass.
 */
#include "core/sync/apply/parked_change_store.h"

#include "core/database/db_connection.h"
#include "core/sync/apply/json_coerce.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <stdexcept>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
Q_LOGGING_CATEGORY(lcChangeLog, "brovan.sync.changelog")
// The payload of a parked row whose keys were converted already: {"camelRow": row}.
const QString camelRowPayloadKey = u"camelRow"_s;
}

void ParkedChangeStore::park(DbConnection& c, const QJsonObject& change)
{
    const QString table = jsonTextForm(change.value(u"table"_s)).value_or(QString());
    const QString rowId = jsonTextForm(change.value(u"rowId"_s)).value_or(QString());
    const QString op = jsonTextForm(change.value(u"op"_s)).value_or(u"U"_s);
    const QJsonValue row = change.value(u"row"_s);
    // A row whose keys were converted already is stored inside a wrapper, so the retry
    // does not convert it again; rows parked as the server sent them stay plain.
    const QJsonObject stored = row.isObject()
        ? (hasCamelRow(change) ? QJsonObject{{camelRowPayloadKey, row}} : row.toObject())
        : QJsonObject();
    const QString payload = QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact));
    // Delete and insert share one transaction, so a failed insert does not lose the change parked
    // before. The insert names no retry_count, so earlier failures of the same row are not carried
    // over.
    c.transaction([&](DbConnection& t) {
        t.execute(u"DELETE FROM parked_changes WHERE entity_table = ? AND row_id = ?"_s, {table, rowId});
        t.execute(u"INSERT INTO parked_changes (entity_table, op, row_id, payload) VALUES (?, ?, ?, ?)"_s,
            {table, op, rowId, payload});
    });
}

ParkedChangeStore::RetryOutcome ParkedChangeStore::retry(DbConnection& c, const ChangeApplierRegistry& registry)
{
    struct Pending {
        qint64 id;
        QString table;
        QString rowId;
        QString op;
        QString payload;
        int retryCount;
        QString error;
    };
    std::vector<Pending> pending;
    for (const SqlRow& p : c.query(u"SELECT id, entity_table, op, row_id, payload, retry_count FROM parked_changes ORDER BY id"_s))
        pending.push_back({p.value(u"id"_s).toLongLong(), p.value(u"entity_table"_s).toString(),
            p.value(u"row_id"_s).toString(), p.value(u"op"_s).toString(), p.value(u"payload"_s).toString(),
            p.value(u"retry_count"_s).toInt(), {}});
    RetryOutcome out;
    c.transaction([&](DbConnection& t) {
        // Passes until one applies nothing more: a line parked before its header
        // applies in the same retry once the header has.
        bool progress = true;
        // Each further pass needs at least one success in the last, so the list shrinks and the
        // loop ends. With a line at id 1 and its header at id 2, the first pass fails the line and
        // applies the header, and the second applies the line.
        while (progress && !pending.empty()) {
            progress = false;
            std::vector<Pending> still;
            for (Pending& p : pending) {
                try {
                    QJsonParseError parse{};
                    const QJsonDocument doc = QJsonDocument::fromJson(p.payload.toUtf8(), &parse);
                    if (parse.error != QJsonParseError::NoError || !doc.isObject())
                        throw std::runtime_error("parked payload is not a JSON object");
                    const QJsonObject stored = doc.object();
                    // The wrapper is known by its shape: exactly one key, holding an object. The
                    // converted mark is not part of the stored payload, so it is put back before
                    // the change is applied.
                    const bool camel = stored.size() == 1 && stored.value(camelRowPayloadKey).isObject();
                    const QJsonObject change{{u"table"_s, p.table}, {u"op"_s, p.op}, {u"rowId"_s, p.rowId},
                        {u"row"_s, camel ? stored.value(camelRowPayloadKey) : stored}};
                    applyChange(t, registry, camel ? markCamelRow(change) : change);
                    // Removed in the same transaction that applies the change, so the two are kept
                    // or undone together.
                    t.execute(u"DELETE FROM parked_changes WHERE id = ?"_s, {p.id});
                    ++out.applied;
                    progress = true;
                } catch (...) {
                    // A file failure concerns the database and not this change, so it ends the
                    // whole retry and is not counted against the change.
                    if (isFileFailure(std::current_exception()))
                        throw;
                    // Overwritten on each pass, so the error judged below is the one from the last
                    // pass, after everything that could apply had done so.
                    p.error = changeErrorText(std::current_exception());
                    still.push_back(std::move(p));
                }
            }
            pending = std::move(still);
        }
        // Counted once per retry, however many passes were made.
        for (const Pending& p : pending) {
            if (isWaitingOnQueuedEdit(p.error))
                continue;
            // A change stored with a count of 8 is saved with 9; at 9 it reaches 10, which is no
            // longer below the limit, and it is dropped.
            const int n = p.retryCount + 1;
            if (n < retryLimit) {
                t.execute(u"UPDATE parked_changes SET retry_count = ? WHERE id = ?"_s, {n, p.id});
                continue;
            }
            qCWarning(lcChangeLog).noquote() << u"WARN changeLog: giving up on parked "_s + p.table + u'/' + p.rowId
                    + u" after "_s + QString::number(n) + u" retries — "_s + p.error;
            t.execute(u"DELETE FROM parked_changes WHERE id = ?"_s, {p.id});
            out.dropped << p.table + u'/' + p.rowId + u": "_s + p.error;
        }
    });
    return out;
}

// Includes the changes that wait on a queued local edit, not just those using up their retries.
int ParkedChangeStore::count(DbConnection& c)
{
    return c.scalar(u"SELECT COUNT(id) FROM parked_changes"_s).toInt();
}

} // namespace brovan
