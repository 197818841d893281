#pragma once

#include "core/ui/form_controller.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/presentation/party_filter.h"
#include "features/contacts/providers/live_contacts.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// The party chooser of the document forms: the live contacts of one kind, narrowed by
// the search text, each with its subtitle (phone · area) and the badge of its due, the
// figure the party list shows (dueFigure over the resolved dues of the kind).
class PartyPickerController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString partyType READ partyType WRITE setPartyType NOTIFY stateChanged)
    Q_PROPERTY(QString query READ query NOTIFY stateChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
public:
    explicit PartyPickerController(QObject* parent = nullptr);
    ~PartyPickerController() override;

    QString partyType() const { return m_type; }
    void setPartyType(const QString& type);
    QString query() const { return m_query; }
    QVariantList rows() const { return m_rows; }
    bool loading() const { return m_contacts->loading(); }
    QString loadError() const { return m_contacts->error(); }

    Q_INVOKABLE void search(const QString& text);
    Q_INVOKABLE void retry();
    // The chosen row's fields (the contact row as JSON).
    Q_INVOKABLE QVariantMap rowAt(int index) const;

    // Phone and area, trimmed, the empty ones left out, joined by " · "; none when both
    // are empty.
    static QString subtitleOf(const Customer& c);

signals:
    void stateChanged();

private:
    void rebuild();

    ContactRepository m_repo;
    LiveContacts* m_contacts = nullptr;
    std::unique_ptr<PartyDuesProvider> m_dues;
    PartyFilterIndex m_index;
    std::vector<int> m_matches;
    QString m_type = QStringLiteral("customer");
    QString m_query;
    QVariantList m_rows;
};

} // namespace brovan
