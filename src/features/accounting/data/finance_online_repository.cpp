/*
 * Sends requests for the server's accounts, journal entries, payments and party ledgers, and turns
 * the JSON answers into typed records. A request coroutine builds a path with a body or query,
 * awaits ApiClient, takes the envelope off with ApiClient::unwrap and hands the rest to a static
 * reader. The readers end in the fromJson functions, where tables of key and field pairs name the
 * members to read. The only state is the ApiClient pointer, so calls do not affect one another
 * here, but an entry has to be created before it can be posted, because the post needs the id from
 * the create.
 */
#include "features/accounting/data/finance_online_repository.h"

#include "core/network/api_client.h"
#include "core/network/json_members.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "core/network/strict_json_reads.h"
#include "features/accounting/domain/line_sums.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// A null member and a missing one count as the same, since QJsonObject::value gives undefined for
// a key that is not there.
bool absent(const QJsonValue& v)
{
    return v.isNull() || v.isUndefined();
}

// A text member that must be there.
QString requiredText(const QJsonObject& o, const QString& key, const QString& what)
{
    // Only the type is checked: a missing key, a null or a number fails, while an empty string
    // passes.
    const QJsonValue v = o.value(key);
    if (!v.isString())
        throw JsonFormatError(what + u" has no text \""_s + key + u"\""_s);
    return v.toString();
}

// Keeps a flag the server left out apart from one it sent as false, which a plain bool could not
// do.
std::optional<bool> flagOrNone(const QJsonObject& o, const QString& key)
{
    if (absent(o.value(key)))
        return std::nullopt;
    return JsonRead::boolean(o, key);
}

// A record answer: an object, looked through one more "data" envelope when the record
// itself is inside it ({"data": {"data": {...}}}). Read strictly otherwise: an answer
// the server stored but this reader refused would leave a money write in doubt forever.
QJsonObject recordOf(const QJsonValue& unwrapped, const QString& what)
{
    // For {"data": {"id": "7"}} the outer object has no "id", so the inner one is returned. An
    // object with its own "id" is kept even when it also has a "data" member, and one with neither
    // is returned as it is, so that the reader refuses it for its missing id.
    QJsonObject o = JsonRead::object(unwrapped, what);
    if (!o.contains(u"id"_s) && o.value(u"data"_s).isObject())
        o = o.value(u"data"_s).toObject();
    return o;
}

// A journal entry answer (a create, a post, a void).
JournalEntryModel entryOf(const ApiResponse& r)
{
    return JournalEntryModel::fromJson(recordOf(ApiClient::unwrap(r), u"the journal entry"_s));
}

// A whole number of the page meta: a number or nothing; any other kind fails.
std::optional<qint64> wholeOrNone(const QJsonObject& meta, const QString& key)
{
    const QJsonValue v = meta.value(key);
    if (absent(v))
        return std::nullopt;
    return JsonRead::integerPart(v, key);
}

// JSON has no number for NaN or infinity, so such an amount becomes 0.0 and the member stays
// numeric.
double finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// The finance records' members read by their type, for readJsonMembers: as the strict
// reads do, and flags as none when absent.
struct FinanceAnswerReads : StrictJsonReads {
    // The field types the tables in this file bind; the type decides which read() overload handles
    // a member.
    template <typename T>
    using Member = JsonMemberOf<T, QString, std::optional<QString>, double, std::optional<bool>, std::optional<QDateTime>>;
    using StrictJsonReads::read;
    // The unnamed last parameter only selects the overload by field type. Declaring read here
    // would hide the inherited overloads, which is why the using declaration above has to stay.
    static std::optional<bool> read(const QJsonObject& o, const QString& key, const std::optional<bool>&)
    {
        return flagOrNone(o, key);
    }
};

// A finance record with its text "id" (`what` names the record when it has none), then
// `members` in the order given.
template <typename T>
T financeRecord(const QJsonObject& o, const QString& what, JsonMembers<FinanceAnswerReads, T> members)
{
    // The id is read before the table, so an answer without one fails with an error naming the
    // record, whatever else is wrong with it.
    T record;
    record.id = requiredText(o, u"id"_s, what);
    readJsonMembers<FinanceAnswerReads>(o, record, members);
    return record;
}

} // namespace

// Initialized from a literal at compile time, so it is ready whenever the constructor runs. The
// same text is what() of the exception and a constant callers can use.
const char* const JournalVoidRefused::message =
    "This entry was auto-posted from a source document \u2014 void it from there instead.";

JournalVoidRefused::JournalVoidRefused() : std::logic_error(message) { }

