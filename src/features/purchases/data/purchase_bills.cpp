/*
 * Fetches purchase bills from the server's invoices, turns their JSON into PurchaseBill values and
 * works out what a bill list shows about them. fetchBills sends the query and passes the unwrapped
 * answer to billsOf, which builds each bill through fromJson. Missing members of a bill get
 * fallbacks, while an answer that holds no list throws. Labels, tones and the list of statuses are
 * all read from one table.
 */
#include "features/purchases/data/purchase_bills.h"

#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"
#include "features/sales/data/server_day.h"

#include <QJsonArray>
#include <QStringList>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString billsPath = u"/accounting/invoices"_s;

// An explicit null counts as absent, so a null member takes the same fallback as a missing one.
bool billMemberPresent(const QJsonObject& o, const QString& key)
{
    return o.contains(key) && !o.value(key).isNull() && !o.value(key).isUndefined();
}

// A member read as its text: numbers as they print, absent or null as the fallback.
QString billText(const QJsonObject& o, const QString& key, const QString& fallback = QString())
{
    return billMemberPresent(o, key) ? JsonRead::textForm(o.value(key)) : fallback;
}

struct BillStatus {
    const char* code;
    const char* labelKey;
    const char* tone;
};
// The order of the rows is the order statuses() gives. PurchaseBillRules::outstanding compares
// status codes itself and does not read this table, so a new settled status has to be added there
// too.
constexpr BillStatus kBillStatuses[] = {{"draft", "auto.status_draft", "warning"},
    {"sent", "auto.status_approved", "primary"}, {"partial", "auto.status_partial", "primary"},
    {"paid", "auto.status_paid", "success"}, {"overdue", "auto.status_overdue", "destructive"},
    {"voided", "auto.status_cancelled", "muted"}};

// The match is exact, including case. The pointer leads into the constant table, so it stays
// valid; null means an unknown status, which callers must handle.
const BillStatus* billStatus(const QString& status)
{
    for (const BillStatus& s : kBillStatuses)
        if (status == QLatin1String(s.code))
            return &s;
    return nullptr;
}

} // namespace

PurchaseBill PurchaseBill::fromJson(const QJsonObject& o)
{
    PurchaseBill b;
    b.id = billText(o, u"id"_s);
    b.number = billText(o, u"invoiceNumber"_s);
    // A contact object takes precedence: "contactName" is read only when "contact" is not an
    // object. With neither name found, partyName stays unset rather than empty.
    const QJsonValue contact = o.value(u"contact"_s);
    if (contact.isObject()) {
        if (billMemberPresent(contact.toObject(), u"name"_s))
            b.partyName = billText(contact.toObject(), u"name"_s);
    } else if (billMemberPresent(o, u"contactName"_s))
        b.partyName = billText(o, u"contactName"_s);
    b.date = billText(o, u"invoiceDate"_s);
    // A missing status makes isDraft() true; an empty text is kept as it is and does not.
    b.status = billText(o, u"status"_s, u"draft"_s);
    // The choice goes by presence, not by value: a "totalAmount" of 0 beside a "grandTotal" of 500
    // gives 0.
    const QJsonValue total = o.value(billMemberPresent(o, u"totalAmount"_s) ? u"totalAmount"_s : u"grandTotal"_s);
    b.total = JsonRead::number(total);
    // Without "balanceDue" the bill is owed whole: its "totalAmount" (never "grandTotal").
    b.due = JsonRead::number(o.value(billMemberPresent(o, u"balanceDue"_s) ? u"balanceDue"_s : u"totalAmount"_s));
    if (billMemberPresent(o, u"currency"_s))
        b.currency = billText(o, u"currency"_s);
    b.exchangeRate = JsonRead::optionalNumber(o.value(u"exchangeRate"_s));
    return b;
}

QString PurchaseBill::dayText() const
{
    // The day in the shared form and the page's digits; a day in no form known is
    // shown as the server wrote it.
    const QString day = serverDay(date);
    const QDate d = QDate::fromString(day, Qt::ISODate);
    return d.isValid() ? Fmt::date(d) : day;
}

PurchaseBillsRepository& PurchaseBillsRepository::instance()
{
    // Built on the first call and shared from then on; C++ makes this initialization happen once
    // even with several threads.
    static PurchaseBillsRepository repo(ApiClient::instance());
    return repo;
}

QList<PurchaseBill> PurchaseBillsRepository::billsOf(const QJsonValue& payload)
{
    QJsonArray list;
    // Has to come before the shape tests, since null is neither array nor object and would end in
    // the throw below.
    if (payload.isNull() || payload.isUndefined())
        return {};
    // Both [a, b] and {"data": [a, b]} give two bills; an object without a "data" list throws.
    if (payload.isArray())
        list = payload.toArray();
    else if (payload.isObject() && payload.toObject().value(u"data"_s).isArray())
        list = payload.toObject().value(u"data"_s).toArray();
    else
        throw JsonFormatError(u"the purchase bill list is not a list"_s);
    QList<PurchaseBill> out;
    for (const QJsonValue& e : list)
        if (e.isObject())
            out.append(PurchaseBill::fromJson(e.toObject()));
    return out;
}

QCoro::Task<QList<PurchaseBill>> PurchaseBillsRepository::fetchBills(QString status)
{
    QUrlQuery q;
    q.addQueryItem(u"invoiceType"_s, u"purchase"_s);
    if (!status.isEmpty())
        q.addQueryItem(u"status"_s, status);
    const ApiResponse r = co_await m_client->getData(billsPath, q);
    co_return billsOf(ApiClient::unwrap(r));
}

QCoro::Task<> PurchaseBillsRepository::approve(QString billId)
{
    // The answer is not read, so the caller has to fetch the bills again to see the new status.
    co_await m_client->postData(billsPath + u'/' + pathSegment(billId) + u"/send"_s, QJsonObject{});
}

namespace PurchaseBillRules {

// Drafts and bills of unknown status count as well. With a due of 100 at a rate of 120 and a due
// of 500 at a rate of 1, the sum is 12000 + 500 = 12500.
double outstanding(const QList<PurchaseBill>& bills)
{
    double sum = 0;
    for (const PurchaseBill& b : bills)
        if (b.status != u"paid"_s && b.status != u"voided"_s)
            sum += b.due * FxRow::fxRate(b);
    return sum;
}

// Gives a key, not text to show; translating it is left to the caller.
QString statusLabelKey(const QString& status)
{
    const BillStatus* s = billStatus(status);
    return s ? QString::fromLatin1(s->labelKey) : QString();
}

QString statusTone(const QString& status)
{
    // A status the program does not know shows as a bill still waiting for its payment.
    const BillStatus* s = billStatus(status);
    return s ? QString::fromLatin1(s->tone) : u"primary"_s;
}

// These are the server's codes, so each can be passed to fetchBills as it is.
QStringList statuses()
{
    QStringList out;
    for (const BillStatus& s : kBillStatuses)
        out << QString::fromLatin1(s.code);
    return out;
}

} // namespace PurchaseBillRules

} // namespace brovan
