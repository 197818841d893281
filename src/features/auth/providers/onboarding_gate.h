#pragma once

#include "core/access/session_profile.h"
#include "core/utils/cpp_owned_singleton.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>


namespace brovan {

// A company set-up still owed, for one tenant, with what the wizard may propose.
struct OnboardingOwed {
    QString tenant;
    std::optional<QString> name;
    std::optional<QString> phone;
    bool operator==(const OnboardingOwed&) const = default;
};

// Whether the signed-in company still owes its set-up. Asked only after a sign-in or
// signup (never at start-up); the root view shows the wizard while the record names
// the current tenant. Lives for the process; not stored.
class OnboardingGate final : public QObject, public CppOwnedSingleton<OnboardingGate> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool owedForCurrentTenant READ owedForCurrentTenant NOTIFY changed)
    Q_PROPERTY(QString proposedName READ proposedName NOTIFY changed)
    Q_PROPERTY(QString proposedPhone READ proposedPhone NOTIFY changed)
public:
    static OnboardingGate& instance();

    static std::optional<OnboardingOwed> owed() { return instance().m_owed; }
    static void setOwed(std::optional<OnboardingOwed> owed);
    static QCoro::Task<> checkAfterAuth(std::optional<QString> phone, std::optional<QString> name = std::nullopt);
    static bool canComplete(const SessionProfile& profile);
    static QCoro::Task<bool> tenantNeedsOnboarding();
    static bool showsFor(const std::optional<OnboardingOwed>& owed, const std::optional<QString>& tenantSlug);

    bool owedForCurrentTenant() const;
    QString proposedName() const { return m_owed && m_owed->name ? *m_owed->name : QString(); }
    QString proposedPhone() const { return m_owed && m_owed->phone ? *m_owed->phone : QString(); }
    // "Later": the shell at once; asked again after the next sign-in.
    Q_INVOKABLE void postpone() { setOwed(std::nullopt); }

signals:
    void changed();

private:
    explicit OnboardingGate(QObject* parent = nullptr);
    std::optional<OnboardingOwed> m_owed;
};

} // namespace brovan
