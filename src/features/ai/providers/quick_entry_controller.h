#pragma once

#include "core/ui/form_controller.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace brovan {

class LiveListModel;
struct ParseEntryResult;

// One confirmable entry in the quick-entry chat, editable before it is written: the
// party, the sale lines, the category, the invoice to settle, the amount and the method.
// It writes through the server's accounting endpoints with client request ids kept
// under its own key, and remembers a party it created, so a retry never makes it twice.
class EntryCardController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the quick entry screen")
    Q_PROPERTY(QString intent READ intent CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool lowConfidence READ lowConfidence CONSTANT)
    Q_PROPERTY(bool done READ isDone NOTIFY changed)
    Q_PROPERTY(bool showParty READ showParty CONSTANT)
    Q_PROPERTY(QString partyLabel READ partyLabel CONSTANT)
    Q_PROPERTY(QVariantList contactOptions READ contactOptions CONSTANT)
    Q_PROPERTY(QString contactId READ contactId WRITE setContactId NOTIFY changed)
    Q_PROPERTY(QString partyLine READ partyLine CONSTANT)
    Q_PROPERTY(bool partyLineIsNew READ partyLineIsNew CONSTANT)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions CONSTANT)
    Q_PROPERTY(QString categoryAccountId READ categoryAccountId WRITE setCategoryAccountId NOTIFY changed)
    Q_PROPERTY(QVariantList invoiceOptions READ invoiceOptions CONSTANT)
    Q_PROPERTY(QString invoiceId READ invoiceId WRITE setInvoiceId NOTIFY changed)
    Q_PROPERTY(QString amountLabel READ amountLabel CONSTANT)
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    Q_PROPERTY(QVariantList methodOptions READ methodOptions CONSTANT)
    Q_PROPERTY(QString method READ shownMethod WRITE setMethod NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString dueText READ dueText NOTIFY changed)
public:
    EntryCardController(const ParseEntryResult& result, QObject* parent = nullptr);
    ~EntryCardController() override;

    QString intent() const;
    QString title() const;
    bool lowConfidence() const;
    bool isDone() const;
    bool showParty() const;
    QString partyLabel() const;
    QVariantList contactOptions() const;
    QString contactId() const;
    void setContactId(const QString& id);
    QString partyLine() const;
    bool partyLineIsNew() const;
    QVariantList lines() const;
    QVariantList categoryOptions() const;
    QString categoryAccountId() const;
    void setCategoryAccountId(const QString& id);
    QVariantList invoiceOptions() const;
    QString invoiceId() const;
    void setInvoiceId(const QString& id);
    QString amountLabel() const;
    QString amountText() const;
    QVariantList methodOptions() const;
    QString shownMethod() const;
    void setMethod(const QString& method);
    QString totalText() const;
    QString dueText() const;

    Q_INVOKABLE void setAmount(const QString& text);
    Q_INVOKABLE void setLineProduct(int line, const QString& productId);
    Q_INVOKABLE void setLineQuantity(int line, const QString& text);
    Q_INVOKABLE void setLineUnitPrice(int line, const QString& text);
    Q_INVOKABLE void confirm();
    QCoro::Task<void> confirmAsync();

    // The seven payment method keys, in their order.
    static QStringList methodKeys();
    // A figure as the card writes it: no decimals, or two when it has a fraction.
    static QString figureText(double value);

signals:
    void changed();
    void entryDone(const QString& text);
    void entryFailed(const QString& text);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The chat's messages for the view, one role per part: "kind" (user, text, card,
// examples), "text" and "card". Messages are only ever appended, so a new one leaves the
// rows already made (and a card being edited) as they are.
class QuickEntryMessages : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the quick entry screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    struct Message {
        QString kind;
        QString text;
        QPointer<EntryCardController> card;
    };
    using QAbstractListModel::QAbstractListModel;

    void append(const QList<Message>& messages);
    const QList<Message>& all() const { return m_messages; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<Message> m_messages;
};

// The quick entry chat: one sentence at a time to the server's parser, answered by a
// text, a confirmation card or a hint with examples; an unreachable server keeps the
// sentence as a local draft, listed in the bar above and sent again from there.
// A sentence may also be dictated: the process's recognizer listens in Bengali, the
// words heard so far show while it listens, and the final words go into the view's
// field (`dictated`) for the user to review and send.
class QuickEntryController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(QuickEntryMessages* messageModel READ messageModel CONSTANT)
    Q_PROPERTY(LiveListModel* drafts READ drafts CONSTANT)
    Q_PROPERTY(int draftCount READ draftCount NOTIFY draftsChanged)
    Q_PROPERTY(QVariantList firstDrafts READ firstDrafts NOTIFY draftsChanged)
    Q_PROPERTY(bool speechAvailable READ speechAvailable NOTIFY speechChanged)
    Q_PROPERTY(bool listening READ listening NOTIFY speechChanged)
    Q_PROPERTY(QString partialWords READ partialWords NOTIFY speechChanged)
    Q_PROPERTY(QStringList examples READ examples CONSTANT)
public:
    explicit QuickEntryController(QObject* parent = nullptr);
    ~QuickEntryController() override;

    QVariantList messages() const;
    QuickEntryMessages* messageModel() const;
    LiveListModel* drafts() const;
    int draftCount() const;
    QVariantList firstDrafts() const;
    bool speechAvailable() const;
    bool listening() const;
    QString partialWords() const;
    QStringList examples() const;

    // After the screen's consent (the view asks it first).
    Q_INVOKABLE void send(const QString& sentence);
    QCoro::Task<void> sendAsync(QString sentence);
    // A draft sent again: deleted only once the server has answered its sentence.
    Q_INVOKABLE void resendDraft(qint64 id, const QString& text);
    QCoro::Task<void> resendDraftAsync(qint64 id, QString text);
    Q_INVOKABLE void discardDraft(qint64 id);
    // The microphone: opens it (the recognizer listens in Bengali) or closes it.
    Q_INVOKABLE void toggleMic();
    QCoro::Task<void> toggleMicAsync();

    // The history the next sentence goes with (role, text) before it, for tests.
    QList<QPair<QString, QString>> historyFor(const QString& sentence) const;

signals:
    void messagesChanged();
    void draftsChanged();
    // A written entry: the screen asks for a sync so its records come home.
    void entryWritten();
    void speechChanged();
    // The final words of a dictation, trimmed and never empty; they are not sent.
    void dictated(const QString& words);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QCoro::Task<void> initSpeech();
    QCoro::Task<bool> claimRecognizer();
    void onSpeechResult(const QString& words, bool isFinal);
    void endListening();
    // One sentence to the parser, typed or a draft's (`draftId`), and its answer shown.
    QCoro::Task<void> ask(QString sentence, std::optional<qint64> draftId);
    void showAnswer(const ParseEntryResult& result);
    void push(const QList<QuickEntryMessages::Message>& messages);
    void pushText(const QString& text);
    void attachCard(EntryCardController* card);
};

} // namespace brovan
