#include "platform/file_dialogs.h"

#include <QFileDialog>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

static std::optional<QString> chosen(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QCoro::Task<std::optional<QString>> WidgetFileDialogs::openFile(QString title, QStringList nameFilters)
{
    co_return chosen(QFileDialog::getOpenFileName(nullptr, title, QString(), nameFilters.join(u";;"_s)));
}

QCoro::Task<std::optional<QString>> WidgetFileDialogs::saveFile(QString title, QString suggestedName, QStringList nameFilters)
{
    co_return chosen(QFileDialog::getSaveFileName(nullptr, title, suggestedName, nameFilters.join(u";;"_s)));
}

QCoro::Task<std::optional<QString>> WidgetFileDialogs::directory(QString title)
{
    co_return chosen(QFileDialog::getExistingDirectory(nullptr, title));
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
