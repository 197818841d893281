#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class RemoteValue;

// One watched list or figure set of a screen, as rows ready to show. `filter` picks the
// member (a status, a window of days, a sale id); for the serials `searchText` is
// applied 350 ms after the last keystroke, a scan at once.
class EleListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(QString appliedQuery READ appliedQuery NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool failedOnRequest READ failedOnRequest NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QVariantMap summary READ summary NOTIFY changed)
    Q_PROPERTY(bool canManageSerials READ canManageSerials NOTIFY changed)
    Q_PROPERTY(bool canManageJobs READ canManageJobs NOTIFY changed)
    Q_PROPERTY(bool canCollect READ canCollect NOTIFY changed)
    Q_PROPERTY(bool canPayEmi READ canPayEmi NOTIFY changed)
public:
    static constexpr int debounceMs = 350;
    explicit EleListController(QObject* parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString& k);
    QString filter() const { return m_filter; }
    void setFilter(const QString& f);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& t);
    QString appliedQuery() const { return m_applied; }
    bool loading() const;
    QString loadError() const;
    bool failedOnRequest() const;
    bool hasValue() const;
    QVariantList rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    QVariantMap summary() const { return m_summary; }
    bool canManageSerials() const;
    bool canManageJobs() const;
    bool canCollect() const;
    bool canPayEmi() const;

    // A scanned code: the query at once, the pending keystroke timer cancelled.
    Q_INVOKABLE void applyScan(const QString& code);
    // The app bar's refresh: the whole family for serials and jobs, this member otherwise.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retry() { refresh(); }
    // Asks the system to call the number ("tel:").
    Q_INVOKABLE void call(const QString& phone);

signals:
    void changed();

private:
    void rewatch();
    void rebuild();
    QString memberKey() const;

    QString m_kind;
    QString m_filter;
    QString m_searchText;
    QString m_applied;
    QTimer m_debounce;
    QPointer<RemoteValue> m_value;
    QVariantList m_rows;
    QVariantMap m_summary;
};

} // namespace brovan
