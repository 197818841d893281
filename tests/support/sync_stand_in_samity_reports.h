#pragma once

// The stand-in's samity reports, beside the stand-in proper: the overdue report and the
// daily top sheet per date, and the two PDFs the server renders (the overdue report and a
// member's passbook). Kept per stand-in; a test replaces a day's answer, or the PDFs'
// bytes (empty bytes answer an empty file).
#include "support/test_server.h"

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace brovan::test {

struct SamityReportBook {
    QDate today = QDate::currentDate();
    bool demo = false;
    std::map<QString, QJsonValue> overdue; // "yyyy-MM-dd" → the answer's body
    // The instalments past due as of a day, from the server's own records: the list for a
    // date without an answer of its own (none: an empty list).
    std::function<QJsonArray(QDate)> overdueRows;
    // A member's passbook lines (deposits, withdrawals, balance) from the server's records.
    std::function<QList<QByteArray>(const std::string& memberId)> passbookLines;
    std::map<QString, QJsonValue> topsheet;
    std::optional<QByteArray> overduePdf; // none: a one-page PDF of the day's rows
    std::optional<QByteArray> passbookPdf; // none: a one-page PDF naming the member
    std::map<std::string, std::string> passbookCodes; // server id → member code in the PDF
};

// The answer to a samity report or PDF request, or none for any other path.
std::optional<ScriptedResponse> samityReportsStandInAnswer(const void* owner, const RecordedRequest& request, const std::string& path);
void samityReportsStandInForget(const void* owner);
void withSamityReportBook(const void* owner, const std::function<void(SamityReportBook&)>& fn);
// Marks the demo company's book. (The overdue list and a day's top sheet without an
// answer of their own are worked out from the samity's records by the stand-in.)
void seedSamityReportsDemo(const void* owner, QDate today);

} // namespace brovan::test
