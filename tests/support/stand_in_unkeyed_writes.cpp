#include "support/stand_in_unkeyed_writes.h"
#include "support/test_server.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

std::string apiPath(const RecordedRequest& request)
{
    std::string path = request.rawPath;
    if (path.rfind("/api", 0) == 0)
        path = path.substr(4);
    return path;
}

// Signing in (and everything else of the session: the one-time codes, the refresh, the
// sign-out, the company switch) and pairing the device stand outside the rule: they move
// no company data, and the server answers a repeat by itself.
bool exempt(const std::string& path)
{
    static const char* const prefixes[] = {"/auth", "/devices", "/sync/devices"};
    for (const char* prefix : prefixes) {
        const std::string p(prefix);
        if (path == p || path.rfind(p + '/', 0) == 0)
            return true;
    }
    return false;
}

} // namespace

bool isUnkeyedWrite(const RecordedRequest& request)
{
    const std::string& m = request.method;
    if (m != "POST" && m != "PUT" && m != "PATCH" && m != "DELETE")
        return false;
    // Only the company's API: the assistant's providers (speech, a model's completions)
    // that a test points at this server are other services, with rules of their own.
    if (request.rawPath.rfind("/api/", 0) != 0)
        return false;
    if (exempt(apiPath(request)))
        return false;
    // A test that drives the stand-in itself over the HTTP library is not the program.
    if (request.header("user-agent").startsWith(u"cpp-httplib"_s))
        return false;
    if (!request.header("x-client-request-id").isEmpty())
        return false;
    const QJsonValue id = request.json().object().value(u"clientRequestId"_s);
    return !id.isString() || id.toString().isEmpty();
}

std::string writeRoute(const std::string& path)
{
    QStringList out;
    for (const QString& raw : QString::fromStdString(path).split(u'/', Qt::SkipEmptyParts)) {
        const QString s = QUrl::fromPercentEncoding(raw.toUtf8());
        bool id = false;
        for (const QChar c : s)
            id = id || c.isDigit();
        out << (id ? u"{id}"_s : s);
    }
    return (u"/"_s + out.join(u'/')).toStdString();
}

void noteUnkeyedWrite(const RecordedRequest& request)
{
    const char* const file = std::getenv("BROVAN_UNKEYED_WRITES_FILE");
    if (file == nullptr || *file == '\0' || !isUnkeyedWrite(request))
        return;
    const std::string route = request.method + ' ' + writeRoute(apiPath(request));
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>> noted;
    std::lock_guard lock(mutex);
    if (!noted.insert({file, route}).second)
        return;
    // One line in one write to a file opened for appending: the test programs that run
    // side by side never mix their lines.
    const std::string line = route + "  (" + program_invocation_short_name + ")\n";
    const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;
    ::close(fd);
}

} // namespace brovan::test
