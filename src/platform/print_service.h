#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

namespace brovan {

// Printing a finished PDF: the system's print dialog, then the document's pages on the
// printer chosen there. True when the job was sent, false when the user cancelled.
// A document that cannot be read fails with an error carrying a ready text.
class PrintService {
public:
    virtual ~PrintService() = default;
    virtual QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) = 0;
};

// QPrintDialog and QPrinter; each page is rendered from the PDF by Qt PDF at the
// printer's resolution and laid on the paper, the paper set to the document's page size.
class DialogPrintService final : public PrintService {
public:
    QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override;
};

// Records the documents handed over and answers as told.
class FakePrintService final : public PrintService {
public:
    QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override;

    struct Job {
        QByteArray pdf;
        QString jobName;
    };
    QList<Job> jobs;
    bool accept = true;
};

} // namespace brovan
