#pragma once

#include "core/ui/form_controller.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brovan {

// A status of a hub's rows: its code and the translation key of its label.
struct StatusLabel {
    QString code;
    QString labelKey;
};

// The label of `code` in the caller's language; the code itself when the table does
// not know it (a status newer than this program).
QString statusLabelOf(const QList<StatusLabel>& table, const QString& code);

// A hub that lists the server's rows of one status at a time: the status chosen
// (`filter`, empty for every row; a new one reads the list again), the statuses offered
// as {code, labelKey}, and `accessChanged` when the signed-in user's keys change (the
// hub's actions follow them).
class StatusFilterController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QVariantList statuses READ statuses CONSTANT)
public:
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter);
    QVariantList statuses() const { return m_statuses; }

signals:
    void filterChanged();
    void accessChanged();

protected:
    // `statuses` is a table of rows with a code and a labelKey; `filter` the status
    // shown first.
    template <class Table>
    StatusFilterController(const Table& statuses, QString filter, QObject* parent)
        : StatusFilterController(choicesOf(statuses), std::move(filter), parent)
    {
    }

    // The status to ask the server for; none for every row.
    std::optional<QString> statusFilter() const;
    // Reads the list again for a new filter.
    virtual void reloadForFilter() = 0;

private:
    StatusFilterController(QVariantList statuses, QString filter, QObject* parent);

    template <class Table>
    static QVariantList choicesOf(const Table& statuses)
    {
        QVariantList out;
        for (const auto& s : statuses)
            out.append(QVariantMap{{QStringLiteral("code"), s.code}, {QStringLiteral("labelKey"), s.labelKey}});
        return out;
    }

    const QVariantList m_statuses;
    QString m_filter;
};

} // namespace brovan
