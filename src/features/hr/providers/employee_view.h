#pragma once

#include "core/database/generated/hr.g.h"

#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace brovan {

class RemoteValue;

// The staff register's search: texts folded once per delivered list, so a keystroke
// over thousands of employees costs substring tests only. QString::toLower, never SQL
// lower(), so Bengali names fold as the user sees them.
class EmployeeSearchIndex {
public:
    void reset(const std::vector<Employee>& rows);
    const std::vector<Employee>& rows() const { return m_rows; }
    // The list's search: the text as typed (not trimmed) lower-cased, in the full name,
    // then the designation, then the number; blanks only (or nothing) keep every row.
    std::vector<int> listMatches(const QString& typed) const;
    // The picker's: employees with a server id only; the text trimmed and lower-cased,
    // in the full name, the Bengali name, the number, the mobile as stored or the
    // designation.
    std::vector<int> pickerMatches(const QString& typed) const;
    // The staff list's row of each employee, made the first time a search shows it and
    // kept until the next reset or a change of the page's language (its labels): a
    // keystroke then copies shared rows instead of building a map per match.
    std::vector<QVariant>& listRowCache(const QString& language) const;
    // The same for the picker's rows (their name is in the page's language).
    std::vector<QVariant>& pickerRowCache(const QString& language) const;

private:
    struct Folded {
        QString name, nameBn, designation, number;
    };
    std::vector<Employee> m_rows;
    std::vector<Folded> m_folded;
    mutable std::vector<QVariant> m_listRows, m_pickerRows;
    mutable QString m_listLanguage, m_pickerLanguage;
};

// Pure form of the picker's filter.
std::vector<Employee> filterEmployees(const std::vector<Employee>& employees, const QString& query);
// The shown texts of the employee's status and employment type (a value outside the
// tables is shown as stored).
QString employeeStatusLabel(const QString& status);
QString employmentTypeLabel(const QString& type);
QString reviewStatusLabel(const QString& status);
// An employee row for the views: every field the people screens show, dates as texts.
QVariantMap employeeViewMap(const Employee& e);
// The picker's employee map carries the company it was chosen in (the scope's digest):
// its server id names an employee of that company alone, so a form left open across a
// switch must not write or send it for the company signed in since.
void stampChosenCompany(QVariantMap& employee);
// Whether the map was chosen in the company signed in now (a map without the stamp is
// taken as it is).
bool chosenInThisCompany(const QVariantMap& employee);
// The badge letter of an employee's shown name: its first character upper-cased, "?"
// for none.
QString employeeInitial(const QString& shownName);
// A stored amount as the edit form opens it: exact (1500.5 stays 1500.5), no grouping.
QString storedAmountText(double value);

// What the people screens' controllers share among themselves.
namespace hr_people_controllers {

QString tr(const QString& key, const QVariantMap& args = {});
std::optional<Employee> findEmployee(const std::vector<Employee>& rows, qint64 id);
// A server card's state: {state: none | loading | ready | failed, error}.
QVariantMap cardState(RemoteValue* v);

} // namespace hr_people_controllers

} // namespace brovan
