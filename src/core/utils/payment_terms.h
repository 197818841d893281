#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace brovan {

// The four payment terms of a party, between the tokens the server stores
// ("net30") and the labels the forms show ("Net 30 days"); loose input is read too.
std::optional<QString> paymentTermsToServer(const std::optional<QString>& text);
std::optional<QString> paymentTermsToLabel(const std::optional<QString>& text);
const QStringList& paymentTermLabels();
const QStringList& paymentTermTokens();

} // namespace brovan
