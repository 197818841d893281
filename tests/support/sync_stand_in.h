#pragma once

#include "support/test_server.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brovan::test {

// A small stateful stand-in for the company server's sync resources, on the loopback
// TestServer (routes scripted on the server still win). A POST to a resource path
// creates a record with a new server id ("srv-1", "srv-2", …) and answers it in the
// {"data": …} envelope; a repeated client request id gets the first answer again and
// creates nothing. PATCH, PUT and DELETE find their record by the server id among the
// path segments (404 when there is none). Faults can be injected per request: a
// status, a delay, or a connection dropped after the server has committed.
class SyncStandIn {
public:
    struct Record {
        std::string id;
        std::string collection; // the path it was created on, below "/api"
        QJsonObject body;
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
    // The records created on a collection path and still there.
    std::vector<Record> records(const std::string& collection) const;
    std::optional<Record> record(const std::string& id) const;
    int recordCount() const;
    // Every POST that the stand-in handled as a create, repeats included.
    int createAttempts() const;

    TestServer& server() { return m_server; }

private:
    ScriptedResponse handle(const RecordedRequest& request);
    ScriptedResponse handleLocked(const std::string& method, const std::string& path, const QJsonObject& body);

    TestServer& m_server;
    mutable std::mutex m_mutex;
    std::vector<Fault> m_faults;
    std::map<std::string, Record> m_records;
    std::map<std::string, ScriptedResponse> m_byRequestId;
    int m_nextId = 1;
    int m_createAttempts = 0;
};

} // namespace brovan::test
