#pragma once

#include <QCoroTask>

#include "core/ui/form_controller.h"
#include "core/ui/load_slot.h"
#include "features/team/data/team_repository.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// A list a team screen reads online beside its own (the roles, the catalogue): its rows,
// whether an answer is awaited, whether one ever came, and the last read's failure
// (worded when read: the owner tells of a switch of language).
template <class T>
struct TeamSideList {
    QList<T> rows;
    bool loading = false;
    bool loaded = false;
    LoadError error;
};

// The part the team screens share: the role list (the users' role choices and the
// roles screen), loaded online and kept on screen while a reload runs.
class TeamListController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY listChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY listChanged)
    Q_PROPERTY(QVariantList roles READ roles NOTIFY rolesChanged)
    Q_PROPERTY(bool rolesLoading READ rolesLoading NOTIFY rolesChanged)
    Q_PROPERTY(QString rolesError READ rolesError NOTIFY rolesChanged)
    Q_PROPERTY(bool canManageUsers READ canManageUsers NOTIFY accessChanged)
    Q_PROPERTY(bool canManageRoles READ canManageRoles NOTIFY accessChanged)
    Q_PROPERTY(bool canManageSettings READ canManageSettings NOTIFY accessChanged)
public:
    explicit TeamListController(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    QString loadError() const { return m_loadError.text(); }
    QVariantList roles() const;
    bool rolesLoading() const { return m_roles.loading; }
    QString rolesError() const { return m_roles.error.text(); }
    const QList<TeamRole>& roleList() const { return m_roles.rows; }
    static bool canManageUsers();
    static bool canManageRoles();
    static bool canManageSettings();

    Q_INVOKABLE void reloadRoles();

signals:
    void listChanged();
    void rolesChanged();
    void accessChanged();

protected:
    void setLoading(bool on, LoadError error = {});
    QCoro::Task<> loadRoles();
    // Reads the screen's own list (`read()`) into `into`: loading shows only until the
    // first answer, a failure keeps the rows on screen and is the load error in `word`'s
    // words. A controller gone meanwhile is left alone; an answer for a session that has
    // ended is not kept, and the list is read again for the session there is now.
    template <class Read, class Rows>
    QCoro::Task<> loadList(Read read, Rows& into, QString (*word)(std::exception_ptr));
    // Another company's file was opened: the screen drops its own records and reads them
    // for the company signed in now (the roles are dropped already).
    virtual void readAgain() { }

    TeamRepository& m_repository;
    bool m_loading = false;
    LoadError m_loadError; // worded when read: a switch of language tells listChanged
    bool m_everLoaded = false;

private:
    TeamSideList<TeamRole> m_roles;
};

// The users screen: the list, the new-user form and the edit panel's save and reset.
class TeamUsersController : public TeamListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList users READ users NOTIFY listChanged)
public:
    explicit TeamUsersController(QObject* parent = nullptr);

    // {id, email, fullName, title, initial, roleId, displayRole, isActive}
    QVariantList users() const;
    Q_INVOKABLE QVariantMap user(const QString& id) const;
    // The row is the signed-in user's own: its role and active flag are not his to change.
    static bool isSignedInUser(const QString& userId);

    Q_INVOKABLE void reload();
    Q_INVOKABLE void create(const QString& email, const QString& fullName, const QString& password, const QString& roleId);
    Q_INVOKABLE void save(const QString& userId, bool isActive, const QString& roleId);
    // False (the dialog stays open with the hint) for fewer than 6 characters.
    Q_INVOKABLE bool passwordAccepted(const QString& password) const { return password.size() >= 6; }
    Q_INVOKABLE void resetPassword(const QString& userId, const QString& password);

signals:
    void created();

private:
    void readAgain() override;
    QCoro::Task<> load();
    QCoro::Task<> createAsync(QString email, QString fullName, QString password, QString roleId);
    QCoro::Task<> saveAsync(QString userId, bool isActive, QString roleId);
    QCoro::Task<> resetAsync(QString userId, QString password);

    QList<TeamUser> m_users;
};

// The roles screen: the role cards, the catalogue, the editor's save and the deletion.
class TeamRolesController : public TeamListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList catalogue READ catalogue NOTIFY catalogueChanged)
    Q_PROPERTY(bool catalogueLoading READ catalogueLoading NOTIFY catalogueChanged)
    Q_PROPERTY(QString catalogueError READ catalogueError NOTIFY catalogueChanged)
public:
    explicit TeamRolesController(QObject* parent = nullptr);

    // {key, label, permissions: [{key, label}]}: labels in the page's language
    QVariantList catalogue() const;
    bool catalogueLoading() const { return m_catalogue.loading; }
    QString catalogueError() const { return m_catalogue.error.text(); }

    Q_INVOKABLE QVariantMap role(const QString& id) const;
    Q_INVOKABLE void reload() { reloadRoles(); }
    Q_INVOKABLE void reloadCatalogue();
    // The editor's set in its order: ticking puts the key last, unticking removes it.
    Q_INVOKABLE static QStringList toggled(const QStringList& selected, const QString& key, bool on);
    // How many of the module's keys are in the set.
    Q_INVOKABLE static int countIn(const QVariantList& permissions, const QStringList& selected);
    // An empty id saves a new role.
    Q_INVOKABLE void save(const QString& roleId, const QString& name, const QString& nameBn, const QStringList& permissions);
    // {title, text} of the delete question.
    Q_INVOKABLE QVariantMap deleteQuestion(const QString& roleId) const;
    Q_INVOKABLE void remove(const QString& roleId);

signals:
    void catalogueChanged();
    void roleSaved(bool created);
    void roleDeleted(const QString& roleId);

private:
    void readAgain() override;
    QCoro::Task<> loadCatalogue();
    QCoro::Task<> saveAsync(QString roleId, QString name, QString nameBn, QStringList permissions);
    QCoro::Task<> removeAsync(QString roleId);

    TeamSideList<CatalogModule> m_catalogue;
};

// The branches screen: the list, the branch form and the main branch.
class BranchesController : public TeamListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList branches READ branches NOTIFY listChanged)
    Q_PROPERTY(bool settingDefault READ settingDefault NOTIFY settingDefaultChanged)
public:
    explicit BranchesController(QObject* parent = nullptr);

    // {id, code, name, nameBn, address, phone, title, subtitle, isDefault}
    QVariantList branches() const;
    Q_INVOKABLE QVariantMap branch(const QString& id) const;
    bool settingDefault() const { return m_settingDefault; }

    Q_INVOKABLE void reload();
    // An empty id saves a new branch.
    Q_INVOKABLE void save(const QString& branchId, const QString& code, const QString& name, const QString& nameBn,
        const QString& address, const QString& phone);
    Q_INVOKABLE void setDefault(const QString& branchId);

signals:
    void branchSaved(bool created);
    void settingDefaultChanged();

private:
    void readAgain() override;
    QCoro::Task<> load();
    QCoro::Task<> saveAsync(QString branchId, BranchForm form);
    QCoro::Task<> setDefaultAsync(QString branchId);

    QList<TeamBranch> m_branches;
    bool m_settingDefault = false;
};

} // namespace brovan
