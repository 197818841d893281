#pragma once

// The stand-in's electronics shop and EMI contracts, beside the stand-in proper: serial
// stock, products, service jobs, the warranty report, instalment sales with their
// schedules and collections, the shop's figures, and the EMI contracts with their
// payments. Kept per stand-in; money writes honour their client request id (a repeat
// gets the first answer and records nothing).
#include "support/test_server.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brovan::test {

class SyncStandIn;

struct ElectronicsBook {
    QDate today = QDate::currentDate();
    std::vector<QJsonObject> products;
    std::vector<QJsonObject> serials; // flat rows, the product's brand, model and variant in them
    std::vector<QJsonObject> jobs;
    std::vector<QJsonObject> sales; // each with its "schedules"
    std::vector<QJsonObject> contracts; // each with its "schedules"
    std::vector<QJsonObject> collections; // what was recorded: {"saleId"|"contractId", "amount", "paymentDate"}
    std::vector<std::pair<std::string, QJsonObject>> answered; // client request id, first answer
    double monthCollectedBefore = 0; // this month's collections from before the demo's records
    int nextId = 1;
};

// The answer to an "/electronics" or "/emi" request, or none for any other path.
std::optional<ScriptedResponse> electronicsStandInAnswer(const void* owner, const RecordedRequest& request, const std::string& path);
void electronicsStandInForget(const void* owner);
// Reads or changes the book of a stand-in (under its own lock).
void withElectronicsBook(const void* owner, const std::function<void(ElectronicsBook&)>& fn);
// The demo shop: products, serials with valid IMEIs, service jobs in every status,
// instalment and cash sales with overdue instalments, and EMI contracts.
void seedElectronicsDemo(const void* owner, QDate today);
// The demo company as another kind of shop: its settings' business type and add-ons
// (an electronics shop sees its own menu; "emi" gives another type the EMI hub).
void demoUseBusiness(SyncStandIn& sync, const QString& businessType, const QStringList& addons);

} // namespace brovan::test
