#pragma once

#include <QCoroTask>

#include "core/ui/form_controller.h"
#include "features/contacts/data/contact_import.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The import and purge dialog of the party list: the CSV template, the import of a file
// through the server, and the deletion of every contact of the list's kind after the
// confirmation word is typed. All three need "accounting.contact.manage"; the local
// list follows through a forced sync.
class ContactImportController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString partyType MEMBER m_type NOTIFY stateChanged)
    Q_PROPERTY(bool hasOutcome READ hasOutcome NOTIFY stateChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY stateChanged)
    Q_PROPERTY(QStringList failureLines READ failureLines NOTIFY stateChanged)
    Q_PROPERTY(QString confirmWord READ confirmWord NOTIFY stateChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY stateChanged)
public:
    explicit ContactImportController(QObject* parent = nullptr);

    static constexpr int kFailuresShown = 10;

    bool hasOutcome() const { return m_outcome.has_value(); }
    QString summary() const;
    QStringList failureLines() const;
    QString confirmWord() const;
    bool canManage() const;
    // The typed text enables the deletion: trimmed, then exactly the word.
    Q_INVOKABLE bool wordMatches(const QString& typed) const;

    Q_INVOKABLE void saveTemplate();
    Q_INVOKABLE void importFile();
    Q_INVOKABLE void purge(const QString& typed);
    QCoro::Task<void> saveTemplateAsync();
    QCoro::Task<void> importPath(QString path);
    QCoro::Task<bool> purgeAsync(QString typed);
    void setOutcome(const ImportOutcome& outcome);

signals:
    void stateChanged();
    void purged();

private:
    QString serverType() const { return ContactImportApi::serverType(m_type); }
    bool refuseWithoutPermission();

    QString m_type = QStringLiteral("customer");
    std::optional<ImportOutcome> m_outcome;
};

} // namespace brovan
