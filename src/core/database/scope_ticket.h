#pragma once

#include <QObject>
#include <QPointer>
#include <stdexcept>

namespace brovan {

// Work begun for one session and one database scope met their end on its way.
class ScopeEnded final : public std::runtime_error {
public:
    ScopeEnded() : std::runtime_error("the session or the database this work began under has ended") { }
};

// What a coroutine holds while it waits: the session and the database scope it began
// under, and (when given) the object it works for, as a QPointer guards an object. A
// sign-out, a new sign-in, a company switch, a reset that empties the database and the
// database object's end each end every ticket taken before them, so work that resumes
// after an await checks its ticket before it touches the database, the tokens, the
// session or its owner, and drops its result when the ticket no longer holds: an
// answer to the old session never reaches the new one's file or credentials, nor a
// database that is gone.
class ScopeTicket {
public:
    ScopeTicket() : m_session(currentSession()), m_scope(currentScope()) { }
    explicit ScopeTicket(const QObject* owner)
        : m_owner(owner), m_watchesOwner(true), m_session(currentSession()), m_scope(currentScope())
    {
    }

    // The session, the scope and the owner are the ones it was taken under.
    bool holds() const
    {
        return m_session == currentSession() && m_scope == currentScope() && (!m_watchesOwner || m_owner);
    }
    explicit operator bool() const { return holds(); }
    // The scope and the owner are the ones it was taken under, whatever the session: for
    // work whose own answer ended the session (a refused token that signed out).
    bool holdsScope() const { return m_scope == currentScope() && (!m_watchesOwner || m_owner); }
    // Throws ScopeEnded when it no longer holds.
    void check() const
    {
        if (!holds())
            throw ScopeEnded();
    }
    // For the work that emptied the database itself (a pull meeting the server's reset):
    // it goes on in the emptied scope, unless the session ended too.
    void adoptOwnReset() { m_scope = currentScope(); }

    // On the owner's thread, as the change begins. A session ends with a sign-out, a
    // new sign-in, a company switch and the database object's end; a scope ends with a
    // reset that empties the database, a database put in its place, a move to another
    // company's file and the database object's end.
    static void endSession();
    static void endScope();
    static quint64 currentSession();
    static quint64 currentScope();

private:
    QPointer<const QObject> m_owner;
    bool m_watchesOwner = false;
    quint64 m_session;
    quint64 m_scope;
};

// What work holds that answers to the session alone, whatever file it writes to (a
// request sent under the session's token, an answer told to the signed-in user): taken
// when the work starts, asked after each await. A sign-out, a new sign-in, a company
// switch and the database object's end each end every one taken before them.
class SessionTicket {
public:
    SessionTicket() : m_session(ScopeTicket::currentSession()) { }

    // The session is the one it was taken under.
    bool holds() const { return m_session == ScopeTicket::currentSession(); }
    bool operator()() const { return holds(); }
    explicit operator bool() const { return holds(); }
    // Throws ScopeEnded when it no longer holds.
    void check() const
    {
        if (!holds())
            throw ScopeEnded();
    }

private:
    quint64 m_session;
};

} // namespace brovan
