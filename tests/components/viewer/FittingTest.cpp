#include "components/viewer/Fitting.h"

#include <gtest/gtest.h>

#include <cmath>

#include "FitCases.h"

namespace varnelo {
namespace {

using testing_viewer::FitCase;

TEST(Fitting, EveryModeGivesItsBoxZoomAndScrollBars) {
    const std::vector<FitCase> cases = testing_viewer::FitCases();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const FitCase& c = cases[i];
        TFitInput in;
        in.pictureWidth = c.pw;
        in.pictureHeight = c.ph;
        in.clientWidth = c.cw;
        in.clientHeight = c.ch;
        in.stretch = c.stretch;
        in.zoomFactor = c.zoom;
        in.center = c.center;
        const TFit fit = FitPicture(in);
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << c.pw << "x" << c.ph << ", mode " << int(c.stretch));
        EXPECT_EQ(fit.width, c.width);
        EXPECT_EQ(fit.height, c.height);
        if (std::isinf(c.expectedZoom))
            EXPECT_EQ(fit.zoom, c.expectedZoom);
        else
            EXPECT_NEAR(static_cast<double>(fit.zoom), static_cast<double>(c.expectedZoom), 1e-12);
        EXPECT_EQ(fit.hScrollBar, c.hBar);
        EXPECT_EQ(fit.vScrollBar, c.vBar);
        EXPECT_EQ(fit.left, c.left);
        EXPECT_EQ(fit.top, c.top);
        EXPECT_EQ(fit.hPosition, c.hPosition);
        EXPECT_EQ(fit.vPosition, c.vPosition);
    }
}

// A picture of the client's own proportions fills it exactly, also where the ratio has no
// exact binary fraction (1 : 15).
TEST(Fitting, APictureOfTheClientsProportionsFillsIt) {
    for (const auto& [client, picture] : {std::pair{TSize64{4, 60}, TSize64{1, 15}}, std::pair{TSize64{12, 180}, TSize64{1, 15}},
                                          std::pair{TSize64{400, 300}, TSize64{4, 3}}}) {
        TFitInput in;
        in.pictureWidth = picture.width;
        in.pictureHeight = picture.height;
        in.clientWidth = client.width;
        in.clientHeight = client.height;
        in.stretch = TStretch::sAlwaysKAR;
        const TFit fit = FitPicture(in);
        EXPECT_EQ(fit.width, client.width) << client.width << "x" << client.height;
        EXPECT_EQ(fit.height, client.height) << client.width << "x" << client.height;
    }
}

TEST(Fitting, AutoSizeAddsTheBorderAndAScrollBarWhereALimitCuts) {
    EXPECT_EQ(AutoSizeFor(100, 50, 2, 16, 16, {}).width, 104);
    EXPECT_EQ(AutoSizeFor(100, 50, 2, 16, 16, {}).height, 54);
    // Cut to 80 wide, it grows by one horizontal bar, and the bar is counted once.
    const TSize64 cut = AutoSizeFor(100, 50, 2, 16, 16, {.minWidth = 0, .maxWidth = 80, .minHeight = 0, .maxHeight = 60});
    EXPECT_EQ(cut.width, 80);
    EXPECT_EQ(cut.height, 60);
    const TSize64 small = AutoSizeFor(10, 10, 0, 16, 16, {.minWidth = 50, .maxWidth = 2147483647, .minHeight = 40, .maxHeight = 2147483647});
    EXPECT_EQ(small.width, 50);
    EXPECT_EQ(small.height, 40);
    // A picture of 2^31 - 1 pixels plus its border does not wrap.
    EXPECT_EQ(AutoSizeFor(2147483647, 1, 2, 16, 16, {.minWidth = 0, .maxWidth = 2147483647, .minHeight = 0, .maxHeight = 2147483647}).width,
              2147483647);
}

}  // namespace
}  // namespace varnelo
