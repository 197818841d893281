// The tenant document's own switch routes: an add-on module turned on or off (the
// "addons" list keeps each key once) and an add-on feature (the "addonFeatures" map).
// Both answer the document as it then stands; a body without its key, or a switch that
// is not true or false, is refused with 422 and changes nothing.
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

std::optional<ScriptedResponse> SyncStandIn::handleSettings(const RecordedRequest& request, const std::string& path)
{
    if (request.method != "PATCH" || (path != "/settings/addons" && path != "/settings/addon-features"))
        return std::nullopt;
    const QJsonObject body = request.json().object();
    const bool addon = path == "/settings/addons";
    const QString key = body.value(addon ? u"addon"_s : u"feature"_s).toString();
    const QJsonValue enabled = body.value(u"enabled"_s);
    if (key.isEmpty() || !enabled.isBool())
        return ScriptedResponse::json(422,
            QJsonObject{{u"message"_s, addon ? u"addon and enabled are required"_s : u"feature and enabled are required"_s},
                {u"statusCode"_s, 422}});
    if (addon) {
        QJsonArray kept;
        for (const QJsonValue& v : m_settings.value(u"addons"_s).toArray())
            if (v.toString() != key)
                kept.append(v);
        if (enabled.toBool())
            kept.append(key);
        m_settings.insert(u"addons"_s, kept);
    } else {
        QJsonObject features = m_settings.value(u"addonFeatures"_s).toObject();
        features.insert(key, enabled.toBool());
        m_settings.insert(u"addonFeatures"_s, features);
    }
    return ScriptedResponse::json(200, QJsonObject{{u"data"_s, m_settings}});
}

} // namespace brovan::test
