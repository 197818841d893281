#pragma once

// Writes that reach the stand-in without a request id. Every POST, PUT, PATCH and DELETE
// the program sends to the company's data carries one (the "X-Client-Request-Id" header,
// else the JSON body's "clientRequestId"), so that a retry after a lost answer is answered
// once; signing in and pairing the device are the only writes without (a test's own
// requests over the HTTP library are not the program's, nor are requests outside the
// company's "/api", such as the assistant's providers). When the environment names a file in BROVAN_UNKEYED_WRITES_FILE (the test run sets it), each
// such route is appended to it once per process as "METHOD /route  (program)", ids shown
// as "{id}"; a last test of the run reads the file and names every route in it.
#include <string>

namespace brovan::test {

struct RecordedRequest;

// Whether the write needs a request id and carries none; reads are never unkeyed.
bool isUnkeyedWrite(const RecordedRequest& request);
// The request's route with its ids put as "{id}" ("/hr/payroll/{id}/approve").
std::string writeRoute(const std::string& path);
// Notes the request in the file when it is an unkeyed write and a file is named.
void noteUnkeyedWrite(const RecordedRequest& request);

} // namespace brovan::test
