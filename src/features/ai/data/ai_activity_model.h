#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <qqmlregistration.h>

namespace brovan {

// The activity screen's list (QML `AiActivityModel`): the assistant's recorded actions of
// the open company, newest first, read once when made and again after `clear()`; it does
// not follow entries logged while the screen is open. Roles: "type", "summary", "ts"
// (each "" when the entry lacks it) and "ago", the age of the entry in words.
class AiActivityModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { TypeRole = Qt::UserRole + 1, SummaryRole, TsRole, AgoRole };

    explicit AiActivityModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    Q_INVOKABLE void reload();
    // Empties the log and the list.
    Q_INVOKABLE void clear();

    // How long ago `ts` (local ISO time) was at `now`: "" when unreadable; under a minute
    // (also a time in the future) "just now"; then minutes, hours, days below a week;
    // from a week on the date as day/month/year without leading zeros.
    static QString agoText(const QString& ts, const QDateTime& now);

signals:
    void countChanged();

private:
    struct Row {
        QString type;
        QString summary;
        QString ts;
    };
    QList<Row> m_rows;
};

} // namespace brovan
