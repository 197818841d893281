#include "platform/file_dialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

#ifdef _WIN32
#include "platform/windows/win_single_instance.h"

#include <QWindow>
#include <memory>
#endif

using namespace Qt::Literals::StringLiterals;

namespace brovan {

static std::optional<QString> chosen(const QStringList& paths)
{
    if (paths.isEmpty() || paths.constFirst().isEmpty())
        return std::nullopt;
    return paths.constFirst();
}

// Qt's own dialog, asking what the program asks: one file or several, a name to save
// under, or a folder (folders alone shown then).
static void askFor(QFileDialog& dialog, QFileDialog::FileMode mode, QFileDialog::AcceptMode accept,
    const QString& suggestedName)
{
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
}

// What the dialog answers: nothing when cancelled.
static QStringList answerOf(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

#ifndef _WIN32
// The file list's dates and sizes in the page's language and digits. Qt's own model writes
// them in the machine's locale whatever language the program runs in; the program keeps
// the default locale on the page's language.
class PageLocaleFiles final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole && (index.column() == 1 || index.column() == 3)) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == 3)
                return QLocale().toString(files->lastModified(source), u"dd-MM-yyyy hh:mm"_s);
            if (!files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt's own dialog where the platform has none of its own: its texts come from the
// program's catalogue, its dates and sizes from the page's locale.
static QStringList askInPagesLanguage(QFileDialog::FileMode mode, QFileDialog::AcceptMode accept, const QString& title,
    const QString& suggestedName, const QStringList& nameFilters)
{
    QFileDialog dialog(nullptr, title, QString(), nameFilters.join(u";;"_s));
    askFor(dialog, mode, accept, suggestedName);
    dialog.setProxyModel(new PageLocaleFiles(&dialog)); // ignored by a native dialog
    return answerOf(dialog);
}
#endif

#ifdef _WIN32
// On Windows the main window is the host program's runner, and the Qt window only its
// child: the dialog is owned by the runner (found by its class and title), so that it
// stays above the main window and keeps it modal like any owned dialog.
static QStringList askOwnedByRunner(QFileDialog::FileMode mode, QFileDialog::AcceptMode accept, const QString& title,
    const QString& suggestedName, const QStringList& nameFilters)
{
    QFileDialog dialog(nullptr, title, QString(), nameFilters.join(u";;"_s));
    askFor(dialog, mode, accept, suggestedName);
    std::unique_ptr<QWindow> owner;
    if (HWND runner = win32::findRunnerWindowOfThisProcess()) {
        owner.reset(QWindow::fromWinId(WId(runner)));
        dialog.winId(); // the dialog's own window, which the owner is set on
        if (QWindow* own = dialog.windowHandle())
            own->setTransientParent(owner.get());
    }
    return answerOf(dialog);
}
#endif

// The dialog of this platform.
static QStringList ask(QFileDialog::FileMode mode, QFileDialog::AcceptMode accept, const QString& title,
    const QString& suggestedName, const QStringList& nameFilters)
{
#ifdef _WIN32
    return askOwnedByRunner(mode, accept, title, suggestedName, nameFilters);
#else
    return askInPagesLanguage(mode, accept, title, suggestedName, nameFilters);
#endif
}

QCoro::Task<std::optional<QString>> WidgetFileDialogs::openFile(QString title, QStringList nameFilters)
{
    co_return chosen(ask(QFileDialog::ExistingFile, QFileDialog::AcceptOpen, title, {}, nameFilters));
}

QCoro::Task<QStringList> WidgetFileDialogs::openFiles(QString title, QStringList nameFilters)
{
    QStringList paths = ask(QFileDialog::ExistingFiles, QFileDialog::AcceptOpen, title, {}, nameFilters);
    paths.removeAll(QString());
    co_return paths;
}

QCoro::Task<std::optional<QString>> WidgetFileDialogs::saveFile(QString title, QString suggestedName, QStringList nameFilters)
{
    co_return chosen(ask(QFileDialog::AnyFile, QFileDialog::AcceptSave, title, suggestedName, nameFilters));
}

QCoro::Task<std::optional<QString>> WidgetFileDialogs::directory(QString title)
{
    co_return chosen(ask(QFileDialog::Directory, QFileDialog::AcceptOpen, title, {}, {}));
}

std::optional<QString> FakeFileDialogs::next()
{
    if (answers.isEmpty())
        return std::nullopt;
    return answers.takeFirst();
}

QCoro::Task<std::optional<QString>> FakeFileDialogs::openFile(QString title, QStringList nameFilters)
{
    asked.append({u"open"_s, title, QString(), nameFilters});
    co_return next();
}

QCoro::Task<QStringList> FakeFileDialogs::openFiles(QString title, QStringList nameFilters)
{
    asked.append({u"openFiles"_s, title, QString(), nameFilters});
    co_return fileListAnswers.isEmpty() ? QStringList() : fileListAnswers.takeFirst();
}

QCoro::Task<std::optional<QString>> FakeFileDialogs::saveFile(QString title, QString suggestedName, QStringList nameFilters)
{
    asked.append({u"save"_s, title, suggestedName, nameFilters});
    co_return next();
}

QCoro::Task<std::optional<QString>> FakeFileDialogs::directory(QString title)
{
    asked.append({u"directory"_s, title, QString(), {}});
    co_return next();
}

} // namespace brovan
