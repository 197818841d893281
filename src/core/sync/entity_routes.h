#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace brovan {

// One table for every outbox entity type: where it goes on the server (its REST resource
// relative to the API base, how updates and deletes are shaped), the local table whose
// remote_id names the record it is about, whether the answer to its CREATE carries that
// record's server id, and which type's CREATE makes the record (a status, stage, toggle
// or void row is a companion of the record's own type). The write-back, the server-id
// look-up, the waiting for an unsent CREATE and the withdrawal of a record's queued rows
// all read this one table, so they cannot drift apart. Every CREATE carries its outbox
// row's client request id, whatever the type.
class EntityRoutes {
public:
    enum class Kind {
        Standard, // POST path, PATCH path/id, DELETE path/id
        Put, // PUT path/id for updates
        Single, // a resource without an id: PATCH path, deletes send nothing
        SinglePut, // PUT path, deletes send nothing
        Online, // PATCH path/id/online
        Status, // PATCH path/id/status with only "status"
        Toggle, // PATCH path/id/toggle with no body
        Stage, // PATCH path/id/stage with only "stage"
        Driver, // PATCH path/id/driver with "driverName" (and "driverPhone")
        Action, // POST to the path with {id} and {parent} filled, whatever the operation
    };

    struct Route {
        QString path;
        Kind kind = Kind::Standard;
    };

    // The route of a type; an unknown type goes to "/sync/<type in lower case>".
    static Route routeFor(const QString& entityType);
    static bool isKnown(const QString& entityType);
    static int knownCount();
    // Every known type, in the table's order.
    static QStringList knownTypes();

    // The local table whose remote_id answers for the record a row of the type is about
    // (a companion's is its record's table), or none.
    static std::optional<QString> recordTable(const QString& entityType);
    // The same, under the name the push steps use.
    static std::optional<QString> idLookupTable(const QString& entityType) { return recordTable(entityType); }
    // The table that keeps the server id which the answer to the type's CREATE names, or
    // none (companions, types whose records come home through the change log only).
    static std::optional<QString> writeBackTable(const QString& entityType);
    // Whether each row of the type is a change by an amount (a variant's stock "add 3"),
    // not new values of the record: a refused "add 10" and a later "add 3" are two
    // changes, so such rows are never folded into one another, neither when the next is
    // queued nor when a refused one is retried.
    static bool changesByAmount(const QString& entityType);
    // The type whose CREATE makes the record: the record's own type for a companion
    // ("LeadStage" gives "Lead"), the type itself otherwise.
    static QString creatingType(const QString& entityType);
    // Every type whose rows name the same record as rows of this type: the creating type
    // and all its companions.
    static QStringList family(const QString& entityType);
    // Types whose records are lines of a record of this type and queue rows of their own,
    // with the column of the line table that holds the parent's local id.
    struct LineRows {
        QString entityType;
        QString table;
        QString parentColumn;
    };
    static std::optional<LineRows> lineRowsOf(const QString& entityType);
};

} // namespace brovan
