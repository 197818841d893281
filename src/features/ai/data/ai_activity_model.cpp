/*
 * Presents the stored activity log to QML as a list. `reload` copies the entries into rows in the
 * order the store gives them, and `data` serves those rows by role. The age is not kept in a row
 * but worked out from the clock at each request, so it is as fresh as the view's last call, and a
 * language change needs to refresh that role alone.
 */
#include "features/ai/data/ai_activity_model.h"

#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/ai/data/ai_settings_repository.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

AiActivityModel::AiActivityModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // The age texts follow the interface's language.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        // An empty list has no last row to name, so the signal is skipped.
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {AgoRole});
    });
    reload();
}

int AiActivityModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AiActivityModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& r = m_rows.at(index.row());
    switch (role) {
    case TypeRole:
        return r.type;
    case SummaryRole:
        return r.summary;
    case TsRole:
        return r.ts;
    case AgoRole:
        return agoText(r.ts, Platform::clock().now());
    default:
        return {};
    }
}

QHash<int, QByteArray> AiActivityModel::roleNames() const
{
    return {{TypeRole, "type"}, {SummaryRole, "summary"}, {TsRole, "ts"}, {AgoRole, "ago"}};
}

void AiActivityModel::reload()
{
    // The new rows are complete before the reset begins, so views see nothing but the swap.
    QList<Row> rows;
    for (const QJsonObject& o : AiSettingsRepository::getActivityLog())
        rows.push_back({o.value(u"type"_s).toString(), o.value(u"summary"_s).toString(), o.value(u"ts"_s).toString()});
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    emit countChanged();
}

void AiActivityModel::clear()
{
    AiSettingsRepository::clearActivityLog();
    reload();
}

QString AiActivityModel::agoText(const QString& ts, const QDateTime& now)
{
    if (ts.isEmpty())
        return {};
    const QDateTime at = QDateTime::fromString(ts, Qt::ISODateWithMs);
    if (!at.isValid())
        return {};
    const qint64 ms = at.msecsTo(now);
    // 59 seconds gives 0 and so does 30 seconds ahead; any later time gives zero or less, which
    // the first test below catches.
    const qint64 minutes = ms / 60000; // truncated toward zero: the future reads as "just now"
    const qint64 hours = ms / 3600000;
    const qint64 days = ms / 86400000;
    const Localization& l10n = Localization::instance();
    if (minutes < 1)
        return l10n.t(u"auto.just_now"_s);
    if (minutes < 60)
        return l10n.t(u"auto.minutes_ago"_s, {{u"count"_s, minutes}}); // a number: in the page's digits
    // The units are whole and rounded down: 90 minutes fails the test for minutes and reads as 1
    // hour, 47 hours as 1 day.
    if (hours < 24)
        return l10n.t(u"auto.hours_ago"_s, {{u"count"_s, hours}});
    if (days < 7)
        return l10n.t(u"auto.days_ago"_s, {{u"count"_s, days}});
    return Fmt::date(BusinessDay::dayOf(at));
}

} // namespace brovan
