#pragma once

#include "core/ui/form_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// What the store's form screens share: `accessChanged` follows the signed-in user's
// permissions (each screen's own permission properties notify with it), and `filtered`
// is the input filter of their typed fields.
class StoreFormController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit StoreFormController(QObject* parent = nullptr);

    // What the field keeps of an edit: the leading part of the text that matches its
    // kind ("decimal", "signed", "digits" or "slug").
    Q_INVOKABLE QString filtered(const QString& text, const QString& kind) const;

signals:
    void accessChanged();
};

} // namespace brovan
