// The recording error handler behind RecordingTest.
#include "recorder.h"

namespace vantorel::test {

namespace {

// Collects error reports in one list for the whole process, because the handler is a plain
// function with no parameter for a fixture. SetUp empties the list before installing the handler,
// which appends to it, and the fixture's methods read or clear it.
std::vector<Report> recorded;

int32_t recordReport(int32_t status, const char* functionName, const char* message, const char* sourceFile,
                     int32_t) {
    // Null texts are replaced first, since a std::string cannot be built from a null pointer.
    recorded.push_back({status, functionName ? functionName : "(null)", message ? message : kNullMessage,
                        sourceFile ? sourceFile : "(null)"});
    return status;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Report& r) {
    return os << "{" << r.status << ", " << r.function << ", \"" << r.message << "\", " << r.unit << "}";
}

void RecordingTest::SetUp() {
    recorded.clear();
    getErrorContext()->status = StatusOk;
    setErrorMode(1);
    setErrorHandler(recordReport);
}

void RecordingTest::TearDown() {
    setErrorHandler(defaultErrorHandler);
    setErrorMode(0);
    getErrorContext()->status = StatusOk;
    failAllocations(0, 0);
}

const std::vector<Report>& RecordingTest::reports() const { return recorded; }

void RecordingTest::clearReports() { recorded.clear(); }

}  // namespace vantorel::test
