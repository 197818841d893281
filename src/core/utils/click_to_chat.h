#pragma once

#include <QString>
#include <QUrl>

namespace brovan {

// The chat service's click-to-chat address: one setting ("click_to_chat_host") shared
// by the party list and the receipt view. Only an https address is taken; anything
// else falls back to the default, so a phone number never travels in clear.
namespace ClickToChat {

inline constexpr auto settingKey = "click_to_chat_host";
inline constexpr auto defaultHost = "https://wa.me";

QString host();
// The chat address for the digits, or an empty URL when there are none.
QUrl url(const QString& digits);

} // namespace ClickToChat

} // namespace brovan
