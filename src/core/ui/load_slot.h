#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>

namespace brovan {

// The error of a load, worded when it is read: a failure is kept with the words that fit
// it, so a screen's error reads in the interface language of the moment, also after a
// switch since it came (a server's own text stays as it came). A text given as it is
// stays as it is.
class LoadError {
public:
    LoadError() = default;
    LoadError(QString text) : m_text(std::move(text)) { } // NOLINT: a ready text converts
    // The failure and its words; the shared failure text when `words` is not set.
    void setFailure(std::exception_ptr failure, std::function<QString(std::exception_ptr)> words = {});
    void clear() { *this = LoadError(); }
    bool isEmpty() const { return !m_failure && m_text.isEmpty(); }
    // The words now; a failure is never shown blank for want of words.
    QString text() const;
    operator QString() const { return text(); } // NOLINT: read where a text is meant
    friend bool operator==(const LoadError& error, const QString& text) { return error.text() == text; }

private:
    QString m_text;
    std::exception_ptr m_failure;
    std::function<QString(std::exception_ptr)> m_words;
};

// Calls the owner's `changed` on every switch of language while it lives (and not after
// the holder has gone): an error worded when read is read again.
class LanguageFollow {
public:
    LanguageFollow() = default;
    LanguageFollow(const LanguageFollow&) = delete;
    LanguageFollow& operator=(const LanguageFollow&) = delete;
    ~LanguageFollow();
    void follow(QObject* owner, std::function<void()> changed);

private:
    QMetaObject::Connection m_connection;
};

// One read that a screen shows while it runs: the number of its latest run (a newer run
// makes an older one's answer stale), whether it runs, and the error of the last run.
struct LoadSlot {
    int run = 0;
    bool loading = false;
    LoadError error;
    LanguageFollow language; // the owner hears of a switch of language while an error shows
};

// What one load of a slot needs. The lambdas that touch the owner (`store`, `changed`)
// run only while the owner is there; `fetch` may fill a local of the caller, who awaits
// the load.
struct LoadSteps {
    // The key the user needs; none when empty. Without it the load fails with the shared
    // "no permission" text and nothing is fetched.
    QString permission;
    // The read itself.
    std::function<QCoro::Task<>()> fetch;
    // The failure's words; the shared failure text when not set.
    std::function<QString(std::exception_ptr)> wordError;
    // Takes the answer (ok) or drops what was held (a failure), as the screen keeps it.
    std::function<void(bool ok)> store;
    // The owner's signal: emitted as the load starts and once as it ends, and again on
    // each switch of language while an error shows. So it only tells (the screen reads
    // its state again); what must happen once per load belongs elsewhere or is kept to
    // one run (`slot.run`).
    std::function<void()> changed;
};

// Runs one load into `slot`, a member of `owner`: loading on and the error cleared, the
// permission checked, the fetch awaited and its failure worded. An answer whose owner
// has gone, or that a newer load of the same slot has overtaken, is dropped; otherwise
// loading goes off, the error is kept, `store` takes the outcome and `changed` is
// emitted. A load whose company's database was put away meanwhile (a switch, a reset)
// ends as nothing read: `store(false)`, no error.
QCoro::Task<> runLoad(QObject* owner, LoadSlot* slot, LoadSteps steps);

} // namespace brovan
