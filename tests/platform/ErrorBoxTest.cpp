#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ErrorBox.h"

namespace varnelo {
namespace {

// While it lives, closes every error box as soon as it shows, after noting it; at the first
// box it runs also.
class TBoxCloser {
public:
    struct TShown {
        std::string title;
        std::string text;
    };
    explicit TBoxCloser(std::function<void()> also = nullptr) : also_(std::move(also)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            Shown.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
            if (also_) std::exchange(also_, nullptr)();
            box->button(QMessageBox::Ok)->click();
        });
        timer_.start(1);
    }
    std::vector<TShown> Shown;

private:
    std::function<void()> also_;
    QTimer timer_;
};

TEST(ErrorBox, AnErrorStopsAtTheHandlersEdgeInABoxTitledWithTheApplication) {
    TBoxCloser boxes;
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
    TBoxCloser boxes([] { Guarded([] { throw std::runtime_error("Second"); }); });
    Guarded([] { throw std::runtime_error("First"); });
    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_EQ(boxes.Shown[0].text, "First");
    EXPECT_EQ(boxes.Shown[1].text, "Second");
    EXPECT_EQ(boxes.Shown[1].title, "Varnelo");
}

TEST(ErrorBox, AGuardedSlotTakesTheSignalsArgumentsAndStopsItsError) {
    TBoxCloser boxes;
    QPushButton button;
    bool checked = false;
    QObject::connect(&button, &QPushButton::clicked, &button, Guard([&](bool on) {
        checked = on;
        throw std::runtime_error("From a slot");
    }));
    button.setCheckable(true);
    EXPECT_NO_THROW(button.click());
    EXPECT_TRUE(checked);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].text, "From a slot");
}

}  // namespace
}  // namespace varnelo
