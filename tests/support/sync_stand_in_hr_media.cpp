// The stand-in's employee photos: an upload is kept in memory and answered with the
// address it is fetched from again (with the bearer token, like any API call).
#include "support/sync_stand_in.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

std::optional<ScriptedResponse> SyncStandIn::handleHrMedia(const RecordedRequest& request, const std::string& path)
{
    static const std::string media = "/hr/employees/media";
    if (path.rfind(media, 0) != 0)
        return std::nullopt;
    if (request.method == "POST" && path == media) {
        const auto file = request.parts.find("file");
        if (file == request.parts.end())
            return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"a file is required"_s}});
        const std::string id = "photo-" + std::to_string(m_nextId++);
        const QString url = QString::fromStdString(media + "/" + id); // under the API base
        m_hrPhotos[id] = Attachment{QJsonObject{{u"mimeType"_s, QString::fromStdString(file->second.contentType)},
                                        {u"fileName"_s, QString::fromStdString(file->second.filename)}},
            file->second.content};
        return ScriptedResponse::json(201, QJsonObject{{u"data"_s, QJsonObject{{u"photoUrl"_s, url}}}});
    }
    if (request.method == "GET" && path.size() > media.size() + 1 && path[media.size()] == '/') {
        const auto it = m_hrPhotos.find(path.substr(media.size() + 1));
        if (it == m_hrPhotos.end())
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no such photo"_s}});
        return ScriptedResponse::text(200, it->second.content, it->second.meta.value(u"mimeType"_s).toString().toStdString());
    }
    return std::nullopt;
}

} // namespace brovan::test
