#pragma once

#include "core/database/live_query.h"
#include "core/database/middle_range_list_model.h"

#include <QHash>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

namespace brovan {

// A list model over a live query of table rows, for QML: one role per field (its
// camelCase name), rows replaced by the smallest middle range that changed.
class LiveListModel : public MiddleRangeListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by controllers over a live query")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
public:
    explicit LiveListModel(QObject* parent = nullptr);
    ~LiveListModel() override;

    // Binds the model to the query (which it does not own).
    template <class Row>
    void bind(LiveQuery<std::vector<Row>>* query)
    {
        const QStringList& names = Row::fieldNames();
        QHash<int, QByteArray> roles;
        for (int i = 0; i < names.size(); ++i)
            roles.insert(Qt::UserRole + 1 + i, names.at(i).toUtf8());
        beginResetModel();
        m_roles = roles;
        m_size = [query] { return int(query->value().size()); };
        m_field = [query](int row, int column) { return query->value().at(size_t(row)).field(column); };
        endResetModel();
        query->setDeliveryHook([this, query](std::vector<Row>&& rows) { apply(query->mutableValue(), std::move(rows)); });
        m_query = query;
        connect(query, &LiveQueryBase::changed, this, &LiveListModel::readyChanged);
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    int count() const { return rowCount(); }
    bool isReady() const { return m_query && m_query->isReady(); }
    // One row as a map of field to value, for a view's detail pane.
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();
    void readyChanged();

private:
    template <class Row>
    void apply(std::vector<Row>& current, std::vector<Row>&& next)
    {
        if (replaceRows(current, std::move(next)))
            emit countChanged();
    }

    QHash<int, QByteArray> m_roles;
    std::function<int()> m_size;
    std::function<QVariant(int, int)> m_field;
    QPointer<LiveQueryBase> m_query;
};

} // namespace brovan
