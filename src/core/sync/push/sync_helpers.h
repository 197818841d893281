#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace brovan {

class DbConnection;

// The outbox writer and the server-id look-ups that feature repositories use. Every
// writer takes the connection of the caller's open transaction, so a local write and
// its outbox row commit or roll back together; called outside a transaction it throws
// std::logic_error and writes nothing. Everything here runs on the database worker.
class SyncHelpers {
public:
    // Appends a "CREATE" row with a new client request id (UUID v4, 36 characters),
    // stored before the first send and sent again on every retry. Gives the row id.
    static qint64 enqueueCreate(DbConnection& c, const QString& entityType, qint64 localId, const QJsonObject& payload);
    // Appends an "UPDATE" row. While the record's CREATE holds nothing on the server
    // (never attempted, or refused for good) the edit is laid over that CREATE instead,
    // which goes again; a refused UPDATE of the record is withdrawn and its changes go
    // with the new one. Gives the row that carries the edit.
    static qint64 enqueueUpdate(DbConnection& c, const QString& entityType, qint64 localId, const QJsonObject& payload);
    // Appends a "DELETE" row, unless the record never reached the server: then its
    // unsent CREATE (and the updates queued behind it) are withdrawn instead. With
    // alreadyPushed (deleted online already) nothing is queued. Gives the new row id,
    // or none when nothing was queued.
    // A DELETE of a stock-moving document notes the products of its lines (local ids,
    // under stockProductsKey) while they are still there: queue it before deleting them.
    static std::optional<qint64> enqueueDelete(DbConnection& c, const QString& entityType, qint64 localId,
        const QJsonObject& payload, bool alreadyPushed = false);
    static QString stockProductsKey() { return QStringLiteral("_stockProductIds"); }
    // A batch draw's sale (its local id), which the draw waits for and leaves with.
    static QString drawnForInvoiceKey() { return QStringLiteral("_drawnForInvoice"); }
    // Where a sent CREATE keeps the server id its answer named, for types that keep none
    // on their record (a stock adjustment).
    static QString sentServerIdKey() { return QStringLiteral("_serverId"); }
    // Marks a CREATE whose retry count was started again (a retry by the user, a
    // put-back) while it may have reached the server: no edit is folded into it then.
    // Never sent.
    static QString inDoubtKey() { return QStringLiteral("_inDoubt"); }
    // An UPDATE whose nested map the server replaces whole, queued with only the changed
    // keys of that map (a removed key as null): {"key": the member, "fallback": the map
    // as this device had it}. The push merges the changes over the server's current map,
    // read just before it sends (the fallback when the answer has none), so a key
    // changed elsewhere since the last pull stays as it is there.
    static QString mergeOverServerKey() { return QStringLiteral("_mergeOverServer"); }
    // The changes of an edit laid over an older payload of the same record: into a
    // CREATE (a merged map becomes the whole map), or into an older edit (both change
    // sets of a merged map). Blank ids of the edit are left out.
    static QJsonObject laidOver(const QJsonObject& base, const QJsonObject& changes, bool intoCreate);
    // Before the user retries failed rows (one, or all): a refused CREATE takes the
    // edits of its record queued behind it, a refused UPDATE is laid into the next edit
    // of its record and withdrawn, and a CREATE that ran out of tries is marked in
    // doubt. Gives how many rows were folded.
    static int rebuildRefused(DbConnection& c, std::optional<qint64> outboxId = std::nullopt);
    static std::optional<QString> sentCreateServerId(DbConnection& c, const QString& entityType, qint64 localId);
    // Withdraws the record's CREATE while it is still "pending" and never attempted, or
    // refused for good,
    // together with every other row queued about the record (its updates, its status,
    // stage and void rows, the rows of its lines); true when it did.
    static bool cancelUnsentCreate(DbConnection& c, const QString& entityType, qint64 localId);
    // Puts the server id into the payloads of the record's unsent rows (its own type and
    // companions, CREATE aside) that carry none: once the local record is gone, they
    // cannot find it there.
    static void giveServerIdToQueuedRows(DbConnection& c, const QString& entityType, qint64 localId, const QString& serverId);
    // Deletes the unsent rows of those types for those local ids, for a record that has
    // never reached the server.
    static void withdrawQueuedRows(DbConnection& c, const QStringList& entityTypes, const QVariantList& localIds);
    // The unsent draws ("BatchConsume") that name a batch whose row is going or gone:
    // they can no longer find its server id through the row, so they are given it; a
    // batch the server never knew (none) is taken out of them, and a draw left with no
    // batch goes.
    static void settleQueuedDrawsOf(DbConnection& c, qint64 batchLocalId, const std::optional<QString>& serverId);

