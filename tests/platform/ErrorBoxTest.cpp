/*
 * Checks that exceptions thrown in handlers end in a message box instead of reaching the caller.
 * Each test creates its TErrorBoxCloser before anything can fail, then reads the titles and texts
 * of the boxes from Shown, in the order they appeared.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <stdexcept>

#include "platform/ErrorBox.h"
#include "tests/ErrorBoxCloser.h"

namespace varnelo {
namespace {

TEST(ErrorBox, AnErrorStopsAtTheHandlersEdgeInABoxTitledWithTheApplication) {
    TErrorBoxCloser boxes;
    EXPECT_NO_THROW(Guarded([] { throw std::runtime_error("Damaged file"); }));
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].title, "Varnelo");
    EXPECT_EQ(boxes.Shown[0].text, "Damaged file");
    // A handler that answers gives its fallback.
    EXPECT_EQ(Guarded([]() -> bool { throw std::runtime_error("No answer"); }, true), true);
    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_EQ(boxes.Shown[1].text, "No answer");
}

TEST(ErrorBox, AnErrorRaisedWhileABoxIsOpenIsShownAfterIt) {
    // A handler that runs inside the first box's modal loop fails too.
    TErrorBoxCloser boxes([] { Guarded([] { throw std::runtime_error("Second"); }); });
    Guarded([] { throw std::runtime_error("First"); });
    // Both boxes must be recorded by the time the outer Guarded returns; no further events are
    // processed here.
    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_EQ(boxes.Shown[0].text, "First");
    EXPECT_EQ(boxes.Shown[1].text, "Second");
    EXPECT_EQ(boxes.Shown[1].title, "Varnelo");
}

TEST(ErrorBox, AGuardedSlotTakesTheSignalsArgumentsAndStopsItsError) {
    TErrorBoxCloser boxes;
    QPushButton button;
    bool checked = false;
    QObject::connect(&button, &QPushButton::clicked, &button, Guard([&](bool on) {
        // Stored before the throw, so the argument is seen to arrive although the slot fails.
        checked = on;
        throw std::runtime_error("From a slot");
    }));
    // Without this, click() would emit clicked(false) and checked would stay false even if the
    // argument were passed on.
    button.setCheckable(true);
    EXPECT_NO_THROW(button.click());
    EXPECT_TRUE(checked);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].text, "From a slot");
}

}  // namespace
}  // namespace varnelo
