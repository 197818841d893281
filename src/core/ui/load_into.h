#pragma once

#include "core/ui/load_slot.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace brovan {

// What a screen holds of a value it reads whole (its rows, a report) when a load of it
// did not go through: a failure, or an answer for a company whose file was put away
// meanwhile (that company's, not the one open now).
enum class NotRead {
    Empty, // nothing: a value-initialised one
    KeepShown, // what it showed before
};

// The parts of such a load besides its read, as in LoadSteps.
struct HeldLoad {
    QString permission;
    std::function<QString(std::exception_ptr)> wordError;
    std::function<void()> changed;
    NotRead notRead = NotRead::Empty;
};

// Runs one load into `slot` (see runLoad) whose `read()` gives the value, awaited:
// `held`, a member of `owner`, takes it when the load went through, and follows
// `steps.notRead` when not.
template <class T, class Read>
QCoro::Task<> loadInto(QObject* owner, LoadSlot* slot, T* held, Read read, HeldLoad steps)
{
    T answer{};
    const NotRead notRead = steps.notRead;
    co_await runLoad(owner, slot,
        {.permission = std::move(steps.permission),
            .fetch = [&answer, read = std::move(read)]() -> QCoro::Task<> { answer = co_await read(); },
            .wordError = std::move(steps.wordError),
            .store =
                [held, &answer, notRead](bool ok) {
                    if (ok)
                        *held = std::move(answer);
                    else if (notRead == NotRead::Empty)
                        *held = T{};
                },
            .changed = std::move(steps.changed)});
}

// As loadInto, for a list the screen shows as rows: `read()` gives its records, `rowOf`
// makes each record's row, in their order.
template <class Read, class RowOf>
QCoro::Task<> loadRows(QObject* owner, LoadSlot* slot, QVariantList* held, Read read, RowOf rowOf, HeldLoad steps)
{
    return loadInto(
        owner, slot, held,
        [read = std::move(read), rowOf = std::move(rowOf)]() -> QCoro::Task<QVariantList> {
            const auto records = co_await read();
            QVariantList rows;
            rows.reserve(qsizetype(records.size()));
            for (const auto& record : records)
                rows.append(rowOf(record));
            co_return rows;
        },
        std::move(steps));
}

// As loadRows, for a list the server gives by status: `list` reads the records of
// `status` (every status when none) from `Repo::shared()`.
template <class Repo, class Record, class RowOf>
QCoro::Task<> loadRowsOfStatus(QObject* owner, LoadSlot* slot, QVariantList* held, std::optional<QString> status,
    QCoro::Task<QList<Record>> (Repo::*list)(std::optional<QString>) const, RowOf rowOf, HeldLoad steps)
{
    return loadRows(
        owner, slot, held,
        [status = std::move(status), list]() -> QCoro::Task<QList<Record>> {
            // Awaited here: the repository is a temporary that must outlive its request.
            co_return co_await (Repo::shared().*list)(status);
        },
        std::move(rowOf), std::move(steps));
}

} // namespace brovan