AccountModel AccountModel::fromJson(const QJsonObject& o)
{
    return financeRecord<AccountModel>(o, u"the account"_s,
        {{u"parentId", &AccountModel::parentId}, {u"code", &AccountModel::code}, {u"name", &AccountModel::name},
            {u"nameBn", &AccountModel::nameBn}, {u"accountType", &AccountModel::accountType},
            {u"accountSubtype", &AccountModel::accountSubtype}, {u"normalBalance", &AccountModel::normalBalance},
            {u"isGroup", &AccountModel::isGroup}, {u"isSystem", &AccountModel::isSystem}, {u"isActive", &AccountModel::isActive}});
}

JournalLineModel JournalLineModel::fromJson(const QJsonObject& o)
{
    // The account can come as a flat "accountId", as a nested "account" object, or both. With
    // "accountId" "a1" and an account of id "a2" and code "1000", the line gets id a1 and code
    // 1000: the line's own id wins, while code and name come from the nested object alone.
    JournalLineModel l;
    l.id = JsonRead::textOrNone(o, u"id"_s);
    const QJsonValue accountValue = o.value(u"account"_s);
    // Anything but an object is replaced by an empty one, so the three reads from it below need no
    // case of their own.
    const QJsonObject account = accountValue.isObject() ? accountValue.toObject() : QJsonObject();
    const std::optional<QString> own = JsonRead::textOrNone(o, u"accountId"_s);
    l.accountId = own ? *own : JsonRead::text(account, u"id"_s);
    l.accountCode = JsonRead::text(account, u"code"_s);
    l.accountName = JsonRead::text(account, u"name"_s);
    readJsonMembers<FinanceAnswerReads>(o, l,
        {{u"description", &JournalLineModel::description}, {u"debitAmount", &JournalLineModel::debitAmount},
            {u"creditAmount", &JournalLineModel::creditAmount}});
    return l;
}

QJsonObject JournalLineModel::toJson() const
{
    // Both amounts are always sent, also when zero: a debit of 500 goes as debitAmount 500 and
    // creditAmount 0. Only the description can be left out.
    QJsonObject o{{u"accountId"_s, accountId}};
    if (description && !description->isEmpty())
        o.insert(u"description"_s, *description);
    o.insert(u"debitAmount"_s, finite(debitAmount));
    o.insert(u"creditAmount"_s, finite(creditAmount));
    return o;
}

// Summed from the lines on each call, so the total follows any change to them; totalCredit differs
// only in the field it adds up.
double JournalEntryModel::totalDebit() const
{
    return sumOf(lines, &JournalLineModel::debitAmount);
}

double JournalEntryModel::totalCredit() const
{
    return sumOf(lines, &JournalLineModel::creditAmount);
}

JournalEntryModel JournalEntryModel::fromJson(const QJsonObject& o)
{
    auto e = financeRecord<JournalEntryModel>(o, u"the journal entry"_s,
        {{u"entryNumber", &JournalEntryModel::entryNumber}, {u"entryDate", &JournalEntryModel::entryDate},
            {u"description", &JournalEntryModel::description}, {u"status", &JournalEntryModel::status},
            {u"referenceType", &JournalEntryModel::referenceType}, {u"referenceId", &JournalEntryModel::referenceId}});
    // Lines are a list of objects, which is not among the table's field types, so they are read
    // separately and appended in the server's order.
    for (const QJsonObject& line : JsonRead::objects(JsonRead::listOrEmpty(o.value(u"lines"_s), u"the lines"_s)))
        e.lines.append(JournalLineModel::fromJson(line));
    return e;
}

PaymentModel PaymentModel::fromJson(const QJsonObject& o)
{
    return financeRecord<PaymentModel>(o, u"the payment"_s,
        {{u"paymentNumber", &PaymentModel::paymentNumber}, {u"paymentType", &PaymentModel::paymentType},
            {u"contactId", &PaymentModel::contactId}, {u"paymentDate", &PaymentModel::paymentDate},
            {u"amount", &PaymentModel::amount}, {u"paymentMethod", &PaymentModel::paymentMethod},
            {u"referenceNumber", &PaymentModel::referenceNumber}, {u"status", &PaymentModel::status}});
}

ContactLedgerEntry ContactLedgerEntry::fromJson(const QJsonObject& o, const QDateTime& now)
{
    ContactLedgerEntry e;
    // A row whose date cannot be read is kept with `now` as its date instead of failing the whole
    // ledger. Ledger rows carry no id, so they are read without financeRecord.
    e.entryDate = JsonRead::isoDate(QJsonValue(JsonRead::text(o, u"entryDate"_s))).value_or(now);
    readJsonMembers<FinanceAnswerReads>(o, e,
        {{u"description", &ContactLedgerEntry::description}, {u"refNumber", &ContactLedgerEntry::refNumber},
            {u"entryType", &ContactLedgerEntry::entryType}, {u"debit", &ContactLedgerEntry::debit},
            {u"credit", &ContactLedgerEntry::credit}, {u"balance", &ContactLedgerEntry::balance}});
    return e;
}

