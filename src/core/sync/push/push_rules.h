#pragma once

#include "core/database/generated/system.g.h"
#include "core/sync/sync_exceptions.h"

#include <QJsonObject>
#include <QString>
#include <exception>
#include <optional>

namespace brovan {

// How the push run reads a failed attempt: the text kept as the row's last error,
// the refusals that a retry cannot cure, and the back-off before the next attempt.
class DbConnection;

class PushRules {
public:
    static constexpr int retryLimit = 5;
    // The retry count of a row the server refused (a final 4xx), one past the limit, so
    // it reads apart from a row that ran out of tries: a refused CREATE never reached the
    // server, while one that failed five times for want of an answer may have.
    static constexpr int refusedCount = retryLimit + 1;
    // The condition (on sync_queues) of a row the server refused for good.
    static QString refusedCondition()
    {
        return QStringLiteral("status = 'failed' AND retry_count >= %1").arg(refusedCount);
    }
    static inline const QString orderNotOpenMessage = QStringLiteral("শুধু চলমান অর্ডারে পরিবর্তন করা যায়");

    // 2 s × 2^(n−1), doubling from 2 s and capped at 300 s; none for n ≤ 0.
    static qint64 backoffDelayMs(int n);
    // The readable text of a failed push for the row's last error.
    static QString readablePushError(const std::exception_ptr& error);
    // A 4xx answer other than 401, 408 and 429: the same request can never succeed.
    static bool isFinalRefusal(const std::exception_ptr& error);
    static bool isDeleteNotFound(const std::exception_ptr& error);
    // The body of a 409 answer whose "code" is "KOT_STATUS_CONFLICT".
    static std::optional<QJsonObject> kotStatusConflictBody(const std::exception_ptr& error);
    // A 400 answer whose "message" is exactly the closed-order text.
    static bool isOrderNotOpenRejection(const std::exception_ptr& error);
    // A restaurant item UPDATE that only sets "kotStatus" (besides its ids).
    static bool isKotOnlyUpdate(const SyncQueue& row);
    // Stock-moving rows reach the server in the order they were made, across records: a
    // row of a stock-moving type waits while an older unsent stock-moving row of another
    // record moves one of its products (a count stating what was on the shelf must not
    // land before a sale it already counted). Throws DeferredOpException naming the
    // older record; returns when the row may go.
    static void waitForOlderStockMovement(DbConnection& c, const SyncQueue& row);
};

} // namespace brovan
