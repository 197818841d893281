#pragma once

// The stand-in's notifications feed, beside the stand-in proper: the notices kept per
// stand-in.
#include "support/test_server.h"

#include <QJsonObject>
#include <optional>
#include <string>

namespace brovan::test {

// The answer to a notifications request, or none for any other path.
std::optional<ScriptedResponse> dashboardStandInAnswer(const void* owner, const RecordedRequest& request,
    const std::string& path);
// Drops the notices kept for that stand-in.
void dashboardStandInForget(const void* owner);

} // namespace brovan::test
