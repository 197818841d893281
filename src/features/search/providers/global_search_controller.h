#pragma once

#include "core/ui/load_slot.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace brovan {

// The search screen's state: typing runs a search 250 ms after the last change, Enter
// at once; a result is shown only when no newer run started after it, so a slow search
// finishing last never overwrites newer results. A failed run clears the progress and
// shows its error; the groups on screen stay. Another company's file open clears the
// groups and asks the query on screen again.
class GlobalSearchController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString shownQuery READ shownQuery NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // Groups: kind, hasMore, hits (kind, title, subtitle, amount or null, amountText (the
    // amount written in its currency, "" without one), icon, screen and props of what
    // opening it shows, menuId for a menu hit).
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
public:
    // Runs one search: kind "" is the overview (5 a kind), a kind's name its see-all.
    using Runner = std::function<QCoro::Task<QVariantList>(QString query, QString kind, int limit)>;

    explicit GlobalSearchController(QObject* parent = nullptr);

    QString shownQuery() const { return m_shown; }
    bool loading() const { return m_search.loading; }
    QString error() const { return m_search.error; }
    QVariantList groups() const { return m_groups; }
    int runCount() const { return m_search.run; }

    static constexpr int debounceMs = 250;
    static void setRunnerForTests(Runner runner);
    // The overview or one kind over the local database and the menu, as groups for views.
    static QCoro::Task<QVariantList> runSearch(QString query, QString kind, int limit);

    Q_INVOKABLE void textEdited(const QString& text);
    Q_INVOKABLE void submit(const QString& text);
    Q_INVOKABLE void seeAll(const QString& kind);

signals:
    void changed();

private:
    QCoro::Task<> run(QString text);
    // No results and no progress on the page; a run still out is overtaken.
    void clearShown();
    QCoro::Task<> runSeeAll(QString kind);

    QTimer m_debounce;
    QString m_pendingText;
    QString m_shown;
    // The query of the latest run, shown or still on its way.
    QString m_asked;
    QVariantList m_groups;
    // The overview's runs: a newer one owns the screen.
    LoadSlot m_search;
};

} // namespace brovan
