#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/return_steps.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// What a return form keeps of the return being written, whichever document it goes back
// against (a sale, a goods received note): the note sent with it and the quantity
// stepped back of each of the document's lines, by line position. `changed` is told
// when the note changes and when the form turns busy or idle.
class ReturnFormController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
public:
    explicit ReturnFormController(QObject* parent = nullptr);

    QString note() const { return m_note; }
    void setNote(const QString& n);
    double returnQuantity(int position) const { return m_steps.quantity(position); }

signals:
    void changed();

protected:
    QString m_note;
    ReturnSteps m_steps;
};

} // namespace brovan
