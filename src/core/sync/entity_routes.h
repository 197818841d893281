#pragma once

#include <QString>
#include <optional>

namespace brovan {

// Where each outbox entity type goes on the server: its REST resource (relative to the
// API base), how updates and deletes are shaped, the local table that holds its server
// id. Every CREATE carries its outbox row's client request id, whatever the type.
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
    // The local table whose remote_id answers for the type's record, or none.
    static std::optional<QString> idLookupTable(const QString& entityType);
    static int knownCount();
};

} // namespace brovan
