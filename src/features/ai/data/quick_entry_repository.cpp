/*
 * Turns a sentence into a money entry and writes the entry once it is confirmed. parse() posts the
 * sentence with its history, reads the reply into a ParseEntryResult and fills in missing Bengali
 * account names from the local database. ensureContact() settles the party, whose id can then go
 * into confirmSale() or confirmPayment(); confirmExpense() works from a category and a payment
 * account instead. These writes go through qerPostKept(), each under the card's key with its own
 * suffix. parse() reports failures as AiException, while a failed write post reaches the caller as
 * it was thrown.
 */
#include "features/ai/data/quick_entry_repository.h"

#include "core/utils/business_day.h"
#include "core/ai/ai_consent_store.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/generated/system.g.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/network/path_segment.h"
#include "features/ai/domain/ai_text.h"
#include "platform/platform.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace quick_entry_repository {

// A text as the server may send it (the number 12 reads "12"); absent or null is none.
std::optional<QString> qerTextOf(const QJsonObject& o, const QString& key)
{
    return JsonRead::looseTextOrNone(o.value(key));
}

// A number that may be missing: absent, null or a text that is no number give none.
std::optional<double> qerOptionalNumberOf(const QJsonValue& v)
{
    // Missing is kept apart from zero: a price the server left out stays none, while a sent 0 is a
    // real 0.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isDouble())
        return JsonRead::number(v);
    bool ok = false;
    const double d = JsonRead::textForm(v).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

QList<QJsonObject> qerObjectsOf(const QJsonValue& v, const QString& what)
{
    return JsonRead::objects(JsonRead::listOrEmpty(v, what));
}

// An optional member is sent only when it is set.
void qerInsertSet(QJsonObject& body, const QString& key, const std::optional<QString>& value)
{
    // A value that is set but empty is still sent; only an unset one leaves the key out.
    if (value)
        body.insert(key, *value);
}

} // namespace quick_entry_repository

using namespace quick_entry_repository;

// m_utf8 is built from m_message, which is declared before it and so already holds the moved text.
// what() returns a pointer into m_utf8, so that pointer is good only as long as this exception
// object lives.
AiException::AiException(QString message, bool offline)
    : m_message(std::move(message)), m_offline(offline), m_utf8(m_message.toUtf8())
{
}

// Rethrows the captured error and lets the order of the catch blocks pick the wording. The
// std::exception block must stay below the specific ones, since it would also catch the types
// derived from it. An AiException passes unchanged, so converting twice loses neither its text nor
// its offline flag.
AiException AiException::from(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AiException& e) {
        return e;
    } catch (const AiConsentRequiredException& e) {
        return AiException(aiText(e.scope() == AiConsentScope::voiceAssistant ? u"ai_consent.blocked_voice"_s
                                                                           : u"ai_consent.blocked_server"_s));
    } catch (const ApiError& e) {
        // A refused consent can also arrive wrapped in an ApiError. It is looked for before the
        // status and the kind, so the message speaks of the consent and not of a failed request.
        if (auto* consent = dynamic_cast<AiConsentRequiredException*>(e.inner().get()))
            return AiException(aiText(consent->scope() == AiConsentScope::voiceAssistant ? u"ai_consent.blocked_voice"_s
                                                                                     : u"ai_consent.blocked_server"_s));
        // The status is optional, and an empty one equals none of the numbers below, so an error
        // without a status goes on to the switch over its kind.
        const std::optional<int> status = e.status();
        if (status == 503)
            return AiException(aiText(u"auto.ai_assistant_unavailable"_s));
        if (status == 429)
            return AiException(aiText(u"auto.too_many_requests"_s));
        if (status == 500)
            return AiException(aiText(u"auto.server_error_500"_s));
        switch (e.kind()) {
        case ApiError::Kind::ConnectionError:
        case ApiError::Kind::ConnectionTimeout:
        case ApiError::Kind::ReceiveTimeout:
            // Only these three kinds set the offline flag. A receive timeout is one of them,
            // though the request may have reached the server by then.
            return AiException(aiText(u"auto.connection_problem"_s), true);
        default:
            break;
        }
        // The remaining failures show their code, such as 404, or a dash when there was no status.
        return AiException(aiText(u"auto.request_failed_code"_s,
            {{u"code"_s, status ? QString::number(*status) : u"—"_s}}));
    } catch (const JsonFormatError& e) {
        return AiException(e.text());
    } catch (const std::exception& e) {
        return AiException(QString::fromUtf8(e.what()));
    } catch (...) {
        return AiException(aiText(u"auto.unexpected_response"_s));
    }
}

