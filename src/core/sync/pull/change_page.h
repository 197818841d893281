#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <vector>

namespace brovan {

class ApiClient;

// One page of the server's change log: its changes in the server's order, the cursor
// to send next, and whether another page follows at once.
struct ChangePage {
    std::vector<QJsonObject> changes;
    qint64 nextCursor = 0;
    bool hasMore = false;

    static constexpr int pageLimit = 500;

    // Reads a page from the answer body ({"data": {...}} or the object itself); a body
    // that is not an object reads as an empty page. Throws std::runtime_error for a
    // "changes" that is not a list or a "nextCursor" that is neither number nor null.
    static ChangePage parse(const QJsonValue& body, qint64 sentCursor);
    // GET /sync/pull?cursor=&limit=500 with the device's token.
    static QCoro::Task<ChangePage> request(ApiClient& api, qint64 cursor, QString deviceToken);
    // The change that tells the client to wipe its data and seed again.
    static bool isReset(const QJsonObject& change);
};

} // namespace brovan
