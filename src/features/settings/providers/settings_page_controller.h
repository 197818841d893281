#pragma once

#include "core/ui/form_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// A settings page that only a holder of "settings.manage" may change: `canManage`
// follows the signed-in user's keys (`accessChanged` when they change); a holder of
// "settings.view" alone sees the page read-only. Each change checks the key again, as
// the server would.
class SettingsPageController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    bool canManage() const;

signals:
    void accessChanged();

protected:
    explicit SettingsPageController(QObject* parent);

    static const QString manageKey;
};

} // namespace brovan
