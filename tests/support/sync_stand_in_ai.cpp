// The stand-in's AI endpoints as the company server answers them: the sentence parser
// of quick entry ("/ai/parse-entry"), the receipt reader ("/ai/receipt-ocr"), the three
// insights and the business assistant. The parser is a small keyword reader over the
// demo company's own records, so a demo sentence gets a card whose ids the server
// knows; tests script exact answers on the TestServer, which win over these. A switch
// fails the confirm step of a payment (".../payments/{id}/confirm").
#include "support/ai_stand_in.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace sync_stand_in_ai {

// Looks for each word as a plain substring, ignoring case, and stops at the first hit. There are
// no word boundaries, so "rent" is also found inside "current"; a keyword added to a list below
// has to be checked against the sentences of the other intents.
bool mentions(const QString& text, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* w : words) {
        if (text.contains(QString::fromUtf16(w), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The first number written in the sentence, Bengali digits too.
double firstAmount(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        const int d = c.digitValue();
        if (d >= 0)
            digits.append(QChar(u'0' + d));
        else if (!digits.isEmpty())
            break;
    }
    return digits.toDouble();
}

} // namespace sync_stand_in_ai

// The switch stays as set until the next call, so while it is on each confirm fails, not just the
// next one. It is written under m_mutex; handleAi reads it without taking a lock itself.
void SyncStandIn::setFailPaymentConfirm(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_failPaymentConfirm = fail;
}

// Answers from the request and the records and changes neither, so the same request gets the same
// answer as long as the records stay the same. An empty optional means the request is not one of
// these endpoints and is left to the caller.
std::optional<ScriptedResponse> SyncStandIn::handleAi(const RecordedRequest& request, const std::string& path)
{
    using namespace sync_stand_in_ai;
    // This has to stand before the "/ai/" test, as a payment path would be turned away there.
    // rfind with position 0 is a starts-with test, and "/confirm" is 8 characters long, so
    // "/accounting/payments/srv-7/confirm" matches. With the switch off the request falls through
    // to the empty optional below.
    if (request.method == "POST" && path.rfind("/accounting/payments/", 0) == 0 && path.size() > 8
        && path.compare(path.size() - 8, 8, "/confirm") == 0 && m_failPaymentConfirm)
        return ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"approval service down"_s}});
    if (path.rfind("/ai/", 0) != 0)
        return std::nullopt;
    // A body that is not a JSON object reads as an empty one, so the fields looked up below come
    // out empty and need no check of their own.
    const QJsonObject body = request.json().object();
    // Gives a copy of the first matching body in the order of m_records, or an empty object when
    // none fits. Fields read from an empty object are undefined, and QJsonObject leaves out a key
    // inserted with an undefined value, so without a match the ids are absent from the answer, not
    // null.
    const auto firstOf = [this](const std::string& collection, const std::function<bool(const QJsonObject&)>& fits) {
        for (const auto& [id, rec] : m_records) {
            if (rec.collection == collection && fits(rec.body))
                return rec.body;
        }
        return QJsonObject();
    };
    if (request.method == "POST" && path == "/ai/parse-entry") {
        const QString text = body.value(u"text"_s).toString();
        const double amount = firstAmount(text);
        // A party made here is a "vendor"; the demo company's suppliers say "supplier".
        const auto isSupplier = [](const QJsonObject& c) {
            const QString type = c.value(u"contactType"_s).toString();
            return type == u"vendor"_s || type == u"supplier"_s;
        };
        // The customer is the first contact that is not a supplier, one without a contactType
        // included. The name in the sentence is not compared with the records, so a test that
        // needs a certain contact must see to it that this contact comes first.
        const QJsonObject customer = firstOf("/accounting/contacts", [&](const QJsonObject& c) { return !isSupplier(c); });
        const QJsonObject vendor = firstOf("/accounting/contacts", isSupplier);
        const QJsonObject expenseAccount = firstOf("/accounting/accounts", [](const QJsonObject& a) {
            return a.value(u"accountType"_s).toString() == u"expense"_s;
        });
        // The account with code 1110 becomes both the default payment account and the account for
        // the cash method in the resolution below.
        const QJsonObject cash = firstOf("/accounting/accounts", [](const QJsonObject& a) {
            return a.value(u"code"_s).toString() == u"1110"_s;
        });
        // The matched id and the single candidate come from the same record, so the match can be
        // found in its own candidate list. For an empty contact the list still holds one entry, an
        // empty object.
        const auto contactOf = [](const QJsonObject& c) {
            return QJsonObject{{u"matchedId"_s, c.value(u"id"_s)},
                {u"candidates"_s, QJsonArray{QJsonObject{{u"id"_s, c.value(u"id"_s)}, {u"name"_s, c.value(u"name"_s)},
                                      {u"phone"_s, c.value(u"phone"_s)}}}}};
        };
        // Shared by the intents that send a draft: each adds its own parts before it answers. A
        // question or an unrecognised sentence is answered without it.
        QJsonObject resolution{{u"defaultPaymentAccountId"_s, cash.value(u"id"_s)},
            {u"paymentAccountIdByMethod"_s, QJsonObject{{u"cash"_s, cash.value(u"id"_s)}}}};
        QJsonObject answer;
        // The order of the branches decides sentences with several keywords. A question is tested
        // first, so "how much rent?" is answered and not booked as an expense; "sold rice,
        // received 200" becomes receive_payment because "received" is tested before "sold".
        if (text.contains(u'?') || mentions(text, {u"কত", u"how much"})) {
            answer = {{u"intent"_s, u"question"_s}, {u"confidence"_s, u"high"_s},
                {u"answer"_s, u"আজ পর্যন্ত মোট বাকি ৳১২,৫০০।"_s}};
        } else if (mentions(text, {u"ভাড়া", u"খরচ", u"rent", u"expense", u"bill"})) {
            // The category is the first account of type expense, whichever keyword led here.
            resolution.insert(u"categoryAccount"_s,
                QJsonObject{{u"matchedId"_s, expenseAccount.value(u"id"_s)},
                    {u"candidates"_s, QJsonArray{QJsonObject{{u"id"_s, expenseAccount.value(u"id"_s)},
                                          {u"code"_s, expenseAccount.value(u"code"_s)},
                                          {u"name"_s, expenseAccount.value(u"name"_s)},
                                          {u"nameBn"_s, expenseAccount.value(u"nameBn"_s)}}}}});
            // Only totalAmount follows the sentence; the category text and the method are fixed.
            // Without a number in the sentence the draft carries 0.
            answer = {{u"intent"_s, u"expense"_s}, {u"confidence"_s, u"high"_s},
                {u"draft"_s, QJsonObject{{u"totalAmount"_s, amount}, {u"paymentMethod"_s, u"cash"_s},
                                 {u"categoryText"_s, u"দোকান ভাড়া"_s}, {u"items"_s, QJsonArray{}}}},
                {u"resolution"_s, resolution}};
        } else if (mentions(text, {u"সাপ্লায়ার", u"supplier", u"দিলাম", u"paid to"})) {
            resolution.insert(u"contact"_s, contactOf(vendor));
            // The method here is bkash, which has no entry in paymentAccountIdByMethod, so the
            // default account is the only payment account the resolution offers for it.
            answer = {{u"intent"_s, u"pay_supplier"_s}, {u"confidence"_s, u"high"_s},
                {u"draft"_s, QJsonObject{{u"contactName"_s, vendor.value(u"name"_s)}, {u"totalAmount"_s, amount},
                                 {u"paymentMethod"_s, u"bkash"_s}, {u"items"_s, QJsonArray{}}}},
                {u"resolution"_s, resolution}};
        } else if (mentions(text, {u"পেলাম", u"আদায়", u"received", u"collected"})) {
            resolution.insert(u"contact"_s, contactOf(customer));
            // The open invoice is a fixed one, not read from the records, and its balance of 300
            // does not follow the amount: "received 500" gives a draft of 500 beside an invoice
            // that owes 300.
            resolution.insert(u"openInvoices"_s,
                QJsonArray{QJsonObject{{u"id"_s, u"inv-open-1"_s}, {u"invoiceNumber"_s, u"INV-0042"_s}, {u"balanceDue"_s, 300}}});
            answer = {{u"intent"_s, u"receive_payment"_s}, {u"confidence"_s, u"high"_s},
                {u"draft"_s, QJsonObject{{u"contactName"_s, customer.value(u"name"_s)}, {u"totalAmount"_s, amount},
                                 {u"paymentMethod"_s, u"cash"_s}, {u"items"_s, QJsonArray{}}}},
                {u"resolution"_s, resolution}};
        } else if (mentions(text, {u"বিক্রি", u"sold", u"sale"})) {
            QJsonArray candidates;
            // At most two products are offered, in the order of m_records, and the first of them
            // is the match.
            for (const auto& [id, rec] : m_records) {
                if (rec.collection == "/inventory/products" && candidates.size() < 2)
                    candidates.append(QJsonObject{{u"id"_s, rec.body.value(u"id"_s)}, {u"name"_s, rec.body.value(u"name"_s)},
                        {u"salePrice"_s, rec.body.value(u"salePrice"_s)}});
            }
            resolution.insert(u"contact"_s, contactOf(customer));
            // With no products the matched id is an explicit null and the candidate list is empty;
            // the emptiness test keeps at(0) from reading past the end.
            resolution.insert(u"items"_s,
                QJsonArray{QJsonObject{{u"matchedProductId"_s, candidates.isEmpty() ? QJsonValue() : candidates.at(0).toObject().value(u"id"_s)},
                    {u"candidates"_s, candidates}}});
            // One number serves as unit price and as money paid. "sold rice 500" gives 2 at 500,
            // so 1000 in all with 500 paid; without a number it is 2 at 60, so 120 with 100 paid.
            // Either way a part stays due.
            answer = {{u"intent"_s, u"sale"_s}, {u"confidence"_s, u"low"_s},
                {u"draft"_s, QJsonObject{{u"contactName"_s, customer.value(u"name"_s)},
                                 {u"items"_s, QJsonArray{QJsonObject{{u"name"_s, u"চাল"_s}, {u"quantity"_s, 2},
                                                  {u"unitPrice"_s, amount > 0 ? amount : 60}}}},
                                 {u"paidNow"_s, amount > 0 ? amount : 100}, {u"paymentMethod"_s, u"cash"_s}}},
                {u"resolution"_s, resolution}};
        } else {
            answer = {{u"intent"_s, u"other"_s}, {u"confidence"_s, u"low"_s}};
        }
        // This answer has a success flag beside data; the other endpoints here send data alone.
        return ScriptedResponse::json(200, QJsonObject{{u"success"_s, true}, {u"data"_s, answer}});
    }
    if (request.method == "POST" && path == "/ai/receipt-ocr") {
        // A missing image, one that is not a string and an empty one are all refused here; the
        // content itself is not looked at.
        if (body.value(u"image"_s).toString().isEmpty())
            return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"image is required"_s}});
        // The amounts mix strings and numbers, so a reader must take both. They also add up, and
        // should be changed together: 450 + 700 = 1150, and 1150 + 57.5 = 1207.50.
        return ScriptedResponse::json(200,
            QJsonObject{{u"data"_s, QJsonObject{{u"vendor"_s, u"মদিনা স্টোর"_s}, {u"date"_s, u"2026-12-10"_s},
                                        {u"subtotal"_s, u"1150"_s}, {u"vat"_s, 57.5}, {u"total"_s, u"1207.50"_s},
                                        {u"suggestedCategory"_s, u"অফিস খরচ"_s},
                                        {u"lineItems"_s, QJsonArray{
                                                             QJsonObject{{u"description"_s, u"কাগজ"_s}, {u"amount"_s, 450}},
                                                             QJsonObject{{u"description"_s, u"কালি"_s}, {u"amount"_s, 700}},
                                                         }}}}});
    }
    if (request.method == "GET" && path == "/ai/sales-forecast")
        return ScriptedResponse::json(200, QJsonObject{{u"data"_s,
            QJsonObject{{u"forecastNextMonth"_s, 184500}, {u"avgMonthly"_s, 171200.4}, {u"trend"_s, u"up"_s}}}});
    if (request.method == "GET" && path == "/ai/expense-anomalies")
        return ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonArray{
            QJsonObject{{u"account"_s, u"বিদ্যুৎ বিল"_s}, {u"current"_s, 9800}, {u"multiple"_s, 2.46}},
            QJsonObject{{u"account"_s, u"পরিবহন খরচ"_s}, {u"current"_s, 5400}, {u"multiple"_s, 1.8}},
        }}});
    if (request.method == "GET" && path == "/ai/smart-reorder") {
        // The figures come from the place in the list: size() is read before the append, so the
        // first product has 3 on hand and 20 suggested, the fifth 7 and 16. All stay below the
        // reorder level of 10. No products give an empty list.
        QJsonArray items;
        for (const auto& [id, rec] : m_records) {
            if (rec.collection == "/inventory/products" && items.size() < 5)
                items.append(QJsonObject{{u"name"_s, rec.body.value(u"name"_s)}, {u"onHand"_s, 3 + items.size()},
                    {u"reorderLevel"_s, 10}, {u"suggestedQty"_s, 20 - items.size()}});
        }
        return ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"items"_s, items}}}});
    }
    if (request.method == "POST" && path == "/ai/agent") {
        // Rent named with an amount: the agent asks to record the expense (the card).
        const QJsonArray messages = body.value(u"messages"_s).toArray();
        // Only the last message counts. Its content may be a plain string or a list of blocks:
        // toString() is empty for a list and toArray() is empty for a string, so just one of the
        // two readings adds text. Blocks without a text field add nothing, and a message made only
        // of those gets the plain reply.
        const QJsonValue lastContent = messages.isEmpty() ? QJsonValue() : messages.last().toObject().value(u"content"_s);
        QString said = lastContent.toString();
        for (const QJsonValue& b : lastContent.toArray())
            said += b.toObject().value(u"text"_s).toString();
        // Both the word and a number above 0 are needed: "rent 5000" asks for the tool, "what
        // about the rent" gets the text reply.
        if (mentions(said, {u"ভাড়া", u"rent"}) && firstAmount(said) > 0) {
            const QJsonObject input{{u"amount"_s, firstAmount(said)},
                {u"category"_s, standInAgentAsksInBengali(body) ? u"দোকান ভাড়া"_s : u"Shop rent"_s}};
            // The stop reason has to agree with the block sent: tool_use here, end_turn with the
            // text reply below. The block's id is the same on each call.
            return ScriptedResponse::json(200, QJsonObject{{u"data"_s,
                QJsonObject{{u"content"_s, QJsonArray{QJsonObject{{u"type"_s, u"tool_use"_s}, {u"id"_s, u"tu-rent"_s},
                                               {u"name"_s, u"post_expense"_s}, {u"input"_s, input}}}},
                    {u"stopReason"_s, u"tool_use"_s}}}});
        }
        // The server's agent: a short reply in the script of the user's words.
        const QString reply = standInAgentAsksInBengali(body) ? u"আজ এখন পর্যন্ত বিক্রি ৳১২,৪৫০।"_s
                                                               : u"Sales so far today: ৳12,450."_s;
        return ScriptedResponse::json(200, QJsonObject{{u"data"_s,
            QJsonObject{{u"content"_s, QJsonArray{QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, reply}}}},
                {u"stopReason"_s, u"end_turn"_s}}}});
    }
    if (request.method == "POST" && path == "/ai/assistant")
        return ScriptedResponse::json(200, QJsonObject{{u"data"_s,
            QJsonObject{{u"answer"_s, u"এই মাসে বিক্রি ৳১,৮২,৪০০; গত মাসের চেয়ে ৬% বেশি।"_s}}}});
    // An "/ai/" path that is unknown, or asked with another method, ends here and is left to the
    // caller like any foreign path.
    return std::nullopt;
}

} // namespace brovan::test
