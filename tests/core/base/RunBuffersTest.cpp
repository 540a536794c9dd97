// Picture planes during and after a run: reused from one picture to the next while the run
// lasts, freed when it ends, never kept outside a run.
#include <gtest/gtest.h>

#include "base/RunBuffers.h"

namespace tavrik {
namespace {

constexpr size_t kPlane = size_t{12} << 20;

// A plane as a picture takes it and gives it back when it ends; returns where it was.
const uint8_t* UseAndReturn(size_t size) {
    std::vector<uint8_t> plane;
    TakeRunBuffer(plane, size);
    plane.assign(size, 7);
    const uint8_t* at = plane.data();
    ReturnRunBuffer(plane);
    EXPECT_TRUE(plane.empty());
    return at;
}

TEST(RunBuffers, NextPictureOfARunReusesThePlaneAndTheEndFreesIt) {
    {
        RunBuffers run;
        const uint8_t* first = UseAndReturn(kPlane);
        EXPECT_EQ(RunBuffers::ParkedBytes(), kPlane);
        std::vector<uint8_t> second;
        TakeRunBuffer(second, kPlane - 100);
        EXPECT_EQ(second.data(), first);
        EXPECT_EQ(RunBuffers::ParkedBytes(), 0u);
        ReturnRunBuffer(second);
        {
            RunBuffers nested;  // an operation that runs another keeps the outer pool
        }
        EXPECT_TRUE(RunBuffers::Active());
        EXPECT_EQ(RunBuffers::ParkedBytes(), kPlane);
    }
    EXPECT_FALSE(RunBuffers::Active());
    EXPECT_EQ(RunBuffers::ParkedBytes(), 0u);
}

TEST(RunBuffers, NothingIsKeptOutsideARunOrForSmallPlanes) {
    UseAndReturn(kPlane);
    EXPECT_EQ(RunBuffers::ParkedBytes(), 0u);
    RunBuffers run;
    UseAndReturn(kRunBufferMinimum / 2);
    EXPECT_EQ(RunBuffers::ParkedBytes(), 0u);
}

TEST(RunBuffers, ABiggerPictureGetsItsOwnPlaneAndTheParkedOneStays) {
    RunBuffers run;
    UseAndReturn(kPlane);
    std::vector<uint8_t> bigger;
    TakeRunBuffer(bigger, 2 * kPlane);
    EXPECT_GE(bigger.capacity(), 2 * kPlane);
    EXPECT_EQ(RunBuffers::ParkedBytes(), kPlane);
}

TEST(RunBuffers, TheParkIsBounded) {
    RunBuffers run;
    std::vector<std::vector<uint8_t>> planes(10);
    for (size_t i = 0; i < planes.size(); ++i)
        TakeRunBuffer(planes[i], kRunBufferMinimum * (i + 1));
    for (auto& p : planes) ReturnRunBuffer(p);
    // The largest are kept: they cost the most to fault in again.
    size_t largest = 0;
    for (size_t i = 4; i < 10; ++i) largest += kRunBufferMinimum * (i + 1);
    EXPECT_EQ(RunBuffers::ParkedBytes(), largest);
}

}  // namespace
}  // namespace tavrik
