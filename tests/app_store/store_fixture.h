/*
 * Provides shared setup for store tests. Each test gets a fresh temporary documents folder and a
 * holder opened in it, with a short watch poll interval so that commits from other connections
 * show up quickly. openHolder opens a further holder on the same folder, which can serve as a
 * second writer. await drives any store task to its result.
 */
#pragma once

#include "ks_tidewell_app/src/features/database/data/object_box.h"

#include "run_until_done.h"

#include <QTemporaryDir>
#include <QTest>

#include "wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace store_test {

using namespace std::chrono_literals;

// Commits through other connections are looked for this often in the tests.
constexpr std::chrono::milliseconds kPollInterval = 10ms;

inline tidewell::StoreOptions fastOptions() {
    tidewell::StoreOptions options;
    // Only the poll interval differs from the defaults; the busy timeout and the rest keep
    // StoreOptions' own values.
    options.watchPollInterval = kPollInterval;
    return options;
}

// A store holder in "obx-v0.5" under a temporary documents folder.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(documents.isValid());
        objectBox = openHolder();
    }

    std::shared_ptr<tidewell::ObjectBox> openHolder() {
        tidewell::ObjectBoxOptions options;
        options.documentsFolder = documents.path();
        options.store = fastOptions();
        return testing_support::runUntilDone(tidewell::ObjectBox::create(std::move(options)));
    }

    QString storeFolder() const { return documents.filePath(tidewell::ObjectBox::kDirectoryName); }

    template <typename T>
    T await(QCoro::Task<T> task) {
        return testing_support::runUntilDone(std::move(task));
    }

    QTemporaryDir documents;
    std::shared_ptr<tidewell::ObjectBox> objectBox;
};

} // namespace store_test
