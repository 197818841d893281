#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>

class QObject;

namespace brovan {

class RemoteValue;

// The server's tenant settings document (GET "/settings"), as every online settings page
// watches it. The value is kept (a QJsonObject in the RemoteValue) and keyed by the
// database scope, so another company's document never shows; while a refetch runs the
// last document stays shown. Every save invalidates it.
RemoteValue* tenantSettingsProvider(QObject* watcher);
void invalidateTenantSettings();
// A fresh read, past the kept value: what a change that must build on the server's
// current state (the feature-flag map) starts from.
QCoro::Task<QJsonObject> fetchTenantSettings();
// The document of an answer: the envelope's "data", then a second "data" when it is an
// object; anything but an object is the empty document.
QJsonObject tenantSettingsOf(const QJsonValue& body);
// The document a watched value holds (empty while none).
QJsonObject tenantDocumentOf(const RemoteValue* value);
// Drops every held document (a test's server is not the last test's).
void resetTenantSettingsForTests();

} // namespace brovan
