/*
 * Fills and saves the personal fields of one employee and sends a new photo. openForm() keeps its
 * start values in m_loaded, and saveFormAsync() compares the edited values with them, so
 * openForm() has to run before a save. The photo takes its own path: a file is picked, scaled and
 * uploaded, and the address that comes back is stored on the row. Both paths end in
 * updateServiceBook().
 */
#include "features/hr/providers/service_book_controller.h"

#include "core/utils/assign.h"
#include "features/hr/providers/employee_view.h"
#include "core/database/scope_ticket.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/data/service_book_api.h"
#include "features/hr/providers/hr_provider.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_people_controllers {

// A missing or invalid time becomes a null QVariant, which dateOf() turns back into no date.
QVariant dateValue(const std::optional<QDateTime>& t)
{
    return t && t->isValid() ? QVariant(BusinessDay::dayOf(*t)) : QVariant();
}

std::optional<QDateTime> dateOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    // A QDateTime goes through BusinessDay as in dateValue(), so both directions settle on the
    // same day. Other types are read with toDate(), and what gives no valid date ends as no date.
    QDate d = v.metaType().id() == QMetaType::QDateTime ? BusinessDay::dayOf(v.toDateTime()) : v.toDate();
    if (!d.isValid())
        return std::nullopt;
    return d.startOfDay();
}

} // namespace hr_people_controllers

namespace hpc = hr_people_controllers;

ServiceBookController::ServiceBookController(QObject* parent) : FormController(parent) { }

void ServiceBookController::setEmployeeId(qint64 id)
{
    if (assignIfChanged(m_employeeId, id))
        emit employeeChanged();
}

std::optional<Employee> ServiceBookController::row() const
{
    return hpc::findEmployee(HrProviders::employeesStreamProvider(std::nullopt)->value(), m_employeeId);
}

QVariantMap ServiceBookController::openForm()
{
    // Cleared before the lookup, so that an employee who is not found leaves no values of an
    // earlier one behind.
    m_loaded.clear();
    const auto e = row();
    if (!e)
        return {};
    const auto s = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    m_loaded = QVariantMap{{u"father"_s, s(e->fatherName)}, {u"mother"_s, s(e->motherName)},
        {u"bloodGroup"_s, s(e->bloodGroup)}, {u"gender"_s, s(e->gender)},
        {u"emergencyName"_s, s(e->emergencyContactName)}, {u"emergencyPhone"_s, s(e->emergencyContactPhone)},
        {u"presentAddress"_s, s(e->presentAddress)}, {u"permanentAddress"_s, s(e->permanentAddress)},
        {u"dateOfBirth"_s, hpc::dateValue(e->dateOfBirth)}, {u"probationEnd"_s, hpc::dateValue(e->probationEndDate)},
        {u"contractEnd"_s, hpc::dateValue(e->contractEndDate)}};
    return m_loaded;
}

EmployeesCompanion ServiceBookController::changedColumns(const QVariantMap& loaded, const QVariantMap& edited, QStringList* names)
{
    EmployeesCompanion c;
    const auto text = [&](const char* key, Value<std::optional<QString>>& column) {
        const QString k = QString::fromLatin1(key);
        const QString now = edited.value(k).toString().trimmed();
        if (now == loaded.value(k).toString().trimmed())
            return;
        // An emptied field still assigns the column, with no value in it, which is not the same as
        // leaving the column untouched. "Ali" edited to "  " trims to "" and sets none; "Ali"
        // edited to "Ali " is equal after trimming and returns above.
        column = now.isEmpty() ? std::optional<QString>() : std::optional<QString>(now);
        if (names)
            names->append(k);
    };
    const auto date = [&](const char* key, Value<std::optional<QDateTime>>& column) {
        const QString k = QString::fromLatin1(key);
        const auto now = hpc::dateOf(edited.value(k));
        const auto was = hpc::dateOf(loaded.value(k));
        // dateOf() has cut both sides to the start of their day, so two values on the same day are
        // equal whatever their type or time.
        if (now == was)
            return;
        column = now;
        if (names)
            names->append(k);
    };
    // The keys must match those of openForm(): a key missing from one map reads as empty there and
    // would look like an edit.
    text("father", c.fatherName);
    text("mother", c.motherName);
    text("bloodGroup", c.bloodGroup);
    text("gender", c.gender);
    date("dateOfBirth", c.dateOfBirth);
    text("emergencyName", c.emergencyContactName);
    text("emergencyPhone", c.emergencyContactPhone);
    text("presentAddress", c.presentAddress);
    text("permanentAddress", c.permanentAddress);
    date("probationEnd", c.probationEndDate);
    date("contractEnd", c.contractEndDate);
    return c;
}

