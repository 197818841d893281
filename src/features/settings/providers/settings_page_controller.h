#pragma once

#include "core/ui/form_controller.h"

#include <QString>
#include <QVariantMap>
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

    // What a save refuses, by field key: held in `held` for the page (the form's
    // `changed` signal when that differs from before), the first reason shown. True
    // when anything is refused, and then nothing may be saved.
    template <class Form>
    bool refused(QVariantMap& held, const QVariantMap& errors, void (Form::*changed)())
    {
        if (errors != held) {
            held = errors;
            (static_cast<Form*>(this)->*changed)();
        }
        if (errors.isEmpty())
            return false;
        showError(errors.first().toString());
        return true;
    }
};

} // namespace brovan
