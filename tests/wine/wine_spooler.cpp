// The receipt spooler under Wine. Wine hands its jobs to CUPS: the suite runs inside
// cups_fixture, whose private scheduler holds a raw queue on a loopback listener and
// writes each stream the listener takes into a folder, one file per job. Refusals and
// odd answers of the spooler come through the call table.
#include "wine_support.h"

#include "platform/windows/win32_calls.h"
#include "platform/windows/win_spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace brovan { namespace wine_spooler {

using namespace wine_support;

using Bytes = std::vector<unsigned char>;

// The queue and the folder of received streams, or a reason to skip.
struct LoopbackQueue {
    std::wstring queue;
    std::wstring jobsFolder;
    // Both values are needed: the queue to print to and the folder to see what arrived. With
    // either one empty the tests that print are skipped.
    bool available() const { return !queue.empty() && !jobsFolder.empty(); }
};

LoopbackQueue loopbackQueue()
{
    const std::wstring folder = environmentValue(L"BROVAN_TEST_PRINTER_JOBS");
    // An empty folder is passed on unconverted, so that available() still sees it as empty.
    return {environmentValue(L"BROVAN_TEST_PRINTER_QUEUE"), folder.empty() ? folder : windowsPathOfUnixPath(folder)};
}

// Reads the whole folder again on each call. The streams come in the order of their file names,
// and waitForNewStreams relies on new files sorting after the old ones.
std::vector<Bytes> receivedStreams(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\job-*.bin").c_str(), &found);
    // With no matching file the search handle is invalid and the result is an empty list.
    if (search != INVALID_HANDLE_VALUE) {
        do
            names.emplace_back(found.cFileName);
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    std::sort(names.begin(), names.end());
    std::vector<Bytes> streams;
    for (const std::wstring& n : names) {
        Bytes stream;
        // A file that cannot be opened still adds an empty stream, so the number of streams equals
        // the number of files.
        if (FILE* in = _wfopen((folder + L"\\" + n).c_str(), L"rb")) {
            unsigned char chunk[4096];
            std::size_t got = 0;
            while ((got = fread(chunk, 1, sizeof chunk, in)) > 0)
                stream.insert(stream.end(), chunk, chunk + got);
            fclose(in);
        }
        streams.push_back(std::move(stream));
    }
    return streams;
}

// The streams that arrive after `before` were there, once `count` have arrived.
std::vector<Bytes> waitForNewStreams(const std::wstring& folder, std::size_t before, std::size_t count)
{
    // Waits 30 seconds at most, looking at least once. On a timeout it returns what has come, and
    // the caller's check of the size fails.
    const ULONGLONG end = GetTickCount64() + 30000;
    std::vector<Bytes> all;
    do {
        all = receivedStreams(folder);
        if (all.size() >= before + count)
            break;
        Sleep(50);
    } while (GetTickCount64() < end);
    // The clamp keeps the start inside the vector if the folder holds fewer files than before.
    return std::vector<Bytes>(all.begin() + std::ptrdiff_t(std::min(before, all.size())), all.end());
}

// The seed makes receipts differ, so a stream can be matched to its print. The length is 3 + 256 +
// 3 = 262 bytes.
Bytes receipt(unsigned char seed)
{
    // ESC @, every byte value once (NUL and ESC included), a cut: raw bytes, no driver.
    Bytes bytes = {0x1B, 0x40, seed};
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<unsigned char>(b));
    bytes.insert(bytes.end(), {0x1D, 0x56, 0x00});
    return bytes;
}

// Spies on the real spooler: counts job starts and keeps what they asked for.
int jobStarts = 0;
std::wstring lastDocumentName;
std::wstring lastDataType;

// Records the request and then hands it to the real spooler, so the job still prints. The names
// are copied because the structure belongs to the caller. The counters have no lock, so this is
// for prints from one thread.
DWORD WINAPI spyStartDoc(HANDLE printer, DWORD level, LPBYTE info)
{
    ++jobStarts;
    const auto* doc = reinterpret_cast<const DOC_INFO_1W*>(info);
    lastDocumentName = doc->pDocName ? doc->pDocName : L"";
    lastDataType = doc->pDatatype ? doc->pDatatype : L"";
    return StartDocPrinterW(printer, level, info);
}

class SpoolerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // These are globals that outlive a test, so the last test's values are cleared before the
        // spy goes in.
        jobStarts = 0;
        lastDocumentName.clear();
        lastDataType.clear();
        win32::win32Calls().startDocPrinterW = &spyStartDoc;
    }
    // Puts the real calls back, so that a spy or fake does not leak into the next test.
    void TearDown() override { win32::resetWin32Calls(); }
};

TEST_F(SpoolerTest, TheListHoldsTheCupsQueues)
{
    const LoopbackQueue target = loopbackQueue();
    if (!target.available())
        GTEST_SKIP() << "no private CUPS scheduler (run through cups_fixture)";
    const std::vector<std::wstring> names = winspooler::listPrinters();
    // Looks for the queue among the others, as the machine may have more printers.
    EXPECT_NE(std::find(names.begin(), names.end(), target.queue), names.end());
}

TEST_F(SpoolerTest, ARawReceiptReachesThePrinterByteForByte)
{
    const LoopbackQueue target = loopbackQueue();
    if (!target.available())
        GTEST_SKIP() << "no private CUPS scheduler (run through cups_fixture)";
    // Counted before printing; counted afterwards, a quick job would be taken for an old one.
    const std::size_t before = receivedStreams(target.jobsFolder).size();
    const Bytes bytes = receipt(1);
    ASSERT_TRUE(winspooler::printRawBytes(target.queue, bytes.data(), bytes.size()));
    EXPECT_EQ(jobStarts, 1);
    EXPECT_EQ(lastDocumentName, L"Brovan Receipt");
    EXPECT_EQ(lastDataType, L"RAW");
    const std::vector<Bytes> streams = waitForNewStreams(target.jobsFolder, before, 1);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0], bytes);
}

TEST_F(SpoolerTest, TwoPrintsStartedTogetherMakeTwoJobs)
{
    const LoopbackQueue target = loopbackQueue();
    if (!target.available())
        GTEST_SKIP() << "no private CUPS scheduler (run through cups_fixture)";
    win32::resetWin32Calls(); // the spy's counters are not for two threads
    const std::size_t before = receivedStreams(target.jobsFolder).size();
    const Bytes first = receipt(2);
    const Bytes second = receipt(3);
    bool firstOk = false;
    bool secondOk = false;
    // The threads write separate flags, which are read after both joins, so no lock is needed.
    std::thread a([&] { firstOk = winspooler::printRawBytes(target.queue, first.data(), first.size()); });
    std::thread b([&] { secondOk = winspooler::printRawBytes(target.queue, second.data(), second.size()); });
    a.join();
    b.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
    const std::vector<Bytes> streams = waitForNewStreams(target.jobsFolder, before, 2);
    ASSERT_EQ(streams.size(), 2u);
    // Either job may arrive first, so the streams are compared as sets. The different seeds keep
    // the two receipts from collapsing into one element.
    EXPECT_EQ(std::set<Bytes>(streams.begin(), streams.end()), (std::set<Bytes>{first, second}));
}

TEST_F(SpoolerTest, AnUnknownPrinterGivesFalseAndNoJob)
{
    const Bytes bytes = receipt(4);
    EXPECT_FALSE(winspooler::printRawBytes(L"No Such Printer 7f3a", bytes.data(), bytes.size()));
    // The spy was not reached, so the print gave up before it asked for a job.
    EXPECT_EQ(jobStarts, 0);
}

// A spooler that opens any printer and answers as the case says; it keeps the calls.
namespace fake {
std::vector<std::string> calls;
// StartDocPrinterW reports failure with 0, so a case refuses the job by setting this to 0.
DWORD jobId = 7;
BOOL pageOk = TRUE;
DWORD shortBy = 0;
// A made-up value that is compared but not dereferenced. The fake close uses it to tell whether it
// got back the handle that open gave out.
HANDLE const handle = reinterpret_cast<HANDLE>(0x5150);

BOOL WINAPI open(LPWSTR, LPHANDLE printer, LPPRINTER_DEFAULTSW)
{
    calls.push_back("open");
    *printer = handle;
    return TRUE;
}
DWORD WINAPI startDoc(HANDLE, DWORD, LPBYTE)
{
    calls.push_back("startDoc");
    return jobId;
}
BOOL WINAPI startPage(HANDLE)
{
    calls.push_back("startPage");
    return pageOk;
}
BOOL WINAPI write(HANDLE, LPVOID, DWORD size, LPDWORD written)
{
    // Reports success even when it took less than it was given: with shortBy at 1, 261 of 262
    // bytes. The caller can notice this from the count alone.
    calls.push_back("write");
    *written = size - shortBy;
    return TRUE;
}
BOOL WINAPI endPage(HANDLE)
{
    calls.push_back("endPage");
    return TRUE;
}
BOOL WINAPI endDoc(HANDLE)
{
    calls.push_back("endDoc");
    return TRUE;
}
BOOL WINAPI close(HANDLE printer)
{
    calls.push_back(printer == handle ? "close" : "close(other)");
    return TRUE;
}
} // namespace fake

