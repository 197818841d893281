// The raw spooler on Linux and other CUPS systems: libcups.
#ifndef _WIN32

#include "platform/raw_printer.h"

#include <cups/cups.h>
#include <memory>

namespace brovan {

namespace {

struct CupsHttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
using CupsHttp = std::unique_ptr<http_t, CupsHttpCloser>;

// A connection of our own to the named scheduler, or none for the system's default
// (libcups then connects on demand as CUPS_HTTP_DEFAULT).
CupsHttp connectCupsServer(const QString& server, bool* failed)
{
    *failed = false;
    if (server.isEmpty())
        return {};
    const qsizetype colon = server.lastIndexOf(u':');
    const QByteArray host = (colon > 0 ? server.left(colon) : server).toUtf8();
    const int port = colon > 0 ? server.mid(colon + 1).toInt() : ippPort();
    http_t* http = httpConnect2(host.constData(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr);
    if (!http)
        *failed = true;
    return CupsHttp(http);
}

} // namespace

QStringList SpoolerRawPrinter::queuesSync(const QString& server)
{
    bool failed = false;
    CupsHttp http = connectCupsServer(server, &failed);
    if (failed)
        throw RawPrinterError("the print scheduler does not answer");
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http ? http.get() : CUPS_HTTP_DEFAULT, &dests);
    if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        throw RawPrinterError(cupsLastErrorString());
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Instances ("queue/instance") are option presets of one queue, not queues.
        if (dests[i].instance)
            continue;
        const QString name = QString::fromUtf8(dests[i].name);
        if (!name.isEmpty())
            names << name;
    }
    cupsFreeDests(count, dests);
    return names;
}

bool SpoolerRawPrinter::printRawSync(const QString& server, const QString& queue, const QByteArray& bytes)
{
    if (queue.isEmpty())
        return false;
    bool failed = false;
    CupsHttp own = connectCupsServer(server, &failed);
    if (failed)
        return false;
    http_t* http = own ? own.get() : CUPS_HTTP_DEFAULT;
    const QByteArray name = queue.toUtf8();
    // Create-Job on the queue's own URI. cupsCreateJob would first ask the queue's
    // attributes and, on a raw queue, send that question to the device URI itself
    // (socket://...), which is no IPP server: the job would never be made. An unknown
    // queue is refused here, before any job exists.
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s", name.constData());
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, jobName);
    const QByteArray resource = "/printers/" + name;
    ipp_t* response = cupsDoRequest(http, request, resource.constData());
    int job = 0;
    if (response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING)
        if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
            job = ippGetInteger(id, 0);
    ippDelete(response);
    if (job == 0)
        return false;
    if (cupsStartDocument(http, name.constData(), job, jobName, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(http, name.constData(), job, 0);
        return false;
    }
    // One write of the whole stream; libcups writes it all or reports the failure.
    // A stream that did not go whole is cancelled, not finished: finishing would print the
    // part that arrived while the caller is told the receipt failed, and a retry would
    // print it again.
    if (cupsWriteRequestData(http, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(http, name.constData(), job, 0);
        return false;
    }
    return cupsFinishDocument(http, name.constData()) <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

} // namespace brovan

#endif
