/*
 * Builds the tail of the menu as a fixed table: a group of four leaves and, beside it at the top
 * level, the settings leaf.
 */
#include "core/navigation/menu_insights.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QList<MenuEntry> insightsMenuEntries()
{
    // The business-type condition sits on the group alone: a "grocery" or "general" business loses
    // the group but keeps settings, given either of its two permissions.
    return {
        group(u"insights"_s, u"বিশ্লেষণ"_s, u"Insights"_s, u"insights"_s,
            {
                leaf(u"insights.crm"_s, u"সেলস পাইপলাইন"_s, u"Sales Pipeline"_s, u"filter_alt"_s, {},
                    u"LeadListScreen"_s),
                leaf(u"insights.ai"_s, u"AI ইনসাইট"_s, u"AI Insights"_s, u"auto_awesome"_s,
                    {u"reports.financial.view"_s, u"reports.sales.view"_s}, u"AiInsightsScreen"_s),
                leaf(u"insights.projects"_s, u"প্রজেক্ট"_s, u"Projects"_s, u"work"_s, {}, u"ProjectListScreen"_s),
                leaf(u"insights.todo"_s, u"করণীয় তালিকা"_s, u"To-Do List"_s, u"checklist"_s, {},
                    u"TodoListScreen"_s),
            },
            [](const AccessControl& a) { return !isBasicTrade(a); }),
        leaf(u"settings"_s, u"সেটিংস"_s, u"Settings"_s, u"settings"_s, {u"settings.view"_s, u"settings.manage"_s},
            u"SettingsScreen"_s),
    };
}

} // namespace brovan
