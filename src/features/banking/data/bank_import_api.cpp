/*
 * Talks to the server about bank statements: each call builds a path from a server id, sends the
 * request and reads the answer leniently into a plain struct. Imports and invoice matches go
 * through sendMoneyWrite, which holds them under a key made from the account or the transaction,
 * so that one whose answer was lost can be repeated unchanged. The held* methods look under the
 * same keys, letting a screen find out beforehand that an older write would go instead of the new
 * one. HTTP failures pass through guarded and become BankImportException, worded by describeError.
 */
#include "features/banking/data/bank_import_api.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/form_file_part.h"
#include "core/network/json_members.h"
#include "core/network/json_read.h"
#include "core/sync/apply/json_coerce.h"
#include "core/network/money_write.h"
#include "core/network/path_segment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMimeDatabase>
#include <QNetworkRequest>
#include <QStringList>

#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// Being [[noreturn]], it can end a branch of a function that must return a value, as in segment().
[[noreturn]] void fail(const QString& key, const QVariantMap& args = {})
{
    throw BankImportException::ofKey(key, args);
}

// The plain text of a JSON value (the number 12 gives "12"); none for absent or null.
std::optional<QString> textForm(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return std::nullopt;
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        // The shortest text that reads back as the same number: 0.1 gives "0.1", without a tail of
        // digits.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return v.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

// The server's figures are read leniently: a number, or a text that reads as a plain
// real ("1,200" does not, so it counts as missing).
std::optional<double> toDoubleOrNull(const QJsonValue& v)
{
    if (v.isDouble())
        return std::isfinite(v.toDouble()) ? std::optional<double>(v.toDouble()) : std::nullopt;
    const auto text = textForm(v);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double d = text->trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

double toDouble(const QJsonValue& v)
{
    return toDoubleOrNull(v).value_or(0);
}

std::optional<int> toInt(const QJsonValue& v)
{
    // Past an int is no count: a cast of 1e30 would be undefined.
    if (v.isDouble())
        return coerceInt32(v);
    // A text must be a whole number: "12" gives 12, "12.0" gives none.
    const auto text = textForm(v);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int i = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

// Only a truly empty text counts as none; one made of spaces is kept.
std::optional<QString> str(const QJsonValue& v)
{
    auto text = textForm(v);
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

QString strOr(const QJsonValue& v)
{
    return str(v).value_or(QString());
}

// The import answers' members read by their type, for readJsonMembers: leniently, an
// empty text counting as none.
struct BankImportReads {
    template <typename T>
    using Member = JsonMemberOf<T, QString, std::optional<QString>, double, std::optional<double>>;
    // The last parameter is unused: its type alone picks the reader for a member. A member of a
    // new type needs an overload here and its type in the list above.
    static QString read(const QJsonObject& o, const QString& key, const QString&) { return strOr(o.value(key)); }
    static std::optional<QString> read(const QJsonObject& o, const QString& key, const std::optional<QString>&)
    {
        return str(o.value(key));
    }
    static double read(const QJsonObject& o, const QString& key, double) { return toDouble(o.value(key)); }
    static std::optional<double> read(const QJsonObject& o, const QString& key, const std::optional<double>&)
    {
        return toDoubleOrNull(o.value(key));
    }
};

// The objects of a list, read as T; those `keep` refuses are left out.
template <class T, class Keep>
QList<T> objectsOf(const QJsonValue& v, Keep keep)
{
    // A value that is not a list gives an empty one, and items that are not objects are skipped,
    // so one odd item does not lose the rest. The order is kept.
    QList<T> out;
    if (!v.isArray())
        return out;
    for (const QJsonValue& item : v.toArray())
        if (item.isObject())
            if (T read = T::fromJson(item.toObject()); keep(read))
                out.append(std::move(read));
    return out;
}

template <class T>
QList<T> objectsOf(const QJsonValue& v)
{
    return objectsOf<T>(v, [](const T&) { return true; });
}

// The answer inside one or two "data" envelopes, as an object (anything else reads as
// an empty one, so an odd body gives defaults rather than a failure).
QJsonObject answerObject(const ApiResponse& response)
{
    QJsonValue v = ApiClient::unwrap(response);
    // When the unwrapped object still has a "data" member, that value takes its place and the
    // members beside it are dropped.
    if (v.isObject() && v.toObject().contains(u"data"_s))
        v = v.toObject().value(u"data"_s);
    return v.isObject() ? v.toObject() : QJsonObject();
}

// One id as one path segment; an empty id means the record never reached the server.
QString segment(const QString& id)
{
    // This runs while the path is being built, so a record without a server id fails before any
    // request exists.
    try {
        return pathSegment(id);
    } catch (const std::invalid_argument&) {
        fail(u"bank_import.errors.not_synced"_s);
    }
}

// `tail` is appended as it is and must bring its own slash: "a1" with "/import/preview" gives
// "/banking/accounts/a1/import/preview".
QString accountPath(const QString& accountId, const QString& tail)
{
    return u"/banking/accounts/"_s + segment(accountId) + tail;
}

QString transactionPath(const QString& transactionId, const QString& tail)
{
    return u"/banking/transactions/"_s + segment(transactionId) + tail;
}

// A failure of the HTTP client becomes the user's text; any other error passes.
template <class T>
QCoro::Task<T> guarded(QCoro::Task<T> task)
{
    // The failure is kept as an exception_ptr because BankImportException stores it as its cause
    // and words it again on each text().
    std::exception_ptr failure;
    try {
        co_return co_await std::move(task);
    } catch (const ApiError&) {
        failure = std::current_exception();
    }
    throw BankImportException::from(failure);
}

// One JSON value as text (a bare number or text included).
QByteArray jsonText(const QJsonValue& v)
{
    // QJsonDocument writes only a list or an object, so the value goes into a list of one and the
    // brackets are cut off: 12 becomes [12], then 12.
    const QByteArray list = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return list.mid(1, list.size() - 2);
}

// The confirm body (its "rows" and its "clientRequestId") with each row's keys in the
// order the server documents, which a QJsonObject (sorted by key) would not keep.
QByteArray confirmBody(const QJsonObject& body)
{
    // Only these keys are written. One added to toConfirmJson must be added here too, or it never
    // leaves the program.
    static const QStringList order{u"date"_s, u"description"_s, u"debitAmount"_s, u"creditAmount"_s, u"runningBalance"_s,
        u"reference"_s, u"isDuplicate"_s};
    QByteArrayList items;
    for (const QJsonValue& row : body.value(u"rows"_s).toArray()) {
        const QJsonObject o = row.toObject();
        QByteArrayList fields;
        for (const QString& key : order)
            fields << jsonText(key) + ':' + jsonText(o.value(key));
        items << '{' + fields.join(',') + '}';
    }
    QByteArray out = "{\"rows\":[" + items.join(',') + "]";
    // confirm() puts only the rows into the body; an id is written when the body that MoneyWrites
    // hands back for sending carries one.
    if (const QJsonValue id = body.value(u"clientRequestId"_s); id.isString())
        out += ",\"clientRequestId\":" + jsonText(id);
    return out + '}';
}

// The rows of a confirm body, in the order given.
QJsonArray confirmRows(const QList<StatementRow>& rows)
{
    // The order matters beyond the request: heldImportIsOther compares this list with the held
    // one, and the same rows in another order count as different.
    QJsonArray list;
    for (const StatementRow& row : rows)
        list.append(row.toConfirmJson());
    return list;
}

// The path and body are taken by value, so they live in the coroutine while it waits; `api` is a
// reference and must outlive the call.
QCoro::Task<ApiResponse> postConfirm(ApiClient& api, QString path, QJsonObject body)
{
    ApiRequest request;
    request.method = "POST";
    request.path = std::move(path);
    // Sent as ready bytes, since going through a QJsonObject would sort the keys again.
    request.rawBody = confirmBody(body);
    request.contentType = "application/json";
    co_return co_await api.send(std::move(request));
}

// A read whose answer is one object, as T.
template <class T>
QCoro::Task<T> getAnswer(ApiClient& api, QString path)
{
    const ApiResponse r = co_await guarded(api.getData(std::move(path)));
    co_return T::fromJson(answerObject(r));
}

// Has the same signature as postConfirm, so that sendMoneyWrite can take either. With no key order
// to keep, the body goes as a plain JSON object.
QCoro::Task<ApiResponse> postApplyMatch(ApiClient& api, QString path, QJsonObject body)
{
    co_return co_await api.postData(std::move(path), std::move(body));
}

// A money write to `path`, sent by `post` and settled by its answer: one whose answer
// was lost is sent again as it went, under `key`, so the server books it once. Gives
// the answer's object.
QCoro::Task<QJsonObject> sendMoneyWrite(ApiClient& api, QString key, QString path, QJsonObject body,
    QCoro::Task<ApiResponse> (*post)(ApiClient&, QString, QJsonObject))
{
    // What is posted is `sent`, the body MoneyWrites hands over, and not the `body` given here:
    // after a lost answer the two can differ.
    const MoneyOutcome<ApiResponse> r = co_await guarded(MoneyWrites::send<ApiResponse>(std::move(key), std::move(body),
        [&api, path, post](QJsonObject sent) { return post(api, path, std::move(sent)); }));
    co_return answerObject(r.answer);
}

QByteArray mediaTypeFor(const QString& name)
{
    // Judged by the name's extension alone, without opening the file, because the content may
    // exist only as bytes in memory. An unknown extension goes as plain binary.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return QByteArrayLiteral("application/octet-stream");
    return type.name().toUtf8();
}

} // namespace

StatementRow StatementRow::fromJson(const QJsonObject& o)
{
    StatementRow r;
    readJsonMembers<BankImportReads>(o, r,
        {{u"date", &StatementRow::date}, {u"description", &StatementRow::description},
            {u"debitAmount", &StatementRow::debitAmount}, {u"creditAmount", &StatementRow::creditAmount},
            {u"runningBalance", &StatementRow::runningBalance}, {u"reference", &StatementRow::reference},
            {u"reason", &StatementRow::reason}});
    // Read apart from the table because BankImportReads has no reader for a bool. The text "true"
    // or the number 1 leaves the row unmarked.
    r.isDuplicate = o.value(u"isDuplicate"_s).isBool() && o.value(u"isDuplicate"_s).toBool();
    return r;
}

QJsonObject StatementRow::toConfirmJson() const
{
    QJsonObject o;
    o.insert(u"date"_s, date);
    o.insert(u"description"_s, description);
    o.insert(u"debitAmount"_s, debitAmount);
    o.insert(u"creditAmount"_s, creditAmount);
    // An unknown balance goes as null, so it stays distinct from a balance of 0; the reference is
    // treated the same way.
    o.insert(u"runningBalance"_s, runningBalance ? QJsonValue(*runningBalance) : QJsonValue(QJsonValue::Null));
    o.insert(u"reference"_s, reference ? QJsonValue(*reference) : QJsonValue(QJsonValue::Null));
    o.insert(u"isDuplicate"_s, false);
    return o;
}

int ImportPreview::duplicates() const
{
    return int(std::count_if(rows.begin(), rows.end(), [](const StatementRow& r) { return r.isDuplicate; }));
}

ImportPreview ImportPreview::fromJson(const QJsonObject& o)
{
    ImportPreview p;
    // No row is filtered out here: one with missing members stays, with empty texts and zero
    // amounts.
    p.rows = objectsOf<StatementRow>(o.value(u"rows"_s));
    p.error = str(o.value(u"error"_s));
    return p;
}

InvoiceCandidate InvoiceCandidate::fromJson(const QJsonObject& o)
{
    InvoiceCandidate c;
    readJsonMembers<BankImportReads>(o, c,
        {{u"invoiceId", &InvoiceCandidate::invoiceId}, {u"invoiceNumber", &InvoiceCandidate::invoiceNumber},
            {u"balanceDue", &InvoiceCandidate::balanceDue}, {u"score", &InvoiceCandidate::score},
            {u"reason", &InvoiceCandidate::reason}});
    return c;
}

SuggestionTxn SuggestionTxn::fromJson(const QJsonObject& o)
{
    SuggestionTxn t;
    readJsonMembers<BankImportReads>(o, t,
        {{u"id", &SuggestionTxn::id}, {u"transactionDate", &SuggestionTxn::transactionDate},
            {u"description", &SuggestionTxn::description}, {u"debitAmount", &SuggestionTxn::debitAmount},
            {u"creditAmount", &SuggestionTxn::creditAmount}});
    // A candidate without an id is dropped, as applyMatch would have no invoice to name. This can
    // leave the transaction without suggestions, and it then counts as unmatched.
    t.suggestions = objectsOf<InvoiceCandidate>(
        o.value(u"suggestions"_s), [](const InvoiceCandidate& c) { return !c.invoiceId.isEmpty(); });
    return t;
}

MatchSuggestions MatchSuggestions::fromJson(const QJsonObject& o)
{
    MatchSuggestions m;
    // A transaction without an id could not be put into a request path, so it is left out before
    // anything is counted.
    m.transactions
        = objectsOf<SuggestionTxn>(o.value(u"transactions"_s), [](const SuggestionTxn& t) { return !t.id.isEmpty(); });
    const int withCandidates
        = int(std::count_if(m.transactions.begin(), m.transactions.end(), [](const SuggestionTxn& t) { return !t.unmatched(); }));
    // The server's own counts win, each by itself; a missing one is worked out from the kept list.
    // With 5 transactions of which 2 have candidates, the fallbacks are 2 and 3. If the server
    // gives only one of the counts, the two need not add up to the list's size.
    m.matched = toInt(o.value(u"matched"_s)).value_or(withCandidates);
    m.unmatched = toInt(o.value(u"unmatched"_s)).value_or(int(m.transactions.size()) - withCandidates);
    return m;
}

ReconciliationSummary ReconciliationSummary::fromJson(const QJsonObject& o)
{
    ReconciliationSummary s;
    const QJsonValue account = o.value(u"account"_s);
    // This figure sits inside the "account" object while the others are at the top level. Without
    // that object it reads as 0.
    s.currentBalance = toDouble(account.isObject() ? account.toObject().value(u"currentBalance"_s) : QJsonValue());
    readJsonMembers<BankImportReads>(o, s,
        {{u"unreconciledDebits", &ReconciliationSummary::unreconciledDebits},
            {u"unreconciledCredits", &ReconciliationSummary::unreconciledCredits},
            {u"adjustedBalance", &ReconciliationSummary::adjustedBalance}});
    return s;
}

ApplyMatchResult ApplyMatchResult::fromJson(const QJsonObject& o)
{
    ApplyMatchResult r;
    readJsonMembers<BankImportReads>(
        o, r, {{u"paymentNumber", &ApplyMatchResult::paymentNumber}, {u"allocated", &ApplyMatchResult::allocated}});
    return r;
}

BankImportException BankImportException::ofKey(const QString& key, const QVariantMap& args)
{
    // The message is worded in today's language for readers of message(); the key and arguments
    // are kept so that text() can word it afresh.
    BankImportException made(tr(key, args));
    made.m_key = key;
    made.m_args = args;
    return made;
}

BankImportException BankImportException::from(std::exception_ptr cause)
{
    // Words the failure before `cause` is moved away; the other order would describe an empty
    // pointer.
    BankImportException made(BankImportApi::describeError(cause));
    made.m_cause = std::move(cause);
    return made;
}

QString BankImportException::text() const
{
    // The cause comes first, then the key. An exception built from a bare text has neither and
    // gives that text unchanged in every language.
    if (m_cause)
        return BankImportApi::describeError(m_cause);
    if (!m_key.isEmpty())
        return tr(m_key, m_args);
    return message();
}

BankImportApi::BankImportApi(ApiClient& api) : m_api(api)
{
}

// One key per account, so imports into two accounts are held apart; the prefix keeps them apart
// from matches.
QString BankImportApi::importKey(const QString& accountId)
{
    return u"bank-import|"_s + accountId;
}

QString BankImportApi::applyMatchKey(const QString& transactionId)
{
    return u"bank-apply-match|"_s + transactionId;
}

void BankImportApi::validateFile(const QString& name, qint64 size)
{
    // Only the part after the last dot counts: "may.2.CSV" gives "csv". A name with no dot, or
    // ending in one, gives an empty extension and is refused.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension != u"csv"_s && extension != u"xlsx"_s && extension != u"xls"_s)
        fail(u"bank_import.errors.file_type"_s);
    if (size < 1)
        fail(u"bank_import.errors.file_empty"_s);
    // The limit itself is allowed: 5242880 bytes pass, 5242881 do not.
    if (size > maxFileBytes)
        fail(u"bank_import.errors.file_size"_s);
}

QCoro::Task<ImportPreview> BankImportApi::preview(
    QString accountId, std::optional<QByteArray> bytes, QString name, std::optional<QString> path, qint64 size)
{
    // The size is the caller's figure and is not compared with the bytes or the file. In a
    // coroutine a refusal reaches the caller when the task is awaited.
    validateFile(name, size);
    // Bytes win over a path when both are given, even if they are empty.
    if (!bytes && (!path || path->isEmpty()))
        fail(u"bank_import.errors.file_unreadable"_s);
    ApiRequest request;
    request.method = "POST";
    request.path = accountPath(accountId, u"/import/preview"_s);
    // Bytes are represented by their SHA-256 digest followed by the name, so the same content
    // under another name gives a different value.
    request.sameChange = bytes ? QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256) + name.toUtf8()
                               : ApiRequest::fileChange(*path, name.toUtf8());
    const QByteArray type = mediaTypeFor(name);
    // A function rather than a finished body: each call builds a new one and opens the file again
    // from its start. Everything is captured by value because the call may come after the locals
    // here have changed or gone.
    request.multipart = [bytes, name, path, type]() {
        auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart file = formFilePart(name, type);
        if (bytes) {
            file.setBody(*bytes);
        } else {
            // The body reads from the file while it is being sent and does not own it. Making
            // `parts` the parent keeps the file alive exactly as long as the body.
            auto* device = new QFile(*path, parts);
            if (!device->open(QIODevice::ReadOnly)) {
                // Nobody else owns `parts` yet, so it is freed before the throw, and the file goes
                // with it.
                delete parts;
                fail(u"bank_import.errors.file_unreadable"_s);
            }
            file.setBodyDevice(device);
        }
        parts->append(file);
        return parts;
    };
    const ApiResponse r = co_await guarded(m_api.send(std::move(request)));
    ImportPreview preview = ImportPreview::fromJson(answerObject(r));
    // An error is a failure only when no row came with it; otherwise the rows and the error both
    // go back to the caller. The server's text is kept as it is.
    if (preview.error && preview.rows.isEmpty())
        throw BankImportException(*preview.error);
    co_return preview;
}

QCoro::Task<int> BankImportApi::confirm(QString accountId, QList<StatementRow> rows)
{
    // Built first, so that an account without a server id is refused before an import can be held
    // under its key.
    const QString path = accountPath(accountId, u"/import/confirm"_s);
    // An import whose answer was lost goes again as it went, so its rows are booked once.
    const QJsonObject answer
        = co_await sendMoneyWrite(m_api, importKey(accountId), path, QJsonObject{{u"rows"_s, confirmRows(rows)}}, postConfirm);
    // A missing or unreadable count also gives 0, so 0 does not prove that nothing was imported.
    co_return toInt(answer.value(u"imported"_s)).value_or(0);
}

bool BankImportApi::heldImportIsOther(const QString& accountId, const QList<StatementRow>& rows)
{
    const std::optional<MoneyAttempt> held = MoneyWrites::held(importKey(accountId));
    // Both sides are compared in the form they are sent in, so a different `reason` or duplicate
    // mark alone does not make the rows other. With nothing held the answer is false.
    return held && held->body.value(u"rows"_s) != QJsonValue(confirmRows(rows));
}

QCoro::Task<MatchSuggestions> BankImportApi::matchSuggestions(QString accountId)
{
    co_return co_await getAnswer<MatchSuggestions>(m_api, accountPath(accountId, u"/match-suggestions"_s));
}

QCoro::Task<ReconciliationSummary> BankImportApi::reconciliationSummary(QString accountId)
{
    co_return co_await getAnswer<ReconciliationSummary>(m_api, accountPath(accountId, u"/reconciliation-summary"_s));
}

QCoro::Task<ApplyMatchResult> BankImportApi::applyMatch(QString transactionId, QString invoiceId)
{
    const QString path = transactionPath(transactionId, u"/apply-match"_s);
    // A match records a payment: one whose answer was lost goes again as it went,
    // whatever invoice the screen proposes now.
    co_return ApplyMatchResult::fromJson(co_await sendMoneyWrite(
        m_api, applyMatchKey(transactionId), path, QJsonObject{{u"invoiceId"_s, invoiceId}}, postApplyMatch));
}

std::optional<QString> BankImportApi::heldMatchInvoice(const QString& transactionId)
{
    const std::optional<MoneyAttempt> held = MoneyWrites::held(applyMatchKey(transactionId));
    if (!held)
        return std::nullopt;
    return held->body.value(u"invoiceId"_s).toString();
}

QCoro::Task<bool> BankImportApi::reconcile(QString transactionId)
{
    const QString path = transactionPath(transactionId, u"/reconcile"_s);
    // Posted directly and not held like the money writes: this request flips the flag, so sending
    // it again would turn it back.
    const ApiResponse r = co_await guarded(m_api.postData(path, QJsonObject{}));
    const QJsonValue state = answerObject(r).value(u"isReconciled"_s);
    // Only a JSON true counts as reconciled; an answer without the flag reads as false.
    co_return state.isBool() && state.toBool();
}

QString BankImportApi::describeError(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined, so it is answered before the try.
    if (!error)
        return tr(u"bank_import.errors.server"_s, {{u"code"_s, u"—"_s}});
    // Rethrowing lets the catch clauses sort the failure by type. The specific ones stand first,
    // so std::exception gets only what they leave.
    try {
        std::rethrow_exception(error);
    } catch (const BankImportException& e) {
        return e.text();
    } catch (const ApiError& e) {
        const std::optional<int> status = e.status();
        // These two statuses are settled before the body is looked at, so a message the server
        // sends with them is not shown.
        if (status == 413)
            return tr(u"bank_import.errors.file_size"_s);
        if (status == 403)
            return tr(u"bank_import.errors.forbidden"_s);
        // A part of the message that is not text is still worded: 12 gives "12", and null gives an
        // empty text.
        const auto memberText = [](const QJsonValue& v) { return textForm(v).value_or(QString()); };
        if (const std::optional<QString> message = JsonRead::bodyMessage(e.body(), memberText, u"\n"_s))
            return *message;
        // A cut answer has a head (its status may read 200) and no body: a lost
        // connection, never a server error.
        if (e.isConnectivity() || (!e.hasResponse() && e.kind() != ApiError::Kind::Cancelled))
            return tr(u"bank_import.errors.offline"_s);
        // Reached with an answer that carries no message, or with a cancelled request; the dash
        // stands in when there is no status.
        return tr(u"bank_import.errors.server"_s, {{u"code"_s, status ? QString::number(*status) : u"—"_s}});
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return tr(u"bank_import.errors.server"_s, {{u"code"_s, u"—"_s}});
    }
}

BankImportApi& bankImportApiProvider()
{
    // Built on the first call and kept until the program ends; it holds only a reference to the
    // shared ApiClient.
    static BankImportApi api(ApiClient::instance());
    return api;
}

} // namespace brovan
