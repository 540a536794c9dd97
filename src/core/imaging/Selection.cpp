/*
 * Keeps a selection as a byte mask the size of the image, with a cached count of selected pixels
 * that each mutating method refreshes, and applies it in image operations that require a mask of
 * the image's own size. A count of 0 stands for no selection, which cropping and inverting treat
 * as the whole image and filling as nothing to do.
 */
#include "imaging/Selection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/Errors.h"
#include "imaging/effects/EffectSupport.h"

namespace tavrik {

// Negative sizes become 0, and the byte count is multiplied in size_t so a large width * height
// does not overflow int.
SelectionMask::SelectionMask(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      bits_(static_cast<size_t>(width_) * height_, 0) {}

void SelectionMask::Clear() {
    std::fill(bits_.begin(), bits_.end(), 0);
    selectedCount_ = 0;
}

void SelectionMask::SelectRectangle(PixelRect rect, bool add) {
    if (!add) Clear();
    // Edges left of or above the mask clamp to 0 and a negative width or height selects nothing;
    // rect {-2, 1, 5, 2} in a 10-wide mask selects columns 0..2 of rows 1 and 2.
    const int left = std::max(0, rect.x);
    const int top = std::max(0, rect.y);
    // In 64 bits: a rectangle reaching past the end of int is cut, not wrapped.
    const int right =
        static_cast<int>(std::min<int64_t>(width_, int64_t{rect.x} + std::max(0, rect.width)));
    const int bottom =
        static_cast<int>(std::min<int64_t>(height_, int64_t{rect.y} + std::max(0, rect.height)));
    for (int y = top; y < bottom; ++y) {
        std::memset(bits_.data() + Index(left, y), 255, std::max(0, right - left));
    }
    // Recounting, rather than adding the area, keeps the count right when an added rectangle
    // overlaps what was already selected.
    Recount();
}

void SelectionMask::Invert() {
    for (uint8_t& bit : bits_) bit = bit ? 0 : 255;
    // Every byte flips, so the new count is the complement without a scan.
    selectedCount_ = static_cast<int64_t>(bits_.size()) - selectedCount_;
}

void SelectionMask::Add(const SelectionMask& other) {
    if (other.width_ != width_ || other.height_ != height_) {
        Fail("The selections to combine differ in size");
    }
    for (size_t i = 0; i < bits_.size(); ++i) bits_[i] |= other.bits_[i];
    // Pixels selected in both masks count once, hence the recount.
    Recount();
}

PixelRect SelectionMask::BoundingBox() const {
    if (Empty()) return {};
    int left = width_, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = Row(y);
        const uint8_t* first = std::find(row, row + width_, 255);
        if (first == row + width_) continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, static_cast<int>(first - row));
        int last = width_ - 1;
        while (row[last] == 0) --last;
        right = std::max(right, last);
    }
    // Selected pixels at (2, 1) and (5, 3) give {2, 1, 4, 3}.
    return {left, top, right - left + 1, bottom - top + 1};
}

SelectionMask SelectionMask::Scaled(int width, int height) const {
    SelectionMask scaled(width, height);
    if (width_ == 0 || height_ == 0) return scaled;
    for (int y = 0; y < scaled.height_; ++y) {
        // Each target row and column reads source index floor(i * source / target), in 64 bits
        // against overflow; a 10-wide mask scaled to 4 reads columns 0, 2, 5 and 7.
        const uint8_t* source = Row(static_cast<int>(static_cast<int64_t>(y) * height_ / height));
        uint8_t* target = scaled.bits_.data() + scaled.Index(0, y);
        for (int x = 0; x < width; ++x) {
            target[x] = source[static_cast<int64_t>(x) * width_ / width];
        }
    }
    scaled.Recount();
    return scaled;
}

void SelectionMask::Recount() {
    selectedCount_ = std::count(bits_.begin(), bits_.end(), uint8_t{255});
}

