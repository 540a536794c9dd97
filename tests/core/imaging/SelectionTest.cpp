#include <gtest/gtest.h>

#include "TestImages.h"
#include "base/Errors.h"
#include "imaging/Selection.h"

namespace tavrik {
namespace {

using test::MakePattern;

// A white 20x12 picture with two black squares that do not touch: (2,2)-(5,5) and (12,4)-(16,8),
// plus one near-white pixel inside the background.
Image TwoColourPicture() {
    Image image(20, 12, PixelKind::Rgb8);
    std::fill(image.Pixels().begin(), image.Pixels().end(), 255);
    auto paint = [&](int left, int top, int right, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                for (int c = 0; c < 3; ++c) image.Row(y)[x * 3 + c] = 0;
            }
        }
    };
    paint(2, 2, 5, 5);
    paint(12, 4, 16, 8);
    image.Row(10)[18 * 3] = 240;
    return image;
}

TEST(SelectionTest, RectanglesAddInvertAndBound) {
    SelectionMask mask(10, 8);
    EXPECT_TRUE(mask.Empty());
    EXPECT_TRUE(mask.BoundingBox().Empty());

    mask.SelectRectangle({2, 1, 3, 2});
    EXPECT_EQ(mask.SelectedCount(), 6);
    EXPECT_EQ(mask.BoundingBox(), (PixelRect{2, 1, 3, 2}));

    // Shift adds; the box covers both; a rectangle reaching past the edges is cut.
    mask.SelectRectangle({8, 6, 5, 5}, true);
    EXPECT_EQ(mask.SelectedCount(), 6 + 4);
    EXPECT_EQ(mask.BoundingBox(), (PixelRect{2, 1, 8, 7}));

    // A rectangle whose far edge lies beyond the range of int is cut, not wrapped round.
    SelectionMask wide(10, 8);
    wide.SelectRectangle({5, 0, INT32_MAX, 1});
    EXPECT_EQ(wide.SelectedCount(), 5);

    // Without Shift the new rectangle replaces the old ones.
    mask.SelectRectangle({0, 0, 1, 1});
    EXPECT_EQ(mask.SelectedCount(), 1);

    mask.Invert();
    EXPECT_EQ(mask.SelectedCount(), 79);
    EXPECT_FALSE(mask.Contains(0, 0));
    EXPECT_EQ(mask.BoundingBox(), (PixelRect{0, 0, 10, 8}));

    mask.Clear();
    EXPECT_TRUE(mask.Empty());
    // Inverting nothing selects everything.
    mask.Invert();
    EXPECT_EQ(mask.SelectedCount(), 80);
}

TEST(SelectionTest, MagicWandSelectsExactlyTheConnectedRegion) {
    const Image image = TwoColourPicture();
    const SelectionMask first = MagicWandSelect(image, 3, 4);
    EXPECT_EQ(first.SelectedCount(), 16);
    EXPECT_EQ(first.BoundingBox(), (PixelRect{2, 2, 4, 4}));

    // Shift-press on the other square adds it; the first stays.
    const SelectionMask both = MagicWandSelect(image, 14, 6, kDefaultWandTolerance, &first);
    EXPECT_EQ(both.SelectedCount(), 16 + 25);
    EXPECT_TRUE(both.Contains(2, 2));
    EXPECT_TRUE(both.Contains(16, 8));

    // Invert Selection then holds the background, near-white pixel included.
    SelectionMask rest = both;
    rest.Invert();
    EXPECT_EQ(rest.SelectedCount(), 20 * 12 - 41);
    EXPECT_EQ(MagicWandSelect(image, 0, 0).SelectedCount(), rest.SelectedCount());

    // A tolerance below the near-white pixel's distance leaves it out; a press outside the
    // picture adds nothing.
    EXPECT_EQ(MagicWandSelect(image, 0, 0, 10).SelectedCount(), rest.SelectedCount() - 1);
    EXPECT_TRUE(MagicWandSelect(image, -1, 3).Empty());
    EXPECT_EQ(MagicWandSelect(image, 20, 0, 32, &first).SelectedCount(), 16);
}

