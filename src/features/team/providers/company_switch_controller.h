#pragma once

#include <QCoroTask>

#include "core/ui/form_controller.h"

#include <QJsonObject>
#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The company switch screen: the login's companies in stored order, the current one
// marked; a tap on another asks for the password only when nothing is unsent, and the
// switch itself is CompanySwitch's. Rows are named by their key (the entry's position
// in the list taken when the screen opened), never by a row index read later.
class CompanySwitchController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList companies READ companies NOTIFY companiesChanged)
    Q_PROPERTY(bool several READ several NOTIFY companiesChanged)
public:
    explicit CompanySwitchController(QObject* parent = nullptr);

    // {key, name, slug, initial, current}
    QVariantList companies() const;
    bool several() const { return m_entries.size() > 1; }

    // Counts the unsent rows: above 0 "blocked" follows, else "passwordAsked".
    Q_INVOKABLE void choose(int key);
    // The password as typed; an empty one does nothing.
    Q_INVOKABLE void confirm(int key, const QString& password);

    // The badge's letter: the name's first character, "?" without one.
    static QString initialOf(const QString& name);

signals:
    void companiesChanged();
    void blocked(const QString& text);
    void passwordAsked(int key, const QString& title);
    // The switch is done: the page returns to the shell's first page.
    void switched(const QString& text);

private:
    QCoro::Task<> chooseAsync(int key);
    QCoro::Task<> confirmAsync(int key, QString password);
    void reload();

    QList<QJsonObject> m_entries;
};

} // namespace brovan
