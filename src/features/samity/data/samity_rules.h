#pragma once

#include "core/network/keyed_failure.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace brovan {

struct SamityMember;
struct SamitySavingsAccount;
struct SamityLoan;

// A savings rule the repository refuses with (its message ready and translated).
class SamitySavingsException : public KeyedFailure {
public:
    using KeyedFailure::KeyedFailure;
};

// A loan rule the repository refuses with.
class SamityLoanException : public KeyedFailure {
public:
    using KeyedFailure::KeyedFailure;
};

// The one failure of every samity server call, with its ready message.
class SamityException : public KeyedFailure {
public:
    using KeyedFailure::KeyedFailure;
    // The server's non-empty "message" text; no connection or any time-out: the
    // action could not be done offline; 403: no permission; else the status (or "—").
    // A failure that is no request error keeps its own text; a samity failure passes.
    static SamityException from(std::exception_ptr failure, const QString& action);
};

namespace samity {

// Half up to the paisa (through the shared rounding helper).
double money(double x);
// The day as the server reads it ("yyyy-MM-dd", local calendar day).
QString isoDay(const QDateTime& t);

enum class MemberStatusFilter { all, active, inactive };

// Members of the status (inactive: everything not "active") whose name, code, mobile or
// NID holds the trimmed, lower-cased search text; input order kept.
std::vector<SamityMember> filterMembers(const std::vector<SamityMember>& members, const QString& search,
    MemberStatusFilter status = MemberStatusFilter::all);
// The members' searchable texts (name, code, mobile, NID) lower-cased once per list, so
// that each keystroke only compares: build it when the delivered list changes.
class MemberSearchIndex {
public:
    MemberSearchIndex() = default;
    explicit MemberSearchIndex(const std::vector<SamityMember>& members);
    // As filterMembers over the list the index was built from (same order, same rule).
    std::vector<SamityMember> filter(
        const std::vector<SamityMember>& members, const QString& search, MemberStatusFilter status) const;
    // The same members as positions in that list, nothing copied: what a keystroke needs
    // (a member is some 460 bytes of texts; copying each match cost more than the search).
    std::vector<qsizetype> matches(const QString& search, MemberStatusFilter status) const;
    qsizetype size() const { return m_texts.size(); }

private:
    QStringList m_texts;
    std::vector<bool> m_active;
};

// The member's code, or the "code pending" text while the server has not given one.
QString memberCodeLabel(const SamityMember& member);

// Whether a text is exactly the given word (a status), compared in place: the length,
// then the characters as one block of known size. The figures compare a status in every
// row of lists of thousands, and QString's own == calls out to the library for each.
template <std::size_t N>
inline bool isWord(const QString& text, const char16_t (&word)[N])
{
    return text.size() == qsizetype(N - 1) && std::memcmp(text.constData(), word, (N - 1) * sizeof(char16_t)) == 0;
}

struct SamityRollup {
    int members = 0;
    int activeMembers = 0;
    double savingsBalance = 0;
    double loanDue = 0;
    bool operator==(const SamityRollup&) const = default;
};

SamityRollup rollupFor(const std::vector<SamityMember>& members, const std::vector<SamitySavingsAccount>& accounts,
    const std::vector<SamityLoan>& loans, const std::function<bool(const SamityMember&)>& selection);
SamityRollup branchRollup(const QString& branchRemoteId, const QSet<QString>& centerIds,
    const std::vector<SamityMember>& members, const std::vector<SamitySavingsAccount>& accounts,
    const std::vector<SamityLoan>& loans);
SamityRollup centerRollup(const QString& centerRemoteId, const std::vector<SamityMember>& members,
    const std::vector<SamitySavingsAccount>& accounts, const std::vector<SamityLoan>& loans);

enum class MaturityBucket { matured, dueSoon, settled };
struct MaturityEntry {
    qint64 accountId = 0;
    int days = 0;
};
std::vector<MaturityEntry> maturityList(
    const std::vector<SamitySavingsAccount>& accounts, MaturityBucket bucket, const QDate& today);
double maturityTotal(const std::vector<SamitySavingsAccount>& accounts, const std::vector<MaturityEntry>& list);
QString maturityLabel(int days);

// The label tables of the stored codes, by name: "member_type", "member_status",
// "savings_type", "interest_interval", "savings_account_status", "savings_txn_type",
// "loan_status", "loan_method", "installment_type", "installment_status".
QString samityLabel(const QString& table, const QString& code);
// 0 (Saturday) to 6 (Friday); anything else "—".
QString meetingDayLabel(std::optional<qint64> day);

} // namespace samity
} // namespace brovan