    // The stored remote_id of a local row (as stored: empty until the server knows it),
    // or none when the id is none or no row has it.
    static std::optional<QString> customerRemoteId(DbConnection& c, std::optional<qint64> localId);
    static std::optional<QString> productRemoteId(DbConnection& c, qint64 localId);
    static std::optional<QString> employeeRemoteId(DbConnection& c, qint64 localId);
    static std::optional<QString> departmentRemoteId(DbConnection& c, std::optional<qint64> localId);
    static std::optional<QString> bankAccountRemoteId(DbConnection& c, qint64 localId);
    static std::optional<QString> restaurantTableRemoteId(DbConnection& c, std::optional<qint64> localId);
    static std::optional<QString> bikeModelRemoteId(DbConnection& c, std::optional<qint64> localId);
    static std::optional<QString> samityMemberRemoteId(DbConnection& c, std::optional<qint64> localId);
    static std::optional<QString> samityLoanRemoteId(DbConnection& c, std::optional<qint64> localId);
    static std::optional<QString> samitySavingsAccountRemoteId(DbConnection& c, std::optional<qint64> localId);
    // The same for any table of the engine's own list (a table this file lacks gives none).
    static std::optional<QString> remoteIdIn(DbConnection& c, const QString& table, std::optional<qint64> localId);

    // The start of a document's outbox payload: "remoteId" when the record has one, and
    // "contactId" when its party has a server id (the push fills it in or waits later).
    static QJsonObject documentPayloadHead(DbConnection& c, const std::optional<QString>& remoteId, std::optional<qint64> partyId);
    // Sets "productId" of a payload line when the product has a server id.
    static void putProductRemoteId(DbConnection& c, QJsonObject& line, qint64 productId);

    // An unsent outbox row (pending, syncing or failed) of one of the types for the id.
    // editsOnly: a queued CREATE does not count (see MapperContext::locate).
    static bool hasPendingUpload(DbConnection& c, const QStringList& entityTypes, qint64 localId, bool editsOnly = false);
    // An unsent outbox row of a type that moves stock.
    static bool hasUnsyncedStockMovement(DbConnection& c);
    // A type whose outbox rows move stock, and where the products it moves are: the rows
    // of `table` whose `keyColumn` is the record's local id (its lines, or the record
    // itself). BatchConsume names its batches in its payload; ShowroomSale sells bike
    // models, which are not products, so it moves no product's stock (no table).
    struct StockMovingType {
        QString type;
        QString table;
        QString keyColumn;
    };
    static const std::vector<StockMovingType>& stockMovingTypes();
    // The condition picking the unsent outbox rows of those types, and its values.
    static QString unsentStockMovementCondition();
    static QVariantList stockMovingTypeNames();

    // Absent, null, or a value whose text form is empty or "null".
    static bool isBlank(const QJsonValue& v);
    // The text form of a JSON value as the payload rules read it (42.0 reads "42").
    static QString text(const QJsonValue& v);

private:
    static qint64 enqueue(DbConnection& c, const QString& operation, const QString& entityType, qint64 localId,
        const QJsonObject& payload);
};

} // namespace brovan