FinanceOnlineRepository& FinanceOnlineRepository::instance()
{
    // Built on the first call, and the language makes that first construction thread-safe.
    static FinanceOnlineRepository repo(ApiClient::instance());
    return repo;
}

QList<AccountModel> FinanceOnlineRepository::accountsFrom(const QJsonValue& unwrapped)
{
    // Takes a bare list or one still wrapped in "data". A null answer gives no accounts, but
    // {"data": null} is not opened, stays an object and fails the list check below.
    QJsonValue v = unwrapped;
    if (v.isObject() && !absent(v.toObject().value(u"data"_s)))
        v = v.toObject().value(u"data"_s);
    if (absent(v))
        return {};
    if (!v.isArray())
        throw JsonFormatError(u"the accounts are not a list"_s);
    QList<AccountModel> out;
    for (const QJsonObject& o : JsonRead::objects(v.toArray()))
        out.append(AccountModel::fromJson(o));
    return out;
}

JournalEntryPage FinanceOnlineRepository::journalPageFrom(const QJsonValue& unwrapped)
{
    // Opens one more envelope only when "data" is itself an object, as in {"data": {"data": [...],
    // "meta": {...}}}. When "data" is a list the object is kept, because "meta" sits beside it and
    // would be lost.
    QJsonValue v = unwrapped;
    if (v.isObject() && v.toObject().value(u"data"_s).isObject())
        v = v.toObject().value(u"data"_s);
    JournalEntryPage page;
    // {"data": [...], "meta": …} unwraps to its bare list: the entries, without a page.
    // Read as none, a server answering so would show an empty journal over real entries.
    if (v.isArray()) {
        // Here page and totalPages stay unset, so a caller cannot take their absence to mean there
        // are no entries.
        for (const QJsonObject& e : JsonRead::objects(v.toArray()))
            page.entries.append(JournalEntryModel::fromJson(e));
        return page;
    }
    // A null or a plain value gives an empty page, not an error.
    if (!v.isObject())
        return page;
    const QJsonObject o = v.toObject();
    // A null or missing "data" passes this check and becomes an empty array in toArray() below;
    // any other kind that is not a list is refused, as it would otherwise turn into an empty
    // journal unnoticed.
    const QJsonValue data = o.value(u"data"_s);
    if (!absent(data) && !data.isArray())
        throw JsonFormatError(u"the journal entries are not a list"_s);
    const QJsonObject meta = JsonRead::objectOrEmpty(o.value(u"meta"_s), u"the page"_s);
    for (const QJsonObject& e : JsonRead::objects(data.toArray()))
        page.entries.append(JournalEntryModel::fromJson(e));
    page.page = wholeOrNone(meta, u"page"_s);
    page.totalPages = wholeOrNone(meta, u"totalPages"_s);
    return page;
}

QList<ContactLedgerEntry> FinanceOnlineRepository::ledgerFrom(const QJsonValue& unwrapped, const QDateTime& now)
{
    // Whatever does not come out of dataList as a list gives an empty ledger, where accountsFrom
    // would throw.
    const QJsonValue v = JsonRead::dataList(unwrapped);
    QList<ContactLedgerEntry> out;
    if (!v.isArray())
        return out;
    for (const QJsonObject& o : JsonRead::objects(v.toArray()))
        out.append(ContactLedgerEntry::fromJson(o, now));
    return out;
}

QJsonObject FinanceOnlineRepository::journalEntryBody(const QString& description, const QString& entryDate,
    const QList<JournalLineModel>& lines)
{
    // Lines keep the caller's order, and debits are not compared with credits here. No client
    // request id is added either; a caller that wants one puts it into the body before
    // createJournalEntry.
    QJsonArray sent;
    for (const JournalLineModel& l : lines)
        sent.append(l.toJson());
    return QJsonObject{{u"entryDate"_s, entryDate}, {u"description"_s, description}, {u"lines"_s, sent}};
}

QJsonObject FinanceOnlineRepository::paymentBody(const PaymentRequest& r)
{
    // These five members go even when their text is empty; only the reference number and the notes
    // are dropped when there is nothing in them.
    QJsonObject o{{u"paymentType"_s, r.paymentType}, {u"contactId"_s, r.contactId}, {u"paymentDate"_s, r.paymentDate},
        {u"amount"_s, finite(r.amount)}, {u"paymentMethod"_s, r.paymentMethod}};
    if (!r.referenceNumber.isEmpty())
        o.insert(u"referenceNumber"_s, r.referenceNumber);
    if (!r.notes.isEmpty())
        o.insert(u"notes"_s, r.notes);
    // Sent with every payment built here; PaymentRequest has no field that changes it.
    o.insert(u"autoConfirm"_s, true);
    return o;
}

