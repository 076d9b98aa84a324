/*
 * Checks that the port list worker runs a listing function on another thread and hands either its
 * names or its exception back to the waiting task. It also checks that the serial library's
 * listing keeps the order in which the library reports the ports.
 */
#include "ks_tidewell_app/src/features/mic_update/application/port_list_worker.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

#include "run_until_done.h"

namespace {

using testing_support::runUntilDone;

TEST(PortListWorkerTest, ListsOnAThreadOfItsOwnAndHandsTheNamesBackToTheLoop) {
    // Atomic because the worker thread writes it and the test thread reads it.
    std::atomic<QThread *> listedOn = nullptr;
    const QStringList names = runUntilDone(tidewell::PortListWorker::run([&listedOn] {
        listedOn = QThread::currentThread();
        return QStringList({QStringLiteral("ttyA"), QStringLiteral("ttyB")});
    }));
    EXPECT_EQ(names, QStringList({"ttyA", "ttyB"}));
    // The listing ran on a thread other than the test's.
    EXPECT_NE(listedOn.load(), QThread::currentThread());
}

TEST(PortListWorkerTest, AFailureOnTheWorkerFailsTheWaitInsteadOfLeavingItWaiting) {
    try {
        runUntilDone(tidewell::PortListWorker::run(
            []() -> QStringList { throw ks::Exception(QStringLiteral("sp_list_ports failed")); }));
        // Reached only if the wait returned instead of throwing.
        ADD_FAILURE() << "the listing did not fail";
    } catch (const ks::Exception &failure) {
        EXPECT_EQ(failure.toString(), QStringLiteral("Exception: sp_list_ports failed"));
    }
}

TEST(PortListWorkerTest, TheSerialLibrarysListIsTakenInItsOrder) {
    // The environment selects the serial library and the two ports it reports; ttyZ comes before
    // ttyA, so any sorting would fail the check.
    qputenv("LIBSERIALPORT_PATH", SERIAL_STANDIN_LIBRARY);
    qputenv("KS_SERIAL_PORTS", "ttyZ=/tmp/none-z;ttyA=/tmp/none-a");
    EXPECT_EQ(runUntilDone(tidewell::PortListWorker::listSerialPorts()), QStringList({"ttyZ", "ttyA"}));
}

} // namespace
