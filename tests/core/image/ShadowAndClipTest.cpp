/*
 * Tests the operations that change an image's extent: clipping one edge, re-anchoring on a larger
 * or smaller canvas, and growing the canvas for a soft shadow. It also tests flattening alpha onto
 * a background colour. Most cases use a MakeNumbered picture whose red and green bytes give each
 * pixel's source column and row, so a moved pixel can be traced back to where it came from. The
 * shadow tests check the computed canvas geometry first, then the pixels of opaque, transparent
 * and bilevel pictures.
 */
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "base/Errors.h"
#include "image/ImageClip.h"
#include "image/SoftShadow.h"
#include "imaging/Canvas.h"

namespace tavrik {
namespace {

using test::MakeNumbered;
using test::MakeSolid;

// The source pixel that landed at (x, y) of a clipped or re-anchored MakeNumbered picture.
std::pair<int, int> Origin(const Image& image, int x, int y) {
    // The red byte holds the source column and the green byte the source row. This only works
    // while both are under 256, which holds for the 200x100 and 20x10 pictures used here.
    const uint8_t* p = image.Row(y) + 3 * x;
    return {p[0], p[1]};
}

TEST(ClipImage, CutsTheEdgeAndKeepsTheRestInPlace) {
    struct Case {
        const char* name;
        ClipEdge edge;
        int pixels;
        PixelSize size;
        int firstX, firstY;  // source column and row of the result's top-left pixel
    };
    // Clipping a count equal to the whole height or width leaves the image as it was, while one
    // fewer leaves a single row. The next test shows that one more is refused.
    const Case cases[] = {
        {"top 10", ClipEdge::Top, 10, {200, 90}, 0, 10},
        {"bottom 10", ClipEdge::Bottom, 10, {200, 90}, 0, 0},
        {"left 10", ClipEdge::Left, 10, {190, 100}, 10, 0},
        {"right 10", ClipEdge::Right, 10, {190, 100}, 0, 0},
        {"nothing", ClipEdge::Top, 0, {200, 100}, 0, 0},
        {"all but one row", ClipEdge::Bottom, 99, {200, 1}, 0, 0},
        {"the whole height leaves it", ClipEdge::Top, 100, {200, 100}, 0, 0},
        {"the whole width leaves it", ClipEdge::Left, 200, {200, 100}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = MakeNumbered(200, 100);
        ClipImage(image, c.edge, c.pixels);
        ASSERT_EQ(image.Width(), c.size.width);
        ASSERT_EQ(image.Height(), c.size.height);
        for (int y = 0; y < image.Height(); y += 7) {
            for (int x = 0; x < image.Width(); x += 13) {
                EXPECT_EQ(Origin(image, x, y), std::make_pair(x + c.firstX, y + c.firstY));
            }
        }
    }
}

TEST(ClipImage, RefusesNegativeCountsAndCountsBeyondTheImage) {
    struct Case {
        ClipEdge edge;
        int pixels;
        const char* message;
    };
    const Case cases[] = {
        {ClipEdge::Top, -1,
         "Cannot clip -1 pixels: the number of pixels to clip must not be negative."},
        {ClipEdge::Top, 101, "Cannot clip 101 pixels from an image that is only 100 pixels high."},
        {ClipEdge::Right, 201,
         "Cannot clip 201 pixels from an image that is only 200 pixels wide."},
    };
    for (const auto& c : cases) {
        Image image = MakeNumbered(200, 100);
        const Image before = image;
        try {
            ClipImage(image, c.edge, c.pixels);
            ADD_FAILURE() << c.pixels;
        } catch (const TavrikError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused clip must leave the pixels exactly as they were.
        EXPECT_EQ(image.Pixels(), before.Pixels());
    }
}

TEST(ClipImage, ReadsTheEdgeNames) {
    EXPECT_EQ(ClipEdgeFromText("TOP"), ClipEdge::Top);
    EXPECT_EQ(ClipEdgeFromText("BOTTOM"), ClipEdge::Bottom);
    EXPECT_EQ(ClipEdgeFromText("LEFT"), ClipEdge::Left);
    EXPECT_EQ(ClipEdgeFromText("RIGHT"), ClipEdge::Right);
    // Only the upper-case names are accepted. Lower case and the empty string throw.
    EXPECT_THROW(ClipEdgeFromText("top"), TavrikError);
    EXPECT_THROW(ClipEdgeFromText(""), TavrikError);
}

TEST(ResizeCanvas, AnchorsTheOldPixelsAndFillsTheNewArea) {
    struct Case {
        const char* name;
        HorizontalAnchor h;
        VerticalAnchor v;
        int width, height;
        int dx, dy;  // where the old top-left pixel lands (may be outside)
    };
    // The offset is the size difference, split according to the anchor. Centred on 30x20 from
    // 20x10 it is (10/2, 10/2) = (5, 5), Right/Bottom puts it at (10, 10), and a Right anchor
    // shrinking to a width of 15 puts it at 15 - 20 = -5.
    const Case cases[] = {
        {"grow right-bottom", HorizontalAnchor::Left, VerticalAnchor::Top, 30, 20, 0, 0},
        {"grow centred", HorizontalAnchor::Centre, VerticalAnchor::Centre, 30, 20, 5, 5},
        {"grow to the left and up", HorizontalAnchor::Right, VerticalAnchor::Bottom, 30, 20, 10,
         10},
        {"shrink keeping the right", HorizontalAnchor::Right, VerticalAnchor::Top, 15, 10, -5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = MakeNumbered(20, 10);
        image.AddAlpha(255);
        // The fill colour is written as 0xRRGGBB, so the new area's first byte is 0x11 and its
        // third is 0x33. The added pixels are also fully transparent.
        ResizeCanvas(image, c.width, c.height, c.h, c.v, 0x112233);
        ASSERT_EQ(image.Width(), c.width);
        ASSERT_EQ(image.Height(), c.height);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int sx = x - c.dx, sy = y - c.dy;
                const uint8_t* p = image.Row(y) + 3 * x;
                if (sx >= 0 && sx < 20 && sy >= 0 && sy < 10) {
                    ASSERT_EQ(Origin(image, x, y), std::make_pair(sx, sy));
                    ASSERT_EQ(image.AlphaRow(y)[x], 255);
                } else {
                    ASSERT_EQ(p[0], 0x11);
                    ASSERT_EQ(p[2], 0x33);
                    ASSERT_EQ(image.AlphaRow(y)[x], 0) << "new area is transparent";
                }
            }
        }
    }
    // A size of 0 leaves the image unchanged rather than being an error, while a negative size
    // throws.
    Image image = MakeNumbered(20, 10);
    ResizeCanvas(image, 0, 5, HorizontalAnchor::Left, VerticalAnchor::Top);
    EXPECT_EQ(image.Width(), 20) << "a size of 0 leaves the image unchanged";
    EXPECT_THROW(ResizeCanvas(image, -1, 5, HorizontalAnchor::Left, VerticalAnchor::Top),
                 TavrikError);
}

TEST(SoftShadow, GrowsTheCanvasToHoldPictureAndShadow) {
    struct Case {
        const char* name;
        double radius;
        int x, y;
        ShadowGeometry expected;
    };
    // Each case fits the rule that the margin on a side is the blur radius rounded up plus the
    // offset towards that side, but never less than 0. For example, radius 10 and x offset 3 give
    // a left margin of 10 - 3 = 7 and a right margin of 10 + 3 = 13, so the width is 100 + 7 + 13
    // = 120 and the picture sits at x = 7. With radius 2 and offset (-4, -6), the picture sits at
    // (2 + 4, 2 + 6) = (6, 8).
    const Case cases[] = {
        {"default", 3, 3, 3, {106, 56, 0, 0}},
        {"no blur", 0, 5, 2, {105, 52, 0, 0}},
        {"shadow up-left", 2, -4, -6, {106, 58, 6, 8}},
        {"blur wider than the offset", 10, 3, 0, {120, 70, 7, 10}},
        {"fractional radius reaches the next pixel", 2.5, 0, 0, {106, 56, 3, 3}},
    };
    for (const auto& c : cases) {
        const ShadowGeometry g = SoftShadowGeometry(100, 50, c.radius, c.x, c.y);
        EXPECT_EQ(g.width, c.expected.width) << c.name;
        EXPECT_EQ(g.height, c.expected.height) << c.name;
        EXPECT_EQ(g.pictureX, c.expected.pictureX) << c.name;
        EXPECT_EQ(g.pictureY, c.expected.pictureY) << c.name;
    }
    // An offset or radius large enough to give an impossibly large canvas throws instead of
    // allocating it.
    EXPECT_THROW(SoftShadowGeometry(100, 50, 3, 70000, 0), TavrikError);
    EXPECT_THROW(SoftShadowGeometry(100, 50, 1e9, 0, 0), TavrikError);
}

TEST(SoftShadow, DefaultShadowOnAPhotoEndsOnTheBackground) {
    Image image = MakeSolid(60, 40, PixelKind::Rgb8, 30, 140, 220);
    const Image before = image;
    // With radius 3 and offset (3, 3), the 60x40 picture grows to 66x46 and stays at (0, 0). The
    // result has no alpha because the shadow is flattened onto the white background.
    SoftShadowOnImage(image, clWhite, 3, 3, 3);
    ASSERT_EQ(image.Width(), 66);
    ASSERT_EQ(image.Height(), 46);
    EXPECT_FALSE(image.HasAlpha());
    auto px = [&](int x, int y) {
        const uint8_t* p = image.Row(y) + 3 * x;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The picture is untouched at its old place.
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) ASSERT_EQ(px(x, y), (std::array<int, 3>{30, 140, 220}));
    }
    // The far corners and the margin beyond the blur are pure background.
    EXPECT_EQ(px(65, 0), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(px(0, 45), (std::array<int, 3>{255, 255, 255}));
    // Below the picture the shadow is grey, darkest near its middle, fading out outwards.
    const auto inner = px(30, 42), outer = px(30, 45);
    EXPECT_EQ(inner[0], inner[1]);
    EXPECT_EQ(inner[1], inner[2]);
    EXPECT_LT(inner[0], 200);
    EXPECT_LT(inner[0], outer[0]);
}

TEST(SoftShadow, FollowsTheShapeOfATransparentPicture) {
    // A small opaque dot in a transparent picture casts a small round shadow, not a rectangle.
    Image image = MakeSolid(21, 21, PixelKind::Rgb8, 255, 0, 0);
    image.AddAlpha(0);
    image.AlphaRow(10)[10] = 255;
    AddSoftShadow(image, 4, 0, 0);
    ASSERT_TRUE(image.HasAlpha());
    const int corner = image.AlphaRow(4)[4];
    const int centre = image.AlphaRow(14)[14];
    EXPECT_EQ(corner, 0);
    EXPECT_EQ(centre, 255);
    MergeAlphaOnto(image, 0x00FF00);
    const uint8_t* p = image.Row(4) + 3 * 4;
    EXPECT_EQ(p[1], 255) << "transparent area ends on the background";
}

TEST(SoftShadow, LeavesBilevelImagesAlone) {
    Image image = MakeSolid(8, 8, PixelKind::Grey8, 255, 255, 255);
    // Setting bitsPerSample to 1 makes the image bilevel. SoftShadowOnImage then leaves it
    // unchanged: same size and no alpha added.
    image.Params().bitsPerSample = 1;
    SoftShadowOnImage(image, clWhite, 3, 3, 3);
    EXPECT_EQ(image.Width(), 8);
    EXPECT_FALSE(image.HasAlpha());
}

TEST(MergeAlpha, BlendsByTransparencyAndDropsTheAlpha) {
    Image image = MakeSolid(3, 1, PixelKind::Rgb8, 200, 100, 0);
    image.AddAlpha(255);
    image.AlphaRow(0)[1] = 128;
    image.AlphaRow(0)[2] = 0;
    MergeAlphaOnto(image, 0x0000FF);
    EXPECT_FALSE(image.HasAlpha());
    // Each channel is blended by alpha / 255. At alpha 128 the red byte is about 200 x 128/255,
    // which is 100, and the blue byte is 255 x 127/255, which is 127 from the blue background. At
    // alpha 0 the pixel is the background alone.
    const std::vector<uint8_t> expected{200, 100, 0, 100, 50, 127, 0, 0, 255};
    EXPECT_EQ(image.Pixels(), expected);

    Image grey = MakeSolid(1, 1, PixelKind::Grey8, 0, 0, 0);
    grey.AddAlpha(0);
    MergeAlphaOnto(grey, 0xFF0000);
    // A grey image flattened onto a background that is not grey becomes RGB, so that the
    // background colour can be kept.
    EXPECT_EQ(grey.Kind(), PixelKind::Rgb8) << "a coloured background makes a grey image colour";
    EXPECT_EQ(grey.Pixels(), (std::vector<uint8_t>{255, 0, 0}));
}

}  // namespace
}  // namespace tavrik
