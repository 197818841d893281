#pragma once

#include "core/database/scope_ticket.h"
#include "core/ui/form_controller.h"
#include "core/ui/return_steps.h"

#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brovan {

// What a return form keeps of the return being written, whichever document it goes back
// against (a sale, a goods received note): the note sent with it and the quantity
// stepped back of each of the document's lines, by line position, one unit up or down
// at a time. `changed` is told when the note or a quantity changes and when the form
// turns busy or idle.
//
// The document looked up is the company's that was open: once another company's file
// is (a switch, a reset), it goes with what was chosen of it, so no return of it (its
// party, its products) is sent to the other company's server. A return being posted
// keeps it until it ends.
//
// Each form gives its lines as its rows show them (`items`), the submit button's text and
// whether it can be pressed, and the post itself (`runSubmit`, which `submit` starts).
class ReturnFormController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
public:
    explicit ReturnFormController(QObject* parent = nullptr);

    virtual QVariantList items() const = 0;
    virtual QString submitLabel() const = 0;
    virtual bool canSubmit() const = 0;
    Q_INVOKABLE void submit() { runSubmit(); }
    // True when the return is booked.
    virtual QCoro::Task<bool> runSubmit() = 0;

    QString note() const { return m_note; }
    void setNote(const QString& n);
    double returnQuantity(int position) const { return m_steps.quantity(position); }
    // One unit more (up to what the line can still take back) or less of the line at
    // `position`; a position the document does not have is none of its lines.
    Q_INVOKABLE void increase(int position);
    Q_INVOKABLE void decrease(int position);

signals:
    void changed();

protected:
    // The looked-up document's lines: how many (0 before a look-up), and how much of the
    // one at a valid `position` can still go back.
    virtual int lineCount() const = 0;
    virtual double returnableAt(int position) const = 0;
    // Whether a document is looked up, and letting it go (only the document itself).
    virtual bool hasDocument() const = 0;
    virtual void forgetDocument() = 0;

    // Lets the looked-up document go with the note and the quantities stepped back.
    void dropDocument();
    // Where a posted return's answer leaves the form, which turns idle: the document goes
    // when another company's file was opened meanwhile (`fileChanged`). An answer nobody
    // is left to hear (never sent, `ended`, or its `session` over: answered after a
    // sign-out or a switch, asked once the form is idle again) tells nothing, and a return
    // `booked` in this file still lets its document go, so it is not sent a second time;
    // a return not booked shows `failure`. True when the return is booked and heard: the
    // form goes on to tell what was booked.
    bool settleAnswer(bool booked, bool ended, const SessionTicket& session, bool fileChanged, const QString& failure);

    QString m_note;
    ReturnSteps m_steps;
};

// The same over the kind of document looked up (a `Document` with a list of `items`, each
// with its `returnable()` quantity): the form holds the one looked up, or none.
template <class Document>
class ReturnFormOf : public ReturnFormController {
public:
    using ReturnFormController::ReturnFormController;

protected:
    int lineCount() const override { return m_document ? int(m_document->items.size()) : 0; }
    double returnableAt(int position) const override { return m_document->items[position].returnable(); }
    bool hasDocument() const override { return m_document.has_value(); }
    void forgetDocument() override { m_document.reset(); }

    std::optional<Document> m_document;
};

} // namespace brovan
