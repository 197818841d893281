#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace brovan {

class ApiClient;

// The error of every team call. One made from a failure of the HTTP client (or of an
// unknown kind) is worded whenever it is read, so a screen's error line follows a switch
// of language; one made from a text keeps that text.
class TeamException final : public std::exception {
public:
    explicit TeamException(QString message, bool fromClient = false)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_fromClient(fromClient)
    {
    }
    // The words now.
    QString message() const;
    // The HTTP client reported the failure (the server refused, or could not be reached).
    bool fromClient() const { return m_fromClient; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    // First rule that holds: the server's "message" (a text, or a list joined by ", ");
    // a 403 answer: no permission; no connection or none within the connect time-out;
    // any other request failure by its status ("—" without an answer); any other
    // error by its own text (a TeamException passes through unchanged).
    static TeamException from(std::exception_ptr failure);

private:
    QString m_message;
    QByteArray m_utf8;
    bool m_fromClient = false;
    std::exception_ptr m_cause; // set: the message is worded from it when read
};

// One user account of the company.
struct TeamUser {
    QString id;
    QString email;
    QString fullName;
    std::optional<QString> fullNameBn;
    std::optional<QString> roleId;
    std::optional<QString> roleName;
    std::optional<QString> roleNameBn;
    QString role; // the role's code ("tenant_admin" for the owner)
    bool isActive = true;

    static TeamUser fromJson(const QJsonObject& json);
    // The role's label: its name in the page's language, else the owner's label for
    // "tenant_admin", else the code as it is.
    QString displayRole() const;
};

// A named set of permission keys.
struct TeamRole {
    QString id;
    QString name;
    std::optional<QString> nameBn;
    bool isSystem = false;
    QStringList permissions;
    int userCount = 0;

    static TeamRole fromJson(const QJsonObject& json);
};

struct CatalogPermission {
    QString key;
    QString label;
    QString labelBn;
};

// One group of the permission catalogue.
struct CatalogModule {
    QString key;
    QString label;
    QString labelBn;
    QList<CatalogPermission> permissions;
};

// One branch of the company; the default one is its main branch.
struct TeamBranch {
    QString id;
    QString code;
    QString name;
    std::optional<QString> nameBn;
    std::optional<QString> address;
    std::optional<QString> phone;
    bool isDefault = false;

    static TeamBranch fromJson(const QJsonObject& json);
};

// What the branch form holds (texts as typed).
struct BranchForm {
    QString code;
    QString name;
    QString nameBn;
    QString address;
    QString phone;
};

// The company's team and branches on the server: everything online, nothing stored
// here. Every failure is a TeamException. Values go as they are passed (the screens
// trim and check), ids as one encoded path segment.
class TeamRepository {
public:
    explicit TeamRepository(ApiClient& api) : m_api(api) { }
    static TeamRepository& instance();

    QCoro::Task<QList<TeamUser>> listUsers();
    QCoro::Task<> createUser(QString email, QString fullName, QString password, std::optional<QString> roleId);
    QCoro::Task<> updateUser(QString userId, bool isActive, std::optional<QString> roleId);
    QCoro::Task<> resetPassword(QString userId, QString newPassword);

    QCoro::Task<QList<TeamRole>> listRoles();
    QCoro::Task<> createRole(QString name, QString nameBn, QStringList permissions);
    QCoro::Task<> updateRole(QString roleId, QString name, QString nameBn, QStringList permissions);
    QCoro::Task<> deleteRole(QString roleId);
    QCoro::Task<QList<CatalogModule>> permissionCatalog();

    QCoro::Task<QList<TeamBranch>> listBranches();
    // A new branch: code and name, and each optional field only when it holds text.
    QCoro::Task<> createBranch(BranchForm form);
    // The fields that differ from the branch as loaded, trimmed; an optional field
    // emptied goes as "" so that the server clears it. False: nothing changed, nothing sent.
    QCoro::Task<bool> updateBranch(TeamBranch loaded, BranchForm form);
    QCoro::Task<> setDefaultBranch(QString branchId);

    // The bodies, for the tests of what is sent.
    static QJsonObject createUserBody(const QString& email, const QString& fullName, const QString& password,
        const std::optional<QString>& roleId);
    static QJsonObject roleBody(const QString& name, const QString& nameBn, const QStringList& permissions);
    static QJsonObject newBranchBody(const BranchForm& form);
    static QJsonObject branchChanges(const TeamBranch& loaded, const BranchForm& form);

    // The answers' readers (the list shapes the server sends).
    static QList<TeamUser> readUsers(const QJsonValue& payload);
    static QList<TeamRole> readRoles(const QJsonValue& payload);
    static QList<CatalogModule> readCatalog(const QJsonValue& payload);
    static QList<TeamBranch> readBranches(const QJsonValue& payload);

private:
    ApiClient& m_api;
};

} // namespace brovan