SelectionMask MagicWandSelect(const Image& image, int x, int y, int tolerance,
                              const SelectionMask* addTo) {
    if (addTo && !addTo->Fits(image)) Fail("The selection does not fit the image");
    SelectionMask mask = addTo ? *addTo : SelectionMask(image.Width(), image.Height());
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return mask;

    const int channels = image.Channels();
    const bool alpha = image.HasAlpha();
    // The pressed pixel's samples, with its alpha stored after them at index `channels`.
    uint8_t seed[4] = {};
    std::memcpy(seed, image.Row(y) + x * channels, channels);
    if (alpha) seed[channels] = image.AlphaRow(y)[x];
    // A negative tolerance clamps to 0, so only exact matches join the region.
    const int limit = std::clamp(tolerance, 0, 255);
    auto similar = [&](int px, int py) {
        const uint8_t* p = image.Row(py) + px * channels;
        for (int c = 0; c < channels; ++c) {
            if (std::abs(p[c] - seed[c]) > limit) return false;
        }
        return !alpha || std::abs(image.AlphaRow(py)[px] - seed[channels]) <= limit;
    };

    // Scan-line fill: each span is filled whole, and the rows above and below are searched for
    // new spans. `region` marks what this press reached, apart from what was selected before.
    std::vector<uint8_t> region(static_cast<size_t>(image.Width()) * image.Height(), 0);
    auto reached = [&](int px, int py) {
        return region[static_cast<size_t>(py) * image.Width() + px] != 0;
    };
    std::vector<std::pair<int, int>> pending{{x, y}};
    while (!pending.empty()) {
        auto [px, py] = pending.back();
        pending.pop_back();
        // A spot can be pushed more than once before its span is filled; later pops are skipped.
        if (reached(px, py)) continue;
        int left = px, right = px;
        while (left > 0 && !reached(left - 1, py) && similar(left - 1, py)) --left;
        while (right + 1 < image.Width() && !reached(right + 1, py) && similar(right + 1, py)) {
            ++right;
        }
        std::memset(region.data() + static_cast<size_t>(py) * image.Width() + left, 1,
                    right - left + 1);
        // Only columns inside the span are searched, so pixels join by four neighbours; one
        // position is pushed for the first pixel of each run of open pixels.
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= image.Height()) continue;
            bool inSpan = false;
            for (int nx = left; nx <= right; ++nx) {
                const bool open = !reached(nx, ny) && similar(nx, ny);
                if (open && !inSpan) pending.emplace_back(nx, ny);
                inSpan = open;
            }
        }
    }
    // Merging only sets bytes, so pixels already in `addTo` stay selected whether or not the
    // region reached them.
    for (size_t i = 0; i < region.size(); ++i) {
        if (region[i]) mask.bits_[i] = 255;
    }
    mask.Recount();
    return mask;
}

Image CroppedToSelection(const Image& image, const SelectionMask& mask) {
    // Returns before the size check, so an empty mask of any size yields the whole image.
    if (mask.Empty()) return image;
    if (!mask.Fits(image)) Fail("The selection does not fit the image");
    const PixelRect box = mask.BoundingBox();
    Image cropped(box.width, box.height, image.Kind(), image.HasAlpha());
    // Byte offset of the box's left column in a colour row; the alpha plane has one byte a pixel,
    // so it is offset by box.x alone.
    const size_t offset = static_cast<size_t>(box.x) * image.Channels();
    for (int y = 0; y < box.height; ++y) {
        std::memcpy(cropped.Row(y), image.Row(box.y + y) + offset, cropped.Stride());
        if (image.HasAlpha()) {
            std::memcpy(cropped.AlphaRow(y), image.AlphaRow(box.y + y) + box.x, box.width);
        }
    }
    cropped.Params() = image.Params();
    return cropped;
}

void InvertSelected(Image& image, const SelectionMask& mask) {
    const bool whole = mask.Empty();
    if (!whole && !mask.Fits(image)) Fail("The selection does not fit the image");
    const int channels = image.Channels();
    effects::ForEachRowBand(
        image.Height(),
        [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                uint8_t* row = image.Row(y);
                for (int x = 0; x < image.Width(); ++x) {
                    if (!whole && !mask.Row(y)[x]) continue;
                    // XOR with 255 gives 255 - v; the alpha plane is left as it was.
                    for (int c = 0; c < channels; ++c) row[x * channels + c] ^= 255;
                }
            }
        },
        static_cast<int64_t>(image.Stride()));
}

void FillSelected(Image& image, const SelectionMask& mask, uint32_t rgb) {
    if (mask.Empty()) return;
    if (!mask.Fits(image)) Fail("The selection does not fit the image");
    // 0x336699 splits into 0x33, 0x66 and 0x99.
    const uint8_t colour[3] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                               static_cast<uint8_t>(rgb)};
    const uint8_t grey = effects::Luma(colour[0], colour[1], colour[2]);
    const int channels = image.Channels();
    for (int y = 0; y < image.Height(); ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            if (!mask.Row(y)[x]) continue;
            if (channels == 1) {
                row[x] = grey;
            } else {
                std::memcpy(row + x * 3, colour, 3);
            }
            // Filled pixels become fully opaque.
            if (image.HasAlpha()) image.AlphaRow(y)[x] = 255;
        }
    }
}

}  // namespace tavrik
