#pragma once

#include <QCoroTask>

#include "core/ui/form_controller.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/presentation/area_merge_logic.h"
#include "features/contacts/providers/live_contacts.h"

#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The area tidy-up: clusters of near-equal area names of the customers, each merged into
// one chosen name, made a named area, or dismissed for this visit. Every action is one
// transaction (all its contacts or none) and needs "accounting.contact.manage".
class AreaMergeController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList clusters READ clusters NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
public:
    explicit AreaMergeController(QObject* parent = nullptr);

    QVariantList clusters() const;
    bool loading() const { return m_contacts->loading(); }
    QString loadError() const { return m_contacts->error(); }

    Q_INVOKABLE void choose(const QString& clusterKey, const QString& name);
    // Whether a merge or a new area takes this variant along (all do at first; the chosen
    // name always does).
    Q_INVOKABLE void take(const QString& clusterKey, const QString& name, bool taken);
    Q_INVOKABLE bool takes(const QString& clusterKey, const QString& name) const;
    Q_INVOKABLE void dismiss(const QString& clusterKey);
    Q_INVOKABLE void retry();
    // How many contacts (all types) a merge into the target would rewrite.
    Q_INVOKABLE int mergeCount(const QString& clusterKey) const;
    Q_INVOKABLE int promoteCount(const QString& clusterKey) const;
    Q_INVOKABLE QString choiceOf(const QString& clusterKey) const;
    Q_INVOKABLE void merge(const QString& clusterKey);
    Q_INVOKABLE void promote(const QString& clusterKey);
    QCoro::Task<bool> mergeAsync(QString clusterKey);
    QCoro::Task<bool> promoteAsync(QString clusterKey);

signals:
    void stateChanged();

private:
    // True when a change cannot start now: another runs, or the user may not manage
    // contacts (then said so).
    bool refuseChange();
    const AreaCluster* find(const QString& key) const;
    QStringList affectedNames(const QString& key, bool includeChoice) const;
    void dismissIfAllTaken(const QString& key);
    int countAffected(const QStringList& names) const;

    ContactRepository m_repo;
    LiveContacts* m_contacts = nullptr;
    std::vector<AreaCluster> m_clusters;
    QHash<QString, QString> m_choice;
    QHash<QString, QSet<QString>> m_leftOut; // variants the user keeps out, by cluster key
    QSet<QString> m_dismissed;
};

} // namespace brovan
