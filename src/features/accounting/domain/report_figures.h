#pragma once

#include "features/accounting/data/accounting_repository.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brovan {

// What the report screens read from the server's report maps, and from the local ledger
// when there is no map. Every figure goes through the one lenient reader (`JsonRead::number`);
// the results are plain maps for the views. A map that cannot be read as its report
// (a list where the movements belong, say) raises ReportShapeError.
struct ReportShapeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace ReportFigures {

// One request of a report: the path with its query, and the key of its stored copy. The
// key holds every parameter the path holds that changes the figures, so a copy is never
// shown for another period, account or party.
struct Request {
    QString path;
    QString cacheKey;
};

// "yyyy-MM-dd" of the local calendar, Western digits.
QString iso(const QDate& d);

// Cells of the list reports: the value's text; the date part of an ISO stamp; the
// nearest whole number (the shared rounding: halves away from zero), no grouping, Western
// digits.
QString srText(const QJsonValue& v);
QString srDate(const QJsonValue& v);
QString srMoney(const QJsonValue& v);

// The list reports (day book, registers, top customers). `columns`: [{field, kind:
// "text"|"date"|"money"|"status"}] (a status code is read as text; the view shows its
// label). Gives {rows (count), cells [[text]], total, count, truncated, rowLimit}.
Request listRequest(const QString& kind, const QString& cacheKeyBase, const QDate& from, const QDate& to,
    const QString& extraQuery = {});
QVariantMap listReport(const QJsonObject& report, const QVariantList& columns);

// Trial balance: the codes in server order with their signed balances (debit positive).
using Balances = std::vector<std::pair<QString, double>>;
Request trialBalanceRequest(const QDate& today);
Balances trialBalanceFromServer(const QJsonObject& report);
Balances trialBalanceFromLocal(const AccountBalances& balances);
// Each code's account name in the page's language, as the server's rows name it.
using AccountNames = QHash<QString, QString>;
AccountNames trialBalanceNames(const QJsonObject& report);
// {debit [{code, name, label, amount}], credit [the same], entries [{code, name, label,
// balance}], totalDebit, totalCredit, balanced, difference, empty}; the label is the
// code and the name, or the code alone where there is no name.
QVariantMap trialBalanceView(const Balances& balances, const AccountNames& names = {});

// Profit and loss of the calendar month of `today`, and that month's first and last day.
Request profitLossRequest(const QDate& today);
std::pair<QDate, QDate> profitLossPeriod(const QDate& today);
// Rows named in the page's language.
QVariantMap profitLossFromServer(const QJsonObject& report);
QVariantMap profitLossFromLocal(const LocalProfitLoss& pl);

Request balanceSheetRequest(const QDate& today);
// {assets, liabilities, equity: [{name, amount}], assetsTotal, liabilitiesTotal,
// equityTotal, isBalanced}
QVariantMap balanceSheet(const QJsonObject& report);

Request cashBookRequest(const QString& code, const QDate& from, const QDate& to);
CashBookResult cashBookFromServer(const QJsonObject& report, const QDateTime& now);
QVariantMap cashBookView(const CashBookResult& book);

// "ar" or "ap": one copy each, as of now.
Request agingRequest(const QString& side);
QVariantMap aging(const QJsonObject& report);

Request vatReturnRequest(int year, int month);
// The return's figures and rows; "netVatRefund" says whether the net is below 0 as it
// shows, at the paisa (more paid than collected): a net shown as 0.00 is payable.
QVariantMap vatReturn(const QJsonObject& report);
// The years the VAT return offers: 2023 to the current year + 1.
QVariantList vatYears(int currentYear);

// "party" (a customer's statement) or "general" (an account's ledger).
Request ledgerRequest(const QString& which, const QString& id, const QDate& from, const QDate& to);
QVariantMap ledger(const QJsonObject& report);
// 1 July of the fiscal year that holds `today`.
QDate fiscalYearStart(const QDate& today);

Request mushakRequest(bool purchase, const QDate& from, const QDate& to);
QVariantMap mushak(const QJsonObject& report, bool purchase);
Request cashFlowRequest(const QDate& from, const QDate& to);
QVariantMap cashFlow(const QJsonObject& report);
Request mushak63Request(const QString& invoiceId);
QVariantMap mushak63(const QJsonObject& report);

// The table report: its request text (start, end unless the end name is empty, then the
// fixed parameters, which replace a date of the same name; nothing encoded) and a key
// made of the definition's key and that text.
Request tabularRequest(const QVariantMap& definition, const QDate& from, const QDate& to);
// {cells [[text]], totals [{label, value, text}], rows}
QVariantMap tabular(const QJsonObject& report, const QVariantMap& definition);
QString tabularCell(const QJsonValue& v, const QString& type);

} // namespace ReportFigures
} // namespace brovan
