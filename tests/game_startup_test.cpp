// The line a player reads when the game cannot open its window.

#include "game.h"

#include <gtest/gtest.h>

namespace {

struct FailureCase {
    const char* name;
    const char* display;
    DisplayProbe probe;
    const char* message;
};

class WindowFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WindowFailure, SaysWhatIsMissing)
{
    const FailureCase& c = GetParam();
    EXPECT_EQ(WindowFailureMessage(c.display, c.probe), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowFailure,
    ::testing::Values(
        FailureCase{"NoDisplayVariable", nullptr, {}, "dazo: cannot open a window: no display (is DISPLAY set?)"},
        FailureCase{"EmptyDisplayVariable", "", {}, "dazo: cannot open a window: no display (is DISPLAY set?)"},
        FailureCase{"UnreachableServer", ":93", {},
                    "dazo: cannot open a window: display :93 cannot be reached (is the X server running, and may "
                    "this user use it?)"},
        FailureCase{"OldMesa", ":0", {true, "3.0 Mesa 22.3.6", "llvmpipe (LLVM 15.0.6, 256 bits)"},
                    "dazo: needs OpenGL 3.3, this display offers 3.0 (llvmpipe)"},
        FailureCase{"OldDriverWithPlainNames", ":0", {true, "2.1", "GeForce 7600"},
                    "dazo: needs OpenGL 3.3, this display offers 2.1 (GeForce 7600)"},
        FailureCase{"NoRendererName", ":0", {true, "3.1 Mesa 20.0", ""},
                    "dazo: needs OpenGL 3.3, this display offers 3.1"},
        FailureCase{"NoContextAtAll", ":0", {true, "", ""},
                    "dazo: needs OpenGL 3.3, this display offers no OpenGL at all"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
