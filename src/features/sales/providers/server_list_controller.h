#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/remote_value.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// A list screen over one list the server keeps (a remote value): whether the first
// answer is awaited, its error, whether a list came, the rows the search leaves of it
// and how many there are of each. The rows are built again (`rebuild`) when the value,
// the signed-in user's keys or the search change; `changed` is told by each rebuild.
// An action on a row (several rows may have one running) marks the row busy until it
// ends, and a second one on the same row is refused meanwhile.
class ServerListController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool hasList READ hasList NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int listedCount READ listedCount NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
public:
    using FormController::FormController;

    bool loading() const;
    QString loadError() const;
    bool hasList() const;
    QVariantList rows() const { return m_rows; }
    int listedCount() const { return int(m_rows.size()); }
    // How many the server's list holds, searched or not.
    virtual int totalCount() const = 0;
    QString searchQuery() const { return m_query; }
    void setSearchQuery(const QString& q);
    // An action on the row of this id runs.
    bool isBusy(const QString& id) const { return m_busy.contains(id); }

signals:
    void changed();

protected:
    // Shows `value`; called once, from the constructor of the screen's controller.
    void follow(RemoteValue* value);
    // Reads the list from `m_value` anew, fills `m_rows` from it and tells `changed`.
    virtual void rebuild() = 0;
    // False, changing nothing, while an action on the row runs already or when the user
    // lacks `permission` (which is told); else the row shows busy until endRowAction.
    bool beginRowAction(const QString& id, const QString& permission);
    void endRowAction(const QString& id);

    QPointer<RemoteValue> m_value;
    QVariantList m_rows;
    QString m_query;

private:
    QSet<QString> m_busy;
};

} // namespace brovan
