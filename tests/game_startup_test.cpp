// The line a player reads when the game cannot open its window, and the memory
// setting the game makes before it opens one.

#include "app/game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/resource.h>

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

long MinorFaults()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A frame's worth of renderer memory, freed and taken again, must come back without
// a page fault for each page: the C library's defaults give such a block back to
// the kernel on the first round or the second.
TEST(KeepFreedMemory, AFreedBlockIsTakenAgainWithoutPageFaults)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator takes the place of the C library's";
#endif
    ASSERT_TRUE(KeepFreedMemory());
    constexpr size_t size = 8u << 20;
    constexpr long pages = static_cast<long>(size / 4096);
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        char* block = static_cast<char*>(std::malloc(size));
        ASSERT_NE(block, nullptr);
        long before = MinorFaults();
        std::memset(block, round + 1, size);
        long faults = MinorFaults() - before;
        // Keeps the compiler from dropping the block and its writes.
        asm volatile("" : : "r"(block) : "memory");
        EXPECT_EQ(block[size - 1], round + 1);
        std::free(block);
        if (round > 0) {
            EXPECT_LT(faults, pages / 32);
        }
    }
}

}  // namespace
