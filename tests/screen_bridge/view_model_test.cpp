/*
 * Checks view models and controller states made by QML inside the fixture's engine. The tests
 * check that what they watch stays in the container only while they live, that QML sees each
 * change, that failed operations are logged instead of reaching QML, and that a controller state
 * shows loading and then its controller's error. SetUpTestSuite registers the two test types under
 * TidewellTest 1.0, and create() builds each part from QML text and parents it to the window.
 */
#include "test_view_models.h"

#include "log_capture.h"
#include "screen_fixture.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace {

using screen_bridge_test::counterProvider;
using screen_bridge_test::testControllerProvider;

// View models made by QML inside the real window's engine.
class ViewModelTest : public testing_support::ScreenTest {
protected:
    static void SetUpTestSuite() {
        ScreenTest::SetUpTestSuite();
        // Registration must happen before any component imports TidewellTest, and the base suite
        // set-up runs before it.
        qmlRegisterType<screen_bridge_test::CounterModel>("TidewellTest", 1, 0, "CounterModel");
        qmlRegisterType<screen_bridge_test::TestControllerState>("TidewellTest", 1, 0, "TestControllerState");
    }

    // A part of the window made from QML text; deleted by the test or with the window.
    QObject *create(const QByteArray &qml) {
        QQmlComponent component(engine_.get());
        component.setData("import QtQuick\nimport TidewellTest\n" + qml, QUrl());
        QObject *made = component.create();
        EXPECT_NE(made, nullptr) << component.errorString().toStdString();
        if (made != nullptr) {
            // A part the test does not delete is deleted with the window's content item; one the
            // test deletes leaves it.
            made->setParent(window_->contentItem());
        }
        return made;
    }
};

// The alias reaches the model through its id. Deleting the part deletes the model and its
// listener, so the container no longer holds the counter, and the next read builds a fresh holder
// at 0 instead of 5.
TEST_F(ViewModelTest, AViewModelKeepsWhatItWatchesUntilItsPartIsDestroyed) {
    QObject *part = create("Item { property alias count: model.count; CounterModel { id: model } }");
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(container_.holds(counterProvider));
    container_.read(counterProvider)->setState(5);
    EXPECT_EQ(part->property("count").toInt(), 5);

    delete part;
    EXPECT_FALSE(container_.holds(counterProvider));
    EXPECT_EQ(container_.read(counterProvider)->state(), 0);
}

TEST_F(ViewModelTest, QmlSeesEachChangeOfAWatchedHolder) {
    QObject *part = create("CounterModel { property int seen: count }");
    ASSERT_NE(part, nullptr);
    // Called through the meta-object as QML would call it; the seen binding follows each
    // countChanged, giving 2 after two calls.
    QMetaObject::invokeMethod(part, "increment");
    QMetaObject::invokeMethod(part, "increment");
    EXPECT_EQ(part->property("seen").toInt(), 2);
}

TEST_F(ViewModelTest, AnOperationThatFailsIsLoggedAtSevereAndNeverReachesQml) {
    testing_support::LogCapture presentation(QStringLiteral("presentation"));
    QObject *part = create("CounterModel {\n"
                           "  property bool wentOn: false\n"
                           "  function tryBoth() { failWhileStarting(); failWhileRunning(); wentOn = true }\n"
                           "}");
    ASSERT_NE(part, nullptr);
    QMetaObject::invokeMethod(part, "tryBoth");
    // wentOn set to true shows that neither failure stopped the QML function.
    EXPECT_TRUE(part->property("wentOn").toBool());
    // The log lines may arrive after the calls return, so the test waits for exactly two.
    // StateError is written as "Bad state:" and ks::Exception as "Exception:", in the order the
    // operations were started.
    ASSERT_TRUE(waitFor([&] { return presentation.lines.size() == 2; }));
    EXPECT_EQ(presentation.lines,
              (QStringList{QStringLiteral("SEVERE screen_bridge_test::CounterModel: Bad state: lost while starting"),
                           QStringLiteral("SEVERE screen_bridge_test::CounterModel: Exception: lost while running")}));
}

TEST_F(ViewModelTest, AControllerStateShowsLoadingThenTheErrorOfItsController) {
    QObject *part = create("TestControllerState {}");
    ASSERT_NE(part, nullptr);
    auto *state = static_cast<screen_bridge_test::TestControllerState *>(part);
    EXPECT_FALSE(state->loading());
    // The gate is taken before run, because run swaps nextGate for a fresh one.
    const auto gate = state->nextGate;
    QMetaObject::invokeMethod(part, "run");
    EXPECT_TRUE(part->property("loading").toBool());
    EXPECT_FALSE(part->property("hasError").toBool());

    // Failing the gate makes the run throw "boom"; once the run ends, loading turns false and
    // errorText carries the exception.
    gate->fail();
    ASSERT_TRUE(waitFor([&] { return !part->property("loading").toBool(); }));
    EXPECT_TRUE(part->property("hasError").toBool());
    EXPECT_EQ(part->property("errorText").toString(), QStringLiteral("Exception: boom"));
}

TEST_F(ViewModelTest, AControllerStateKeepsItsControllerOnlyWhileItsPartLives) {
    QObject *part = create("TestControllerState {}");
    ASSERT_NE(part, nullptr);
    // Creating the state is enough for the container to hold the controller, and deleting it lets
    // the controller go.
    EXPECT_TRUE(container_.holds(testControllerProvider));
    delete part;
    EXPECT_FALSE(container_.holds(testControllerProvider));
}

} // namespace
