#pragma once

#include <cstdint>
#include <vector>

#include "imaging/Image.h"

namespace tavrik {

// A rectangle of pixels: columns [x, x + width), rows [y, y + height).
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// The selected part of an image: one byte a pixel, 255 selected, 0 not. A rectangle, a
// magic-wand region, their union or any of these inverted. A mask with nothing selected means
// "no selection": tools and effects then act on the whole image.
class SelectionMask {
public:
    // No size, nothing selected.
    SelectionMask() = default;
    // A mask for an image of this size with nothing selected.
    SelectionMask(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // True when nothing is selected (also for a mask of no size).
    bool Empty() const { return selectedCount_ == 0; }
    // True when the mask was made for an image of this size.
    bool Fits(const Image& image) const {
        return width_ == image.Width() && height_ == image.Height();
    }
    bool Contains(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && bits_[Index(x, y)] != 0;
    }
    const uint8_t* Row(int y) const { return bits_.data() + static_cast<size_t>(y) * width_; }

    // Deselect: nothing selected.
    void Clear();
    // Selects the rectangle (cut to the mask), replacing the selection or adding to it.
    void SelectRectangle(PixelRect rect, bool add = false);
    // Selects exactly what was not selected (everything when nothing was).
    void Invert();
    // Adds every pixel selected in `other`, which must have the same size.
    void Add(const SelectionMask& other);
    // The smallest rectangle holding every selected pixel; empty when nothing is selected.
    PixelRect BoundingBox() const;
    // Selected pixels.
    int64_t SelectedCount() const { return selectedCount_; }

    // A copy for an image scaled to width x height (each pixel takes the nearest source pixel),
    // so an effect preview on a reduced copy honours the selection.
    SelectionMask Scaled(int width, int height) const;

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
    void Recount();
    friend SelectionMask MagicWandSelect(const Image&, int, int, int, const SelectionMask*);

    int width_ = 0;
    int height_ = 0;
    int64_t selectedCount_ = 0;
    std::vector<uint8_t> bits_;
};

// The magic wand's colour tolerance when the user has not chosen one: the largest difference
// of any sample from the pressed pixel that still counts as similar.
inline constexpr int kDefaultWandTolerance = 32;

// The connected region (four neighbours) of pixels whose every sample (alpha included) lies
// within `tolerance` (0..255) of the pixel at (x, y). With `addTo` the region is added to that
// selection (Shift held), otherwise it replaces it. A point outside the image selects nothing
// new. Throws TavrikError when `addTo` does not fit the image.
SelectionMask MagicWandSelect(const Image& image, int x, int y,
                              int tolerance = kDefaultWandTolerance,
                              const SelectionMask* addTo = nullptr);

// The image cut to the selection's bounding box (alpha and file parameters kept); a copy of
// the whole image when nothing is selected. Also what Copy puts on the clipboard.
Image CroppedToSelection(const Image& image, const SelectionMask& mask);

// Negative of the selected pixels only, or of the whole image when nothing is selected.
void InvertSelected(Image& image, const SelectionMask& mask);

// Fills the selected pixels with the colour 0xRRGGBB (grey images take its luma); what Cut
// leaves behind. Nothing happens when nothing is selected.
void FillSelected(Image& image, const SelectionMask& mask, uint32_t rgb);

}  // namespace tavrik
