#pragma once

#include "core/access/access_control.h"
#include "core/utils/cpp_owned_singleton.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The current AccessControl for views and controllers: follows the session profile
// store and the module access that the settings row gives. `revision` changes with
// every change, so a QML binding that reads it is evaluated again.
class AccessControlProvider final : public QObject, public CppOwnedSingleton<AccessControlProvider> {
    Q_OBJECT
    QML_NAMED_ELEMENT(Access)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(QString businessType READ businessType NOTIFY changed)
public:
    static AccessControlProvider& instance();

    static AccessControl current();
    // The settings row's switches (the database core calls this on every change of
    // the settings row; none before the first one).
    static void setModuleAccess(ModuleAccess access);

    int revision() const { return m_revision; }
    QString businessType() const { return m_modules.businessType; }

    Q_INVOKABLE bool can(const QString& key) const { return current().can(key); }
    Q_INVOKABLE bool canAny(const QStringList& keys) const { return current().canAny(keys); }
    Q_INVOKABLE bool hasFlag(const QString& key, bool orElse = true) const { return m_modules.hasFlag(key, orElse); }
    Q_INVOKABLE bool hasAddon(const QString& key) const { return m_modules.hasAddon(key); }
    Q_INVOKABLE bool hasAddonFeature(const QString& key) const { return m_modules.hasAddonFeature(key); }

    static void resetForTests();

signals:
    void changed();

private:
    explicit AccessControlProvider(QObject* parent = nullptr);
    void bump();

    ModuleAccess m_modules;
    int m_revision = 0;
};

} // namespace brovan
