/*
 * Checks MorphFilter's erode, dilate, median, open and close. Erode, dilate and median must match
 * Reference exactly. Reference sorts each window by brute force, clamping the window at the edges.
 * Open and close are checked through rules they must keep: erosion is the dual of dilation on the
 * negative, opening never lightens, closing never darkens, and each is idempotent. A small
 * hand-made picture shows the median removing a lone speck and leaving a straight edge.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TestImages.h"
#include "imaging/Transforms.h"
#include "imaging/effects/Morphology.h"

namespace tavrik {
namespace {

using test::MakePattern;
using test::MakePhoto;
using test::MaxDifference;

// Passes operation and size to MorphFilter as one braced options value.
Image Morph(const Image& image, MorphOperation operation, int size) {
    return MorphFilter(image, {operation, size});
}

// The window statistic by brute force: sort each clamped window.
Image Reference(const Image& image, int size, int rank /* 0 min, -1 median, 1 max */) {
    Image result = image;
    // r is the half-width: size 5 gives r = 2, a 5 x 5 window of 25 samples. Each channel is
    // windowed on its own.
    const int r = size / 2, channels = image.Channels();
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            for (int c = 0; c < channels; ++c) {
                std::vector<uint8_t> window;
                for (int dy = -r; dy <= r; ++dy) {
                    for (int dx = -r; dx <= r; ++dx) {
                        // Coordinates outside the picture clamp to the nearest edge pixel, so edge
                        // samples can appear several times in one window. The 2 x 3 picture,
                        // smaller than any window used, depends on this.
                        const int sx = std::clamp(x + dx, 0, image.Width() - 1);
                        const int sy = std::clamp(y + dy, 0, image.Height() - 1);
                        window.push_back(image.Row(sy)[sx * channels + c]);
                    }
                }
                std::sort(window.begin(), window.end());
                // After sorting, the median is the middle element, index 4 of 9 for a 3 x 3
                // window.
                result.Row(y)[x * channels + c] = rank == 0  ? window.front()
                                                  : rank > 0 ? window.back()
                                                             : window[window.size() / 2];
            }
        }
    }
    return result;
}

// Four pictures: Rgb8 and Grey8 patterns, a photo, and a 2 x 3 picture smaller than every window
// size tested.
const Image kPictures[] = {MakePattern(23, 17, PixelKind::Rgb8),
                           MakePattern(9, 30, PixelKind::Grey8), MakePhoto(20, 20),
                           MakePattern(2, 3, PixelKind::Rgb8)};

TEST(MorphologyTest, WindowsMatchASortedWindow) {
    for (const Image& picture : kPictures) {
        for (int size : {3, 5, 7}) {
            EXPECT_EQ(MaxDifference(Morph(picture, MorphOperation::Erode, size),
                                    Reference(picture, size, 0)),
                      0);
            EXPECT_EQ(MaxDifference(Morph(picture, MorphOperation::Dilate, size),
                                    Reference(picture, size, 1)),
                      0);
            EXPECT_EQ(MaxDifference(Morph(picture, MorphOperation::Median, size),
                                    Reference(picture, size, -1)),
                      0)
                << picture.Width() << "x" << picture.Height() << " size " << size;
        }
    }
}

TEST(MorphologyTest, ErodeAndDilateAreDualAndOpenCloseBracketThePicture) {
    for (const Image& picture : kPictures) {
        for (int size : {3, 5}) {
            // Eroding is dilating the negative.
            Image negative = Transformed(picture, Transform::Invert);
            // Inverting, dilating, then inverting back must equal eroding the picture.
            Image dual =
                Transformed(Morph(negative, MorphOperation::Dilate, size), Transform::Invert);
            EXPECT_EQ(MaxDifference(Morph(picture, MorphOperation::Erode, size), dual), 0);

            // Opening only darkens, closing only lightens, and both are idempotent.
            const Image opened = Morph(picture, MorphOperation::Open, size);
            const Image closed = Morph(picture, MorphOperation::Close, size);
            // Pixels() is compared byte by byte, so the ordering must hold for every channel of
            // every pixel.
            for (size_t i = 0; i < picture.Pixels().size(); ++i) {
                ASSERT_LE(opened.Pixels()[i], picture.Pixels()[i]);
                ASSERT_GE(closed.Pixels()[i], picture.Pixels()[i]);
            }
            EXPECT_EQ(MaxDifference(Morph(opened, MorphOperation::Open, size), opened), 0);
            EXPECT_EQ(MaxDifference(Morph(closed, MorphOperation::Close, size), closed), 0);
        }
    }
}

TEST(MorphologyTest, MedianRemovesASpeckAndKeepsAnEdge) {
    // Columns 5 to 8 are set to 200, and the rest keep the constructor's value. The speck at (2,
    // 4) sits in the flat part, away from the edge.
    Image image(9, 9, PixelKind::Grey8);
    for (int y = 0; y < 9; ++y) {
        for (int x = 5; x < 9; ++x) image.Row(y)[x] = 200;
    }
    Image speckled = image;
    speckled.Row(4)[2] = 255;
    // A 3 x 3 window around the speck holds one 255 among eight equal samples, so its median drops
    // the speck. At columns 4 and 5 the window holds three and six samples of 200, so the edge
    // stays between them.
    EXPECT_EQ(MaxDifference(Morph(speckled, MorphOperation::Median, 3), image), 0);
    // An even window counts as the next odd one.
    EXPECT_EQ(MaxDifference(Morph(speckled, MorphOperation::Median, 2), image), 0);
}

}  // namespace
}  // namespace tavrik