EntryDraft EntryDraft::fromJson(const QJsonObject& o)
{
    EntryDraft d;
    d.contactName = qerTextOf(o, u"contactName"_s);
    for (const QJsonObject& item : qerObjectsOf(o.value(u"items"_s), u"items"_s)) {
        EntryDraftItem i;
        i.name = qerTextOf(item, u"name"_s).value_or(QString());
        // No quantity means one piece: an item with only a name gets 1.0. The price below has no
        // such default and stays unset.
        const QJsonValue q = item.value(u"quantity"_s);
        i.quantity = (q.isUndefined() || q.isNull()) ? 1.0 : JsonRead::number(q);
        i.unitPrice = qerOptionalNumberOf(item.value(u"unitPrice"_s));
        d.items.append(i);
    }
    d.totalAmount = qerOptionalNumberOf(o.value(u"totalAmount"_s));
    d.paidNow = qerOptionalNumberOf(o.value(u"paidNow"_s));
    d.paymentMethod = qerTextOf(o, u"paymentMethod"_s);
    d.categoryText = qerTextOf(o, u"categoryText"_s);
    d.note = qerTextOf(o, u"note"_s);
    // A date from the server is taken over as text, as it came. Only a missing one is replaced, by
    // the business day that the platform clock falls on.
    d.date = qerTextOf(o, u"date"_s).value_or(BusinessDay::dayOf(Platform::clock().now()).toString(Qt::ISODate));
    return d;
}

// Flattens the nested answer into one struct. Matched ids stay optional, so that "no match" can be
// told apart, while a candidate's missing id or name becomes an empty text and the candidate stays
// in the list.
EntryResolution EntryResolution::fromJson(const QJsonObject& o)
{
    EntryResolution r;
    const QJsonObject contact = JsonRead::objectOrEmpty(o.value(u"contact"_s), u"contact"_s);
    r.matchedContactId = qerTextOf(contact, u"matchedId"_s);
    // Candidates are filled by position, so the values must follow the member order of the struct.
    // Swapping id and name would still compile, as both are QString.
    for (const QJsonObject& c : qerObjectsOf(contact.value(u"candidates"_s), u"candidates"_s))
        r.contactCandidates.append({qerTextOf(c, u"id"_s).value_or(QString()), qerTextOf(c, u"name"_s).value_or(QString()),
            qerTextOf(c, u"phone"_s)});
    for (const QJsonObject& item : qerObjectsOf(o.value(u"items"_s), u"items"_s)) {
        ItemResolution ir;
        ir.matchedProductId = qerTextOf(item, u"matchedProductId"_s);
        for (const QJsonObject& p : qerObjectsOf(item.value(u"candidates"_s), u"candidates"_s))
            ir.candidates.append({qerTextOf(p, u"id"_s).value_or(QString()), qerTextOf(p, u"name"_s).value_or(QString()),
                JsonRead::number(p.value(u"salePrice"_s))});
        r.items.append(ir);
    }
    for (const QJsonObject& inv : qerObjectsOf(o.value(u"openInvoices"_s), u"openInvoices"_s))
        r.openInvoices.append({qerTextOf(inv, u"id"_s).value_or(QString()),
            qerTextOf(inv, u"invoiceNumber"_s).value_or(QString()), JsonRead::number(inv.value(u"balanceDue"_s))});
    const QJsonObject category = JsonRead::objectOrEmpty(o.value(u"categoryAccount"_s), u"categoryAccount"_s);
    r.matchedCategoryAccountId = qerTextOf(category, u"matchedId"_s);
    // A missing nameBn becomes an empty text here, which is the mark nameCategoriesInBengali()
    // looks for later.
    for (const QJsonObject& a : qerObjectsOf(category.value(u"candidates"_s), u"candidates"_s))
        r.categoryCandidates.append({qerTextOf(a, u"id"_s).value_or(QString()), qerTextOf(a, u"code"_s).value_or(QString()),
            qerTextOf(a, u"name"_s).value_or(QString()), qerTextOf(a, u"nameBn"_s).value_or(QString())});
    r.defaultPaymentAccountId = qerTextOf(o, u"defaultPaymentAccountId"_s);
    const QJsonObject byMethod =
        JsonRead::objectOrEmpty(o.value(u"paymentAccountIdByMethod"_s), u"paymentAccountIdByMethod"_s);
    // A method without an account is left out, so a lookup by method finds either an id or
    // nothing: {"cash": "a1", "bank": null} gives the single entry cash to a1.
    for (auto it = byMethod.begin(); it != byMethod.end(); ++it) {
        if (!it.value().isNull() && !it.value().isUndefined())
            r.paymentAccountIdByMethod.insert(it.key(), JsonRead::textForm(it.value()));
    }
    return r;
}

