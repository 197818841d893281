#include "support/sync_stand_in_samity_reports.h"

#include <QJsonDocument>
#include <QList>
#include <memory>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

std::mutex& samityReportBooksMutex()
{
    static std::mutex m;
    return m;
}

std::map<const void*, std::shared_ptr<SamityReportBook>>& samityReportBooks()
{
    static std::map<const void*, std::shared_ptr<SamityReportBook>> books;
    return books;
}

std::shared_ptr<SamityReportBook> samityReportBookOf(const void* owner)
{
    std::lock_guard lock(samityReportBooksMutex());
    auto& slot = samityReportBooks()[owner];
    if (!slot)
        slot = std::make_shared<SamityReportBook>();
    return slot;
}

// A one-page PDF in the base font (Latin only: codes, numbers and amounts).
QByteArray samityOnePagePdf(const QByteArray& title, const QList<QByteArray>& lines)
{
    auto esc = [](QByteArray s) { return s.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)"); };
    QByteArray content = "BT /F1 16 Tf 40 800 Td (" + esc(title) + ") Tj ET\n";
    double y = 772;
    for (const QByteArray& l : lines) {
        if (y < 40)
            break;
        content += "BT /F1 10 Tf 40 " + QByteArray::number(y) + " Td (" + esc(l) + ") Tj ET\n";
        y -= 14;
    }
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

std::optional<QJsonValue> samityAnswerFor(const std::map<QString, QJsonValue>& answers, const QString& day)
{
    auto it = answers.find(day);
    if (it == answers.end())
        return std::nullopt;
    return it->second;
}

ScriptedResponse samityJsonOrStatus(const QJsonValue& v)
{
    // A bare number stands for an error status with no body of interest.
    if (v.isDouble())
        return ScriptedResponse::json(int(v.toDouble()), QJsonObject{{u"message"_s, u"Server error"_s}});
    return ScriptedResponse::json(200, v);
}

ScriptedResponse samityPdf(const QByteArray& bytes)
{
    return ScriptedResponse::text(200, bytes.toStdString(), "application/pdf");
}

} // namespace

std::optional<ScriptedResponse> samityReportsStandInAnswer(const void* owner, const RecordedRequest& request, const std::string& path)
{
    const std::string reports = "/samity/loans/reports/";
    const bool isReport = path.compare(0, reports.size(), reports) == 0;
    const bool isPassbook = path.compare(0, 16, "/samity/members/") == 0 && path.size() > 29
        && path.compare(path.size() - 13, 13, "/passbook.pdf") == 0;
    if ((!isReport && !isPassbook) || request.method != "GET")
        return std::nullopt;
    const auto book = samityReportBookOf(owner);
    std::lock_guard lock(samityReportBooksMutex());
    if (isPassbook) {
        // The id as the client sent it, still encoded: it must arrive as one segment.
        const std::string raw = request.rawPath;
        const std::string prefix = "/api/samity/members/";
        std::string id = raw.size() > prefix.size() + 13 ? raw.substr(prefix.size(), raw.size() - prefix.size() - 13)
                                                          : std::string();
        if (id.empty() || id.find('/') != std::string::npos)
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"Member not found"_s}});
        if (book->passbookPdf)
            return samityPdf(*book->passbookPdf);
        const auto code = book->passbookCodes.find(id);
        const QByteArray who = code == book->passbookCodes.end() ? QByteArray::fromStdString(id) : QByteArray::fromStdString(code->second);
        QList<QByteArray> lines{"Member " + who};
        if (book->passbookLines)
            lines += book->passbookLines(id);
        return samityPdf(samityOnePagePdf("Savings passbook " + who, lines));
    }
    const std::string name = path.substr(reports.size());
    const QString asOf = request.param("asOf");
    const QString date = request.param("date");
    if (name == "overdue") {
        if (const auto a = samityAnswerFor(book->overdue, asOf))
            return samityJsonOrStatus(*a);
        const QDate d = QDate::fromString(asOf, Qt::ISODate);
        return ScriptedResponse::json(QJsonObject{{u"data"_s, d.isValid() && book->overdueRows ? book->overdueRows(d) : QJsonArray()}});
    }
    if (name == "topsheet") {
        if (const auto a = samityAnswerFor(book->topsheet, date))
            return samityJsonOrStatus(*a);
        const QDate d = QDate::fromString(date, Qt::ISODate);
        if (!d.isValid())
            return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"date is required"_s}});
        // Without an answer of its own, the day's figures come from the samity's records.
        return std::nullopt;
    }
    if (name == "pdf/overdue") {
        if (book->overduePdf)
            return samityPdf(*book->overduePdf);
        const QDate d = QDate::fromString(asOf, Qt::ISODate);
        QList<QByteArray> lines;
        const QJsonArray rows = d.isValid() && book->overdueRows ? book->overdueRows(d) : QJsonArray();
        for (const QJsonValue& v : rows) {
            const QJsonObject r = v.toObject();
            lines << (r.value(u"memberCode"_s).toString() + u"   "_s + r.value(u"loanNo"_s).toString(u"-"_s) + u"   #"_s
                + QString::number(r.value(u"installmentNo"_s).toInt()) + u"   due "_s + r.value(u"dueDate"_s).toString()
                + u"   "_s + r.value(u"outstanding"_s).toVariant().toString()).toLatin1();
        }
        return samityPdf(samityOnePagePdf("Overdue instalments as of " + asOf.toLatin1(), lines));
    }
    return std::nullopt;
}

void samityReportsStandInForget(const void* owner)
{
    std::lock_guard lock(samityReportBooksMutex());
    samityReportBooks().erase(owner);
}

void withSamityReportBook(const void* owner, const std::function<void(SamityReportBook&)>& fn)
{
    const auto book = samityReportBookOf(owner);
    std::lock_guard lock(samityReportBooksMutex());
    fn(*book);
}

void seedSamityReportsDemo(const void* owner, QDate today)
{
    withSamityReportBook(owner, [today](SamityReportBook& b) {
        b.today = today;
        b.demo = true;
    });
}

} // namespace brovan::test