TEST(SelectionTest, MagicWandTellsTransparentFromOpaque) {
    Image image(6, 1, PixelKind::Grey8, true);
    for (int x = 3; x < 6; ++x) image.AlphaRow(0)[x] = 0;
    EXPECT_EQ(MagicWandSelect(image, 0, 0).SelectedCount(), 3);
}

TEST(SelectionTest, InvertSelectedChangesOnlySelectedPixels) {
    const Image original = MakePattern(13, 9, PixelKind::Rgb8, true);
    SelectionMask mask(13, 9);
    mask.SelectRectangle({1, 2, 4, 3});
    mask.SelectRectangle({10, 0, 3, 9}, true);
    Image image = original;
    InvertSelected(image, mask);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 13; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int before = original.Row(y)[x * 3 + c], after = image.Row(y)[x * 3 + c];
                EXPECT_EQ(after, mask.Contains(x, y) ? 255 - before : before) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(image.Alpha(), original.Alpha());

    // No selection: the whole picture.
    image = original;
    InvertSelected(image, SelectionMask(13, 9));
    EXPECT_EQ(image.Row(4)[5 * 3], 255 - original.Row(4)[5 * 3]);
}

TEST(SelectionTest, CropKeepsTheBoundingBoxAndFillPaintsTheSelection) {
    const Image original = MakePattern(16, 10, PixelKind::Grey8, true);
    SelectionMask mask(16, 10);
    mask.SelectRectangle({1, 1, 1, 1});
    mask.SelectRectangle({3, 4, 5, 2}, true);
    const PixelRect box = mask.BoundingBox();
    EXPECT_EQ(box, (PixelRect{1, 1, 7, 5}));
    const Image cropped = CroppedToSelection(original, mask);
    ASSERT_EQ(cropped.Width(), box.width);
    ASSERT_EQ(cropped.Height(), box.height);
    EXPECT_EQ(cropped.Row(box.height - 1)[box.width - 1],
              original.Row(box.y + box.height - 1)[box.x + box.width - 1]);
    EXPECT_EQ(cropped.AlphaRow(0)[0], original.AlphaRow(box.y)[box.x]);

    // Nothing selected: the whole picture.
    EXPECT_EQ(CroppedToSelection(original, SelectionMask()).Pixels(), original.Pixels());

    Image filled = original;
    FillSelected(filled, mask, 0xFF0000);
    EXPECT_EQ(filled.Row(4)[3], 76);  // the luma of pure red
    EXPECT_EQ(filled.AlphaRow(4)[3], 255);
    EXPECT_EQ(filled.Row(9)[15], original.Row(9)[15]);
}

TEST(SelectionTest, MasksOfAnotherSizeAreRefused) {
    Image image = MakePattern(8, 8, PixelKind::Rgb8);
    SelectionMask other(7, 8);
    other.Invert();
    EXPECT_THROW(InvertSelected(image, other), TavrikError);
    EXPECT_THROW(CroppedToSelection(image, other), TavrikError);
    EXPECT_THROW(MagicWandSelect(image, 1, 1, 32, &other), TavrikError);
    SelectionMask mask(8, 8);
    EXPECT_THROW(mask.Add(other), TavrikError);
}

TEST(SelectionTest, ScaledMaskFollowsThePicture) {
    SelectionMask mask(100, 50);
    mask.SelectRectangle({50, 0, 50, 50});
    const SelectionMask small = mask.Scaled(10, 5);
    EXPECT_EQ(small.SelectedCount(), 25);
    EXPECT_EQ(small.BoundingBox(), (PixelRect{5, 0, 5, 5}));
}

}  // namespace
}  // namespace tavrik
