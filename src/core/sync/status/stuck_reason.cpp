#include "core/sync/status/stuck_reason.h"

#include "core/l10n/localization.h"
#include "core/sync/push/push_rules.h"
#include "core/utils/fmt.h"

#include <QRegularExpression>
#include <QVariantMap>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace {

// One wording of the engine: the pattern it is stored as, the key it is shown by, and
// the names the pattern's groups give to the key's placeholders ("" drops a group).
struct StuckReasonPattern {
    QRegularExpression pattern;
    QString key;
    std::vector<QString> args;
};

const std::vector<StuckReasonPattern>& stuckReasonPatterns()
{
    static const std::vector<StuckReasonPattern> patterns = [] {
        const auto p = [](const QString& re, const QString& key, std::vector<QString> args = {}) {
            return StuckReasonPattern{QRegularExpression(u'^' + re + u'$'), u"sync_reason."_s + key, std::move(args)};
        };
        return std::vector<StuckReasonPattern>{
            p(uR"re(\w+ (?:CREATE|UPDATE|DELETE): the record has no server id)re"_s, u"no_server_id"_s),
            p(uR"re(\w+(?: \w+)?: parent not synced yet — deferring)re"_s, u"waits_parent"_s),
            p(uR"re(\w+: (?:CREATE|target row) not synced yet — deferring(?: its \w+)?)re"_s, u"waits_create"_s),
            p(uR"re(product "(.*)" not yet synced — deferring .*)re"_s, u"waits_product"_s, {u"name"_s}),
            p(uR"re(contact "(.*)" not yet synced — deferring .*)re"_s, u"waits_contact"_s, {u"name"_s}),
            p(uR"re(area "(.*)" not yet synced — deferring .*)re"_s, u"waits_area"_s, {u"name"_s}),
            p(uR"re(BatchConsume: batch \d+ not synced yet — deferring)re"_s, u"waits_batch"_s),
            p(uR"re(\w+ #\S+: product not on the server yet — deferring)re"_s, u"waits_product_unnamed"_s),
            p(uR"re(RestaurantOrderItem #\d+: order not on the server yet — deferring)re"_s, u"waits_order"_s),
            p(uR"re(\w+ #\d+: the item and its order are not on this device)re"_s, u"item_order_gone"_s),
            p(uR"re(\w+ waits for an older stock movement \(\w+\) of the same product)re"_s, u"waits_stock"_s),
            p(uR"re(the outbox payload is not a JSON object)re"_s, u"bad_payload"_s),
            p(uR"re((\w+ #\d+): not queued for the server)re"_s, u"record_not_queued"_s, {u"row"_s}),
            p(uR"re((\w+ #\d+): waits for a record that cannot be sent)re"_s, u"record_waits_refused"_s, {u"row"_s}),
            p(uR"re(HTTP (\d{3}))re"_s, u"http_status"_s, {u"status"_s}),
            // Stored in Bengali whatever the language was (the server's own words for it).
            p(QRegularExpression::escape(PushRules::orderNotOpenMessage), u"order_not_open"_s),
            p(u"সংযোগ টাইমআউট"_s, u"timeout"_s),
            p(u"সার্ভারে সংযোগ করা যায়নি"_s, u"no_connection"_s),
            p(u"নেটওয়ার্ক ত্রুটি"_s, u"network"_s),
        };
    }();
    return patterns;
}

// "Customer #3" in the user's words and digits.
QString stuckReasonArg(const QString& name, const QString& value)
{
    if (name == u"status"_s)
        return Fmt::localiseDigits(value);
    if (name == u"row"_s) {
        const qsizetype at = value.indexOf(u" #"_s);
        if (at > 0)
            return stuckTypeName(value.left(at)) + u" #"_s + Fmt::localiseDigits(value.mid(at + 2));
    }
    return value;
}

} // namespace

QString stuckTypeName(const QString& entityType)
{
    auto& l10n = Localization::instance();
    const QString key = u"sync_type."_s + entityType;
    return l10n.has(key, l10n.language()) ? l10n.t(key) : entityType;
}

QString stuckReasonText(const QString& stored)
{
    auto& l10n = Localization::instance();
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return l10n.t(u"sync_reason.unknown"_s);
    for (const StuckReasonPattern& p : stuckReasonPatterns()) {
        const QRegularExpressionMatch m = p.pattern.match(text);
        if (!m.hasMatch())
            continue;
        QVariantMap args;
        for (size_t i = 0; i < p.args.size(); ++i)
            if (!p.args[i].isEmpty())
                args.insert(p.args[i], stuckReasonArg(p.args[i], m.captured(int(i) + 1)));
        return l10n.t(p.key, args);
    }
    // The reason of the record or row a row waits for: "Customer #3: <its reason>",
    // "Customer #3 (UPDATE): <its reason>", "Payment (CREATE): ..." for a row of no record,
    // "Invoice #null: ..." for a row whose record id was not known.
    static const QRegularExpression nested(uR"re(^(\w+)(?: #(\d+|null|\?))?(?: \((CREATE|UPDATE|DELETE)\))?: (.+)$)re"_s,
        QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch m = nested.match(text);
        m.hasMatch() && (!m.captured(2).isEmpty() || !m.captured(3).isEmpty())) {
        const QString number = m.captured(2);
        QString row = stuckTypeName(m.captured(1));
        if (!number.isEmpty() && number.front().isDigit())
            row += u" #"_s + Fmt::localiseDigits(number);
        if (m.hasCaptured(3) && !m.captured(3).isEmpty()) {
            const QString opKey = u"sync_status.op_"_s + m.captured(3).toLower();
            row = l10n.t(u"sync_status.row_name"_s, {{u"name"_s, row}, {u"operation"_s, l10n.t(opKey)}});
        }
        return l10n.t(u"sync_reason.record_reason"_s, {{u"row"_s, row}, {u"reason"_s, stuckReasonText(m.captured(4))}});
    }
    // The server's refusal, its message in the server's words and its status.
    static const QRegularExpression refusal(uR"re(^(.+) \((\d{3})\)$)re"_s, QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch m = refusal.match(text); m.hasMatch())
        return l10n.t(u"sync_reason.server_refused"_s,
            {{u"message"_s, m.captured(1)}, {u"status"_s, Fmt::localiseDigits(m.captured(2))}});
    return text;
}

} // namespace brovan