QCoro::Task<QList<AccountModel>> FinanceOnlineRepository::fetchAccounts(std::optional<QString> accountType) const
{
    QUrlQuery q;
    // QUrlQuery expects values already percent-encoded: "a&b" goes in as "a%26b", so the ampersand
    // cannot start a new query item. Without a type no filter is sent.
    if (accountType)
        q.addQueryItem(u"accountType"_s, QString::fromLatin1(QUrl::toPercentEncoding(*accountType)));
    co_return accountsFrom(ApiClient::unwrap(co_await m_api->getData(u"/accounting/accounts"_s, q)));
}

QCoro::Task<AccountModel> FinanceOnlineRepository::createAccount(QString accountType, QString code, QString name,
    QString normalBalance) const
{
    // "isGroup" is fixed to false, so this call never asks for a group account.
    const QJsonObject body{{u"code"_s, code}, {u"name"_s, name}, {u"accountType"_s, accountType},
        {u"normalBalance"_s, normalBalance}, {u"isGroup"_s, false}};
    const ApiResponse r = co_await m_api->postData(u"/accounting/accounts"_s, body);
    co_return AccountModel::fromJson(recordOf(ApiClient::unwrap(r), u"the account"_s));
}

QCoro::Task<JournalEntryPage> FinanceOnlineRepository::fetchJournalEntries() const
{
    QUrlQuery q;
    // Asks for the first page with a limit of 20 and follows no further pages; totalPages in the
    // result, when the server sends it, tells whether there are more.
    q.addQueryItem(u"page"_s, u"1"_s);
    q.addQueryItem(u"limit"_s, u"20"_s);
    co_return journalPageFrom(ApiClient::unwrap(co_await m_api->getData(u"/accounting/journal-entries"_s, q)));
}

QCoro::Task<JournalEntryModel> FinanceOnlineRepository::createJournalEntry(QJsonObject body) const
{
    const ApiResponse r = co_await m_api->postData(u"/accounting/journal-entries"_s, body);
    co_return entryOf(r);
}

QCoro::Task<JournalEntryModel> FinanceOnlineRepository::postJournalEntry(QString id) const
{
    const ApiResponse r = co_await m_api->postData(u"/accounting/journal-entries/"_s + pathSegment(id) + u"/post"_s, QJsonObject());
    co_return entryOf(r);
}

QCoro::Task<JournalEntryModel> FinanceOnlineRepository::createAndPostJournalEntry(QString description, QString entryDate,
    QList<JournalLineModel> lines) const
{
    // The draft's id lives only in this call. A caller that must be able to repeat just the post
    // uses createJournalEntry and postJournalEntry itself and keeps the id, since calling this
    // again creates another draft.
    const JournalEntryModel draft = co_await createJournalEntry(journalEntryBody(description, entryDate, lines));
    co_return co_await postJournalEntry(draft.id);
}

QCoro::Task<JournalEntryModel> FinanceOnlineRepository::voidJournalEntry(JournalEntryModel entry) const
{
    // Tests that a reference type is present, not what it says. As this is a coroutine, the
    // refusal reaches the caller when the task is awaited, before any request has gone out.
    if (entry.referenceType)
        throw JournalVoidRefused();
    const ApiResponse r = co_await m_api->postData(u"/accounting/journal-entries/"_s + pathSegment(entry.id) + u"/void"_s, QJsonObject());
    co_return entryOf(r);
}

QCoro::Task<PaymentModel> FinanceOnlineRepository::createPayment(PaymentRequest request) const
{
    // Passes on sendPayment's task, so both ways of paying share one request and one reader.
    return sendPayment(paymentBody(request));
}

QCoro::Task<PaymentModel> FinanceOnlineRepository::sendPayment(QJsonObject body) const
{
    const ApiResponse r = co_await m_api->postData(u"/accounting/payments"_s, body);
    co_return PaymentModel::fromJson(recordOf(ApiClient::unwrap(r), u"the payment"_s));
}

QCoro::Task<QList<ContactLedgerEntry>> FinanceOnlineRepository::fetchContactLedger(QString contactId) const
{
    // The clock is read once, after the answer has arrived, so all undated rows of one ledger
    // share the same time.
    const ApiResponse r = co_await m_api->getData(u"/accounting/contacts/"_s + pathSegment(contactId) + u"/ledger"_s);
    co_return ledgerFrom(ApiClient::unwrap(r), QDateTime::currentDateTime());
}

} // namespace brovan