bool ParseEntryResult::isConfirmable() const
{
    // An intent added to this list also needs a confirm method that can write it. A "sale" that
    // came with a draft but with a null resolution is not confirmable.
    static const QStringList writable{u"sale"_s, u"expense"_s, u"receive_payment"_s, u"pay_supplier"_s};
    return writable.contains(intent) && draft && resolution;
}

ParseEntryResult ParseEntryResult::fromJson(const QJsonObject& o)
{
    ParseEntryResult r;
    // A reply without an intent becomes "other", which isConfirmable() refuses, so an incomplete
    // answer can't lead to a write. A draft or resolution that is not a JSON object, null
    // included, is left unset.
    r.intent = qerTextOf(o, u"intent"_s).value_or(u"other"_s);
    r.confidence = qerTextOf(o, u"confidence"_s).value_or(u"low"_s);
    r.answer = qerTextOf(o, u"answer"_s);
    if (o.value(u"draft"_s).isObject())
        r.draft = EntryDraft::fromJson(o.value(u"draft"_s).toObject());
    if (o.value(u"resolution"_s).isObject())
        r.resolution = EntryResolution::fromJson(o.value(u"resolution"_s).toObject());
    return r;
}

// Only the address is kept, so the database must outlive the repository and the tasks started from
// it.
QuickEntryRepository::QuickEntryRepository(AppDatabase& db) : m_db(&db) { }

QuickEntryRepository QuickEntryRepository::forCurrentDatabase()
{
    return QuickEntryRepository(databaseProvider());
}

QJsonObject QuickEntryRepository::parseBody(const QString& sentence, const QList<QuickEntryTurn>& history)
{
    QJsonArray turns;
    // At most historyLimit turns go along, taken from the front of the list in their order.
    for (int i = 0; i < history.size() && i < historyLimit; ++i)
        turns.append(QJsonObject{{u"role"_s, history.at(i).first}, {u"text"_s, history.at(i).second}});
    return QJsonObject{{u"text"_s, sentence}, {u"history"_s, turns}};
}

// The arguments are taken by value so that they live in the coroutine's frame across the waits.
// The repository itself is used again after the network call, to look up names, so it must outlive
// the task.
QCoro::Task<ParseEntryResult> QuickEntryRepository::parse(QString sentence, QList<QuickEntryTurn> history) const
{
    QJsonValue answer;
    try {
        const ApiResponse response = co_await ApiClient::instance().postData(u"/ai/parse-entry"_s, parseBody(sentence, history));
        answer = ApiClient::unwrap(response);
    } catch (...) {
        throw AiException::from(std::current_exception());
    }
    // This covers an answer that arrived but is a list, a text or null. It is thrown outside the
    // try blocks because it is an AiException already.
    if (!answer.isObject())
        throw AiException(aiText(u"auto.unexpected_response"_s));
    ParseEntryResult result;
    // Reading the answer can throw too, on a member of the wrong shape. The second try gives such
    // errors the same type as the network failures.
    try {
        result = ParseEntryResult::fromJson(answer.toObject());
    } catch (...) {
        throw AiException::from(std::current_exception());
    }
    // The names are changed in place through a reference into `result`. That is sound because
    // `result` lives in this coroutine's frame and the call is awaited before it is returned.
    if (result.resolution)
        co_await nameCategoriesInBengali(result.resolution->categoryCandidates);
    co_return result;
}

