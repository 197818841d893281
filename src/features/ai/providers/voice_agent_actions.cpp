#include "features/ai/providers/voice_agent_service.h"

#include "core/access/access_control_provider.h"
#include "core/database/database_provider.h"
#include "features/ai/data/agent_db_repository.h"
#include "features/ai/data/ai_settings_repository.h"
#include "features/ai/providers/voice_agent_detail.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace voice_agent_detail;

// ---- read tools ----

bool GeminiAgentService::roleAllows(const QString& tool) const
{
    const QString key = AgentRules::rolePermissionFor(tool);
    return key.isEmpty() || AccessControlProvider::current().can(key);
}

QCoro::Task<QString> GeminiAgentService::queryResult(AgentAction action)
{
    if (!roleAllows(action.name) || !AiSettingsRepository::canQuerySales())
        co_return aiText(u"auto.no_permission_to_view"_s);
    const AgentDbRepository repo(databaseProvider());
    auto arg = [&](const char* name, const QString& fallback) {
        const QJsonValue v = action.input.value(QLatin1String(name));
        return v.isUndefined() || v.isNull() ? fallback : textOf(v);
    };
    if (action.name == u"get_daily_sales")
        co_return co_await repo.getDailySalesSummary(arg("period", u"today"_s));
    if (action.name == u"get_product_stock")
        co_return co_await repo.getProductStock(arg("product_name", QString()));
    if (action.name == u"get_customer_due")
        co_return co_await repo.getCustomerDue(arg("customer_name", QString()));
    if (action.name == u"get_top_customers")
        co_return co_await repo.getTopCustomers();
    if (action.name == u"get_low_stock")
        co_return co_await repo.getLowStock();
    if (action.name == u"get_profit_today")
        co_return co_await repo.getProfitToday();
    co_return QString();
}

// ---- write actions ----

QCoro::Task<void> GeminiAgentService::refuse(QString id, QString toolResult, QString spokenKey)
{
    closeToolCall(id, toolResult, true);
    clearPending();
    co_await endWithReply(aiText(spokenKey));
}

bool GeminiAgentService::writeAllowed(const QString& tool) const
{
    // The user's own permission first; the AI switch is read only when it holds.
    if (!AiSettingsRepository::writeSwitchFor(tool).has_value())
        return true;
    return roleAllows(tool) && AiSettingsRepository::writeSwitchFor(tool).value_or(false);
}

QCoro::Task<void> GeminiAgentService::prepareActionTool(AgentAction action)
{
    if (!writeAllowed(action.name)) {
        co_await refuse(action.id, u"অনুমতি নেই"_s, u"auto.no_permission_for_action"_s);
        co_return;
    }
    const QJsonObject& in = action.input;
    QString summary;
    if (action.name == u"create_sale") {
        auto lines = AgentRules::saleLines(in.value(u"items"));
        // Recorded as the card shows them: to the gram, as every quantity is shown.
        for (SaleLine& l : lines)
            l.qty = Rounding::halfUp(l.qty, 3);
        if (lines.empty()) {
            co_await refuse(action.id, u"পণ্য/পরিমাণ বোঝা যায়নি"_s, u"auto.could_not_understand_sale_items"_s);
            co_return;
        }
        if (int(lines.size()) > AgentRules::maxSaleLines) {
            co_await refuse(action.id, u"একবারে এত পণ্য বিক্রি করা যায় না"_s, u"auto.sale_too_many_lines"_s);
            co_return;
        }
        for (const SaleLine& l : lines)
            if (!AgentRules::recordable(l.qty)) {
                co_await refuse(action.id, u"পরিমাণ সীমার বাইরে"_s, u"auto.amount_out_of_range"_s);
                co_return;
            }
        action.input.insert(u"items"_s, AgentRules::saleLinesJson(lines));
        const QString customer = textOf(in.value(u"customer_name")).trimmed();
        auto paid = AgentRules::asAmount(in.value(u"paid_amount"));
        if (paid && *paid != 0 && !AgentRules::recordable(*paid)) {
            co_await refuse(action.id, u"পরিমাণ সীমার বাইরে"_s, u"auto.amount_out_of_range"_s);
            co_return;
        }
        if (paid)
            paid = Rounding::halfUp(*paid);
        // A paid amount of nothing is none: the card then says cash or credit, and the
        // sale must be paid as it says (a zero would put a cash sale on credit).
        if (paid && *paid == 0)
            paid.reset();
        if (paid)
            action.input.insert(u"paid_amount"_s, *paid);
        else
            action.input.remove(u"paid_amount"_s);
        const QString mode = paid && *paid > 0 ? aiText(u"auto.paid_amount_rest_due"_s, {{u"amount"_s, cardFigure(*paid)}})
            : in.value(u"is_cash").toBool(false) && in.value(u"is_cash").isBool() ? aiText(u"auto.in_cash"_s)
                                                                                   : aiText(u"auto.on_credit"_s);
        const QString toWhom = customer.isEmpty() ? QString() : aiText(u"auto.to_customer"_s, {{u"name"_s, customer}});
        QStringList items;
        for (const SaleLine& l : lines)
            items << cardFigure(l.qty, 3) + u' ' + l.name;
        summary = aiText(u"auto.confirm_create_sale"_s, {{u"toWhom"_s, toWhom}, {u"items"_s, items.join(u", "_s)}, {u"mode"_s, mode}});
    } else if (action.name == u"adjust_stock") {
        const QString product = textOf(in.value(u"product_name")).trimmed();
        auto qty = AgentRules::asAmount(in.value(u"quantity"));
        if (qty)
            qty = Rounding::halfUp(*qty, 3);
        const QString direction = textOf(in.value(u"direction"));
        if (product.isEmpty() || !qty || *qty < 0 || direction.isEmpty()) {
            co_await refuse(action.id, u"স্টক তথ্য বোঝা যায়নি"_s, u"auto.could_not_understand_stock"_s);
            co_return;
        }
        if (*qty != 0 && !AgentRules::recordable(*qty)) {
            co_await refuse(action.id, u"পরিমাণ সীমার বাইরে"_s, u"auto.amount_out_of_range"_s);
            co_return;
        }
        action.input.insert(u"quantity"_s, *qty); // recorded as the card shows it
        const QString noun = aiText(u"auto.stock_of_product"_s, {{u"product"_s, product}, {u"qty"_s, cardFigure(*qty, 3)}});
        const QString askKey = direction == u"set"  ? u"auto.stock_set_to"_s
            : direction == u"decrease"               ? u"auto.stock_decrease_by"_s
                                                     : u"auto.stock_increase_by"_s;
        summary = aiText(u"auto.confirm_generic_action"_s, {{u"ask"_s, aiText(askKey, {{u"noun"_s, noun}})}});
    } else {
        const auto amount = AgentRules::asAmount(in.value(u"amount"));
        if (!amount || !(Rounding::halfUp(*amount) > 0)) {
            co_await refuse(action.id, u"পরিমাণ বোঝা যায়নি"_s, u"auto.could_not_understand_amount"_s);
            co_return;
        }
        if (!AgentRules::recordable(*amount)) {
            co_await refuse(action.id, u"পরিমাণ সীমার বাইরে"_s, u"auto.amount_out_of_range"_s);
            co_return;
        }
        action.input.insert(u"amount"_s, Rounding::halfUp(*amount)); // recorded as the card shows it
        const QString emph = *amount >= 5000 ? aiText(u"auto.large_amount_warning"_s) : QString();
        if (action.name == u"post_expense")
            summary = aiText(u"auto.confirm_post_expense"_s,
                {{u"emph"_s, emph}, {u"category"_s, textOf(in.value(u"category"))}, {u"amount"_s, cardFigure(*amount)}});
        else if (action.name == u"post_customer_collection")
            summary = aiText(u"auto.confirm_post_collection"_s,
                {{u"emph"_s, emph}, {u"customer"_s, textOf(in.value(u"customer_name"))},
                    {u"amount"_s, cardFigure(*amount)}});
    }
    if (summary.size() > AgentRules::maxCardChars) {
        // A card too long to read is not one the user can say yes to.
        co_await refuse(action.id, u"বিবরণ অনেক লম্বা"_s, u"auto.sale_too_many_lines"_s);
        co_return;
    }
    m_state.pendingAction = action;
    m_state.pendingConfirmationMessage = summary;
    co_await endWithReply(summary);
}

