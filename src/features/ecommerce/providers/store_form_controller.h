#pragma once

#include "core/ui/form_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// What the store's form screens share: `accessChanged` follows the signed-in user's
// permissions (each screen's own permission properties notify with it), and `filtered`
// is the input filter of their typed fields. `databaseChanged` tells that the rows of
// the open file are no longer the ones the screen's local ids name (another company's
// file, a reset that emptied it): an editor or question open for a row lets it go.
class StoreFormController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    // Whether the user may manage the store ("ecommerce.store.manage"), the key most of
    // the store's screens check for their writes.
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    explicit StoreFormController(QObject* parent = nullptr);

    bool canManage() const;

    // What the field keeps of an edit: the leading part of the text that matches its
    // kind ("decimal", "signed", "digits" or "slug").
    Q_INVOKABLE QString filtered(const QString& text, const QString& kind) const;

signals:
    void accessChanged();
    void databaseChanged();

protected:
    // An editor's save, which closes the editor once it went through: a new row's
    // `create` (its failure worded by `wordCreateFailure`), or an edit's `update`, which
    // is refused in words of its own. Either tells `success`.
    template <class Create, class Update>
    QCoro::Task<void> saveNewOrEdit(bool isNew, Create create, Update update, QString success,
        std::function<QString(std::exception_ptr)> wordCreateFailure)
    {
        if (isNew)
            co_await runWrite(std::move(create),
                {.success = std::move(success), .wordFailure = std::move(wordCreateFailure), .saved = QVariant()});
        else
            co_await runRefusableWrite(std::move(update), {.success = std::move(success), .saved = QVariant()});
    }
};

} // namespace brovan