// The server may name a candidate account in English only; the chart of accounts kept
// here often knows its Bengali name (the seeded system accounts, those made on this
// device). By the server's id first, then by code on an account not yet matched to
// another one of the server's. Only what is shown changes; a failed lookup shows the
// name as it came.
QCoro::Task<void> QuickEntryRepository::nameCategoriesInBengali(QList<AccountCandidate>& candidates) const
{
    // Collects the candidates without a Bengali name in list order. The query returns one text for
    // each of them, empty when nothing was found, and the last loop pairs the two by position.
    QList<std::pair<QString, QString>> unnamed;
    for (const AccountCandidate& a : candidates)
        if (a.nameBn.trimmed().isEmpty())
            unnamed.append({a.id, a.code});
    if (unnamed.isEmpty())
        co_return;
    QStringList names;
    try {
        // The closure holds its own copy of the ids and codes, so the database work doesn't depend
        // on the candidate list.
        names = co_await m_db->run([unnamed](DbConnection& c) {
            QStringList out;
            // A row found by the server's id sorts before one found by code, then active accounts
            // come before inactive ones, and the lowest id settles a tie. A code match counts only
            // on a row without a remote id: if code 5010 already belongs to another server
            // account, its name is not borrowed.
            for (const auto& [id, code] : unnamed)
                out << c.scalar(u"SELECT name_bn FROM accounts WHERE trim(coalesce(name_bn, '')) <> '' "
                                 "AND (remote_id = ?1 OR (code = ?2 AND ?2 <> '' AND (remote_id IS NULL OR remote_id = ''))) "
                                 "ORDER BY remote_id = ?1 DESC, is_active DESC, id LIMIT 1"_s,
                           {id, code})
                           .toString();
            return out;
        });
    } catch (...) {
        co_return;
    }
    // `next` moves on for each unnamed candidate, even when the text found is empty. The test must
    // stay the same as the one that filled `unnamed`, or names would land on the wrong accounts:
    // with A and C unnamed and B named, A takes names[0] and C takes names[1].
    qsizetype next = 0;
    for (AccountCandidate& a : candidates)
        if (a.nameBn.trimmed().isEmpty() && next < names.size())
            a.nameBn = names.at(next++);
}

QJsonObject QuickEntryRepository::saleBody(const std::optional<QString>& contactId, const QString& date,
    const QList<QuickSaleLine>& lines, const std::optional<QString>& notes, const QString& method, double paid)
{
    QJsonObject body{{u"invoiceDate"_s, date}};
    qerInsertSet(body, u"contactId"_s, contactId);
    QJsonArray items;
    for (const QuickSaleLine& l : lines) {
        QJsonObject item{{u"description"_s, l.description}, {u"quantity"_s, l.quantity}, {u"unitPrice"_s, l.unitPrice}};
        // An empty product id counts as none, so the line is sent with its description, quantity
        // and price alone.
        if (l.productId && !l.productId->isEmpty())
            item.insert(u"productId"_s, *l.productId);
        items.append(item);
    }
    body.insert(u"items"_s, items);
    // The paid amount is always sent, 0 included, unlike the optional contact and notes, whose
    // keys are left out when unset.
    body.insert(u"paidAmount"_s, paid);
    body.insert(u"paymentMethod"_s, method);
    qerInsertSet(body, u"notes"_s, notes);
    return body;
}

namespace quick_entry_repository {

// One money write under its key: its client request id is kept until the server answers.
QCoro::Task<QJsonValue> qerPostKept(QString key, QString path, QJsonObject body)
{
    // The body is moved away here, so the lambda must post `sent`, the body MoneyWrites hands it,
    // and not `body`. The path is captured by value so that it stays valid while the post waits.
    const auto outcome = co_await MoneyWrites::send<QJsonValue>(key, std::move(body),
        [path](QJsonObject sent) -> QCoro::Task<QJsonValue> {
            const ApiResponse response = co_await ApiClient::instance().postData(path, sent);
            co_return ApiClient::unwrap(response);
        });
    co_return outcome.answer;
}

} // namespace quick_entry_repository

QCoro::Task<QString> QuickEntryRepository::confirmSale(QString writeKey, std::optional<QString> contactId, QString date,
    QList<QuickSaleLine> lines, std::optional<QString> notes, QString paymentMethod, double paidAmount) const
{
    // The suffix keeps this write apart from others of the same card: creating a contact and then
    // the sale under key "k" uses "k.contact" and "k.sale", so neither is taken for a repeat of
    // the other.
    const QJsonValue answer = co_await qerPostKept(writeKey + u".sale"_s, u"/accounting/invoices/quick-sale"_s,
        saleBody(contactId, date, lines, notes, paymentMethod, paidAmount));
    // A missing number is no failure. The post has succeeded by now, and throwing here would make
    // a recorded sale look like a failed one.
    if (answer.isObject() && answer.toObject().contains(u"invoiceNumber"_s))
        co_return JsonRead::looseText(answer.toObject().value(u"invoiceNumber"_s));
    co_return QString();
}