QCoro::Task<void> GeminiAgentService::confirmPending()
{
    if (!m_state.pendingAction || m_executing)
        co_return; // at most once: a second press or a yes-word meanwhile does nothing
    const AgentAction action = *m_state.pendingAction;
    // Asked again at the moment it runs: the switch may have been turned off on the setup
    // screen, or the user's rights changed, while the action waited. Refused unlogged.
    if (!writeAllowed(action.name)) {
        co_await refuse(action.id, u"অনুমতি নেই"_s, u"auto.no_permission_for_action"_s);
        co_return;
    }
    m_executing = true;
    m_state.isProcessing = true;
    publish();
    co_await guarded([this, action]() { return executeActionTool(action); });
}

QCoro::Task<void> GeminiAgentService::executeActionTool(AgentAction action)
{
    const quint64 epoch = m_epoch;
    const AgentDbRepository repo(databaseProvider());
    const QJsonObject& in = action.input;
    auto amountOf = [&](const char* k) { return AgentRules::asAmount(in.value(QLatin1String(k))).value_or(0.0); };
    QString result;
    if (action.name == u"post_expense") {
        result = co_await repo.postExpense(textOf(in.value(u"category")), textOf(in.value(u"note")), amountOf("amount"));
    } else if (action.name == u"post_customer_collection") {
        result = co_await repo.postCustomerCollection(textOf(in.value(u"customer_name")), amountOf("amount"));
    } else if (action.name == u"create_sale") {
        const QJsonValue customer = in.value(u"customer_name");
        result = co_await repo.createSale(AgentRules::saleLines(in.value(u"items")),
            customer.isString() ? std::optional<QString>(customer.toString()) : std::nullopt,
            in.value(u"is_cash").isBool() && in.value(u"is_cash").toBool(), AgentRules::asAmount(in.value(u"paid_amount")));
    } else if (action.name == u"adjust_stock") {
        const QJsonValue reason = in.value(u"reason");
        const QJsonValue direction = in.value(u"direction");
        result = co_await repo.adjustStock(textOf(in.value(u"product_name")),
            direction.isUndefined() || direction.isNull() ? u"increase"_s : textOf(direction),
            reason.isString() ? std::optional<QString>(reason.toString()) : std::nullopt, amountOf("quantity"));
    }
    if (epoch != m_epoch)
        co_return;
    AiSettingsRepository::logActivity(action.name, result);
    closeToolCall(action.id, result);
    m_executing = false;
    clearPending();
    co_await endWithReply(result);
}

QCoro::Task<void> GeminiAgentService::cancelPending()
{
    // Too late once it runs: a "no" (or the button) then would say "cancelled" of an
    // action that is being recorded, and answer its call twice.
    if (!m_state.pendingAction || m_executing)
        co_return;
    closeToolCall(m_state.pendingAction->id, u"ব্যবহারকারী বাতিল করেছেন"_s, true);
    clearPending();
    co_await endWithReply(aiText(u"auto.cancelled_confirmation"_s));
}

} // namespace brovan
