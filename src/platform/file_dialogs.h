#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brovan {

// Open and save dialogs. Every call gives the chosen path, or none when cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // nameFilters in Qt's form: "CSV files (*.csv)".
    virtual QCoro::Task<std::optional<QString>> openFile(QString title, QStringList nameFilters) = 0;
    // Several existing files at once; empty when cancelled.
    virtual QCoro::Task<QStringList> openFiles(QString title, QStringList nameFilters) = 0;
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QStringList nameFilters) = 0;
    virtual QCoro::Task<std::optional<QString>> directory(QString title) = 0;
};

class WidgetFileDialogs final : public FileDialogs {
public:
    QCoro::Task<std::optional<QString>> openFile(QString title, QStringList nameFilters) override;
    QCoro::Task<QStringList> openFiles(QString title, QStringList nameFilters) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QStringList nameFilters) override;
    QCoro::Task<std::optional<QString>> directory(QString title) override;
};

// Answers dialogs from a queue filled by the test; an empty queue is a cancel.
class FakeFileDialogs final : public FileDialogs {
public:
    QCoro::Task<std::optional<QString>> openFile(QString title, QStringList nameFilters) override;
    QCoro::Task<QStringList> openFiles(QString title, QStringList nameFilters) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QStringList nameFilters) override;
    QCoro::Task<std::optional<QString>> directory(QString title) override;

    QList<std::optional<QString>> answers;
    // What openFiles answers, one list a call; an empty list is a cancel.
    QList<QStringList> fileListAnswers;
    struct Asked {
        QString kind, title, suggestedName;
        QStringList filters;
    };
    QList<Asked> asked;

private:
    std::optional<QString> next();
};

} // namespace brovan