QCoro::Task<void> QuickEntryRepository::confirmExpense(QString writeKey, QString categoryAccountId, QString date,
    std::optional<QString> note, std::optional<QString> payee, QString paymentAccountId, double amount) const
{
    QJsonObject body{{u"categoryAccountId"_s, categoryAccountId}, {u"paymentAccountId"_s, paymentAccountId},
        {u"amount"_s, amount}, {u"expenseDate"_s, date}};
    qerInsertSet(body, u"note"_s, note);
    qerInsertSet(body, u"payee"_s, payee);
    co_await qerPostKept(writeKey + u".expense"_s, u"/accounting/expenses"_s, body);
}

// Works in two steps: the payment is recorded under its kept key, then confirmed by the id in the
// answer. A failure of the first step is thrown to the caller, while trouble after it gives false,
// because the payment exists by then.
QCoro::Task<bool> QuickEntryRepository::confirmPayment(QString writeKey, std::optional<double> allocatedAmount,
    std::optional<QString> invoiceId, std::optional<QString> contactId, QString date, bool receipt, double amount,
    std::optional<QString> notes, QString paymentMethod) const
{
    QJsonObject body{{u"paymentType"_s, receipt ? u"receipt"_s : u"payment"_s}};
    qerInsertSet(body, u"contactId"_s, contactId);
    body.insert(u"paymentDate"_s, date);
    body.insert(u"amount"_s, amount);
    body.insert(u"paymentMethod"_s, paymentMethod);
    qerInsertSet(body, u"notes"_s, notes);
    QJsonArray allocations;
    // Without an invoice the list is sent empty. With one, the whole amount goes to it unless a
    // part is named: 500 paid with 300 allocated sends amount 500 and allocatedAmount 300.
    if (invoiceId)
        allocations.append(QJsonObject{{u"invoiceId"_s, *invoiceId}, {u"allocatedAmount"_s, allocatedAmount.value_or(amount)}});
    body.insert(u"allocations"_s, allocations);
    const QJsonValue answer = co_await qerPostKept(writeKey + u".payment"_s, u"/accounting/payments"_s, body);
    // Without an id there is no address to confirm at, so the second call is not made.
    if (!answer.isObject() || !answer.toObject().contains(u"id"_s) || answer.toObject().value(u"id"_s).isNull())
        co_return false;
    const QString id = JsonRead::looseText(answer.toObject().value(u"id"_s));
    try {
        co_await ApiClient::instance().postData(u"/accounting/payments/"_s + pathSegment(id) + u"/confirm"_s, QJsonObject{});
    } catch (...) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> QuickEntryRepository::ensureContact(QString writeKey, QString contactId,
    bool vendor, std::optional<QString> partyName) const
{
    if (contactId != QLatin1String(newContactMarker))
        co_return contactId.isEmpty() ? std::nullopt : std::optional<QString>(contactId);
    // The marker without a usable name would travel as an id: it is no party.
    if (!partyName || partyName->trimmed().isEmpty())
        co_return std::nullopt;
    // The name is sent as given; trimming above serves only the test for a blank one. An answer
    // without an id gives no party, just as a missing name does.
    const QJsonValue answer = co_await qerPostKept(writeKey + u".contact"_s, u"/accounting/contacts"_s,
        QJsonObject{{u"name"_s, *partyName}, {u"contactType"_s, vendor ? u"vendor"_s : u"customer"_s}});
    if (answer.isObject() && answer.toObject().contains(u"id"_s) && !answer.toObject().value(u"id"_s).isNull())
        co_return JsonRead::looseText(answer.toObject().value(u"id"_s));
    co_return std::nullopt;
}

QCoro::Task<qint64> QuickEntryRepository::saveDraft(QString sentence) const
{
    // Gives back what the insert returns, the number deleteDraft() takes to remove the sentence
    // again.
    co_return co_await m_db->insert(QuickEntryDraftsCompanion{.entryText = sentence});
}

QCoro::Task<void> QuickEntryRepository::deleteDraft(qint64 id) const
{
    co_await m_db->deleteWhere(m_db->quickEntryDrafts(), u"id = ?"_s, {id});
}

} // namespace brovan