TEST_F(SpoolerTest, RefusalsAndShortWritesGiveFalseWithEverythingEndedAndClosed)
{
    struct Case {
        const char* what;
        DWORD jobId;
        BOOL pageOk;
        DWORD shortBy;
        bool result;
        std::vector<std::string> calls;
    };
    // What was begun must be ended, and nothing else. A refused job is closed without endDoc, a
    // refused page ends the document but not the page, and a short write still goes through every
    // ending step.
    const std::vector<Case> cases = {
        {"accepted", 7, TRUE, 0, true, {"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"}},
        {"refused job", 0, TRUE, 0, false, {"open", "startDoc", "close"}},
        {"refused page", 7, FALSE, 0, false, {"open", "startDoc", "startPage", "endDoc", "close"}},
        {"short write", 7, TRUE, 1, false, {"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::calls.clear();
        fake::jobId = c.jobId;
        fake::pageOk = c.pageOk;
        fake::shortBy = c.shortBy;
        win32::Win32Calls& call = win32::win32Calls();
        // Replaces the spy from SetUp as well, so in this test no call reaches the real spooler.
        call.openPrinterW = &fake::open;
        call.startDocPrinterW = &fake::startDoc;
        call.startPagePrinter = &fake::startPage;
        call.writePrinter = &fake::write;
        call.endPagePrinter = &fake::endPage;
        call.endDocPrinter = &fake::endDoc;
        call.closePrinter = &fake::close;
        const Bytes bytes = receipt(5);
        EXPECT_EQ(winspooler::printRawBytes(L"Counter", bytes.data(), bytes.size()), c.result);
        EXPECT_EQ(fake::calls, c.calls);
    }
}

// A spooler whose listing answers from a fixed table of names.
namespace listing {
int calls = 0;
std::vector<const wchar_t*> names;

// Follows the two-step protocol of EnumPrintersW. A call without enough room fails but says how
// many bytes are needed, and the next one fills the buffer. Five names need 5 * 24 = 120 bytes in
// a 64-bit build.
BOOL WINAPI enumerate(DWORD, LPWSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned)
{
    ++calls;
    const DWORD want = DWORD(names.size() * sizeof(PRINTER_INFO_4W));
    *needed = want;
    *returned = 0;
    if (level != 4 || !buffer || size < want) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* info = reinterpret_cast<PRINTER_INFO_4W*>(buffer);
    for (std::size_t i = 0; i < names.size(); ++i)
        info[i] = PRINTER_INFO_4W{const_cast<LPWSTR>(names[i]), nullptr, PRINTER_ATTRIBUTE_LOCAL};
    *returned = DWORD(names.size());
    return TRUE;
}
} // namespace listing

TEST_F(SpoolerTest, AnEmptySpoolerIsAskedOnce)
{
    listing::calls = 0;
    listing::names = {};
    win32::win32Calls().enumPrintersW = &listing::enumerate;
    EXPECT_TRUE(winspooler::listPrinters().empty());
    // The first answer says that 0 bytes are needed, so there is nothing to fetch with a second
    // call.
    EXPECT_EQ(listing::calls, 1);
}

TEST_F(SpoolerTest, QueuesWithoutANameAreLeftOutInTheSpoolersOrder)
{
    listing::calls = 0;
    // The empty and the null name are dropped. The second "Kitchen" stays, since the list is
    // neither sorted nor freed of duplicates. The two calls are one for the size and one for the
    // data.
    listing::names = {L"Kitchen", L"", nullptr, L"Counter", L"Kitchen"};
    win32::win32Calls().enumPrintersW = &listing::enumerate;
    EXPECT_EQ(winspooler::listPrinters(), (std::vector<std::wstring>{L"Kitchen", L"Counter", L"Kitchen"}));
    EXPECT_EQ(listing::calls, 2);
}

}} // namespace brovan::wine_spooler

// The tests here print from their own process and start no child, so a request for one gets a
// non-zero code.
int brovan::wine_support::runChild(const std::wstring&, const std::vector<std::wstring>&)
{
    return 2;
}
