// The stand-in's attachments: files that a record carries, kept in memory.
#include "support/sync_stand_in.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

// Expects a path that begins with "/attachments" and does not check it: the code below cuts the
// prefix off by length, and any short path that is not the collection gets a 404.
std::optional<ScriptedResponse> SyncStandIn::handleAttachments(const RecordedRequest& request, const std::string& path)
{
    // An absent part reads as an empty string, so only the file itself is required.
    const auto part = [&](const char* name) {
        const auto it = request.parts.find(name);
        return it == request.parts.end() ? QString() : QString::fromStdString(it->second.content);
    };
    if (request.method == "POST" && path == "/attachments") {
        const auto file = request.parts.find("file");
        // Refused before an id is drawn, so a failed upload leaves m_nextId and the list
        // untouched.
        if (file == request.parts.end())
            return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"a file is required"_s}});
        const std::string id = "att-" + std::to_string(m_nextId++);
        QJsonObject meta{{u"id"_s, QString::fromStdString(id)}, {u"entityType"_s, part("entityType")},
            {u"entityId"_s, part("entityId")}, {u"fileName"_s, QString::fromStdString(file->second.filename)},
            {u"mimeType"_s, QString::fromStdString(file->second.contentType)}, {u"fileSize"_s, qint64(file->second.content.size())},
            {u"createdAt"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
        // The key is left out when there is no category, so the answer never carries an empty one.
        if (!part("category").isEmpty())
            meta.insert(u"category"_s, part("category"));
        // The description and the bytes are kept together under the id; the list below gives out
        // the description only, the download the bytes.
        m_attachments[id] = Attachment{meta, file->second.content};
        return ScriptedResponse::json(201, QJsonObject{{u"data"_s, meta}});
    }
    if (request.method == "GET" && path == "/attachments") {
        QJsonArray items;
        for (const auto& [id, a] : m_attachments)
            if (a.meta.value(u"entityType"_s).toString() == request.param("entityType")
                && a.meta.value(u"entityId"_s).toString() == request.param("entityId"))
                items.append(a.meta);
        return ScriptedResponse::json(QJsonObject{{u"data"_s, items}});
    }
    // "/attachments/<id>" and "/attachments/<id>/download"; the bare collection takes
    // nothing else.
    if (path.size() <= 13)
        return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"not found"_s}});
    // "/attachments/" is 13 characters, so "/attachments/att-7/download" leaves "att-7" and
    // "download". The split comes before the decoding, which keeps an encoded slash inside the id.
    QStringList rest = QString::fromStdString(path.substr(13)).split(u'/');
    const std::string id = QUrl::fromPercentEncoding(rest.value(0).toUtf8()).toStdString();
    const auto it = m_attachments.find(id);
    // An unknown id is a 404 whatever the method.
    if (it == m_attachments.end())
        return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"attachment not found"_s}});
    if (request.method == "GET" && rest.size() == 2 && rest.at(1) == u"download"_s)
        return ScriptedResponse::text(200, it->second.content, it->second.meta.value(u"mimeType"_s).toString().toStdString());
    if (request.method == "DELETE" && rest.size() == 1) {
        m_attachments.erase(it);
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"deleted"_s, true}}}});
    }
    // A known id with another method or tail, such as GET "/attachments/att-7", is left to the
    // caller.
    return std::nullopt;
}

} // namespace brovan::test