void ServiceBookController::saveForm(const QVariantMap& values)
{
    saveFormAsync(values);
}

QCoro::Task<bool> ServiceBookController::saveFormAsync(QVariantMap values)
{
    if (busy())
        co_return false;
    QStringList changed;
    const EmployeesCompanion changes = changedColumns(m_loaded, values, &changed);
    m_loaded.clear();
    // An unchanged form writes and queues nothing.
    if (changed.isEmpty())
        co_return true;
    co_return co_await runWrite(
        [id = m_employeeId, changes]() -> QCoro::Task<> {
            // The id was copied when the save began, so a change of employee during the wait does
            // not move the write to another row.
            co_await HrProviders::hrServiceProvider().updateServiceBook(id, changes);
        },
        {.success = t(u"ui_hr.service_book.saved"_s), .failureKey = u"auto.save_failed"_s});
}

void ServiceBookController::pickPhoto()
{
    pickAndUpload();
}

QCoro::Task<> ServiceBookController::pickAndUpload()
{
    if (m_uploading)
        co_return;
    const auto e = row();
    // Tested before the dialog opens, so no file is picked in vain. uploadPhoto() tests again, as
    // the row can change while the dialog is open.
    if (!e || !e->remoteId) {
        showError(t(u"ui_hr.service_book.photo_after_sync"_s));
        co_return;
    }
    // The page can be closed while the dialog waits; the guard is tested before any member is used
    // again.
    QPointer guard{this};
    const QString title = t(u"ui_hr.service_book.photo_label"_s);
    // Both spellings are listed because some platforms match file name patterns by case.
    const QStringList filters{title + u" (*.jpg *.jpeg *.png *.webp *.JPG *.JPEG *.PNG *.WEBP)"_s};
    const auto chosen = co_await Platform::fileDialogs().openFile(title, filters);
    if (!guard || !chosen)
        co_return;
    co_await uploadPhoto(*chosen);
}

QCoro::Task<bool> ServiceBookController::uploadPhoto(QString path)
{
    if (m_uploading)
        co_return false;
    const auto e = row();
    if (!e || !e->remoteId) {
        showError(t(u"ui_hr.service_book.photo_after_sync"_s));
        co_return false;
    }
    // Copied before the upload waits: the address belongs to the employee shown at the start, even
    // if another is chosen meanwhile.
    const qint64 id = m_employeeId;
    QPointer guard{this};
    // The local id is this company's: once the user has signed out or moved to another
    // company it names someone else's row, which must not take the address.
    const ScopeTicket session;
    // Raised before the first wait, so a second call made during the upload turns back at the top.
    m_uploading = true;
    emit uploadingChanged();
    // The picked image goes up as the gallery picker hands it over: at most 1280 wide,
    // JPEG at 85. The checks then hold for what is sent. A file that is no readable
    // image goes to the checks as it is (its type is refused there).
    const std::optional<QString> scaled = ServiceBookApi::scaledPhotoCopy(path);
    std::optional<QString> failure;
    try {
        const QString url = co_await ServiceBookApi{}.uploadEmployeePhoto(scaled.value_or(path));
        // Stands between the upload and the write, since the session can change during that wait.
        session.check();
        EmployeesCompanion only;
        only.photoUrl = std::optional<QString>(url);
        co_await HrProviders::hrServiceProvider().updateServiceBook(id, only);
    } catch (const ServiceBookException& refused) {
        // A ServiceBookException brings its own sentence, shown as it is; other exceptions are
        // worded by hrErrorMessage() below.
        failure = refused.message();
    } catch (const std::exception&) {
        failure = t(u"ui_hr.service_book.photo_failed"_s, {{u"error"_s, hrErrorMessage(std::current_exception())}});
    }
    // Removes the scaled copy together with its folder, after success and failure alike. It comes
    // before the guard test because it needs no member and must also happen when the controller is
    // gone.
    if (scaled)
        QDir(QFileInfo(*scaled).absolutePath()).removeRecursively();
    // Without the controller the result can still be returned, but no member may be touched and no
    // signal sent.
    if (!guard)
        co_return !failure;
    m_uploading = false;
    emit uploadingChanged();
    if (failure)
        showError(*failure);
    else
        showSuccess(t(u"ui_hr.service_book.photo_saved"_s));
    co_return !failure;
}

} // namespace brovan
