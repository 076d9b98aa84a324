/*
 * Checks the FINE records written by MCCFG's HTTP hook across a download, a successful upload and
 * an upload answered with 200. Each record names only the URI.
 */
#include "mccfg_fixture.h"
#include "tools/device_sim/src/loopback_block.h"
#include "run_until_done.h"

using testing_support::runUntilDone;

namespace {

class MccfgLogging : public MccfgTest {};

TEST_F(MccfgLogging, HookLogsTheUrisOfFileAndUploadButNeverHeadersOrBodies) {
    const ks::ConfigFile file = runUntilDone(mccfg_.dump(address(), fast));
    runUntilDone(mccfg_.upload(address(), file, fast));
    // A 200 in place of the expected answer makes the upload throw HttpStatusError.
    setConfigFaults([](sim::ConfigFaults &f) { f.uploadStatus = 200; });
    EXPECT_THROW(runUntilDone(mccfg_.upload(address(), file, fast)), ks::HttpStatusError);

    const QString fileUri = sim::onBlock(QStringLiteral("uri: http://127.0.1.10/dev.cfg?save"));
    const QString uploadUri = sim::onBlock(QStringLiteral("uri: http://127.0.1.10/upload.cgi"));
    // Seven records in order. The save page does not appear, and the error record repeats the URI
    // after the exception text.
    EXPECT_EQ(messagesAt(ks::LogLevel::fine),
              (QStringList{"HTTP request\n" + fileUri + "\n", "HTTP response\n" + fileUri + "\n",
                           "HTTP request\n" + uploadUri + "\n", "HTTP response\n" + uploadUri + "\n",
                           "HTTP request\n" + uploadUri + "\n", "HTTP response\n" + uploadUri + "\n",
                           "HTTP error\n" + uploadUri + "\nException: Unexpected status 200\n" + uploadUri + "\n"}));
}

} // namespace
