/*
 * Holds the process-wide area and memory limits for opening pictures and checks each picture
 * against them. The limits live in two atomics where zero stands for the default, so both a fresh
 * process and a zero field fall back to 128 megapixels and a third of physical memory, recomputed
 * on each read. Option text is parsed by one scaled-number reader, with binary units for bytes and
 * decimal units for pixels. A picture's footprint comes from its header and is checked before room
 * is taken from the shared budget; a refusal throws one message giving the picture's size and the
 * limit it crossed.
 */
#include "imaging/PictureLimits.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "base/Errors.h"
#include "engine/MemoryBudget.h"
#include "imaging/ImageHeader.h"

namespace tavrik {

namespace {

constexpr uint64_t kDefaultMaxPixels = 128'000'000;
constexpr uint64_t kMegabyte = uint64_t{1} << 20;

// Read on every load by every worker; set rarely (start-up, the Options dialog).
std::atomic<uint64_t> maxPixels{0};
std::atomic<uint64_t> memoryBudget{0};

uint64_t PhysicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // When the system gives no answer, 4 GiB is assumed, which makes the default budget about 1.33
    // GiB.
    if (pages <= 0 || pageSize <= 0) return uint64_t{4} << 30;  // a guess that errs small
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

// A number with an optional unit letter (K, M, G, T) scaled by `base`; a size (`bytes`) may
// end in "B" or "iB" too.
std::optional<uint64_t> ParseScaled(std::string_view text, double base, bool bytes) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Byte suffixes are stripped first, so "2GiB" and "2GB" both leave "2G".
    if (bytes) {
        if (text.ends_with("iB")) {
            text.remove_suffix(2);
        } else if (text.ends_with("B") || text.ends_with("b")) {
            text.remove_suffix(1);
        }
    }
    double scale = 1;
    if (!text.empty()) {
        switch (text.back()) {
            case 'k':
            case 'K':
                scale = base;
                break;
            case 'm':
            case 'M':
                scale = base * base;
                break;
            case 'g':
            case 'G':
                scale = base * base * base;
                break;
            case 't':
            case 'T':
                scale = base * base * base * base;
                break;
            default:
                break;
        }
        // Only a recognised unit letter is removed; any other trailing letter stays and fails the
        // digit check below.
        if (scale != 1) text.remove_suffix(1);
    }
    // Text over 30 characters is refused before any conversion.
    if (text.empty() || text.size() > 30) return std::nullopt;
    // Digits with at most one point; strtod alone would take signs, exponents and "inf".
    int points = 0;
    for (char c : text) {
        if (c == '.') {
            ++points;
        } else if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    // A lone point has no digits. "1.5" passes and "1.2.3" does not.
    if (points > 1 || text == ".") return std::nullopt;
    const double value = std::strtod(std::string(text).c_str(), nullptr) * scale;
    // Rejects results below 1, so zero and "0.0001" fail, and the upper bound keeps the cast
    // within uint64_t. "1.5G" as bytes is 1.5 x 1073741824 = 1610612736.
    if (!(value >= 1) || value > 1.8e19) return std::nullopt;
    // Any fraction is dropped: "1.5" as bytes gives 1.
    return static_cast<uint64_t>(value);
}

// For example, 50000 pixels read "0.05", 2500000 read "2.5" and 128000000 read "128".
std::string Megapixels(uint64_t pixels) {
    const double mp = static_cast<double>(pixels) / 1e6;
    char text[32];
    // Two significant digits below a tenth, so a small limit never reads "0.0".
    std::snprintf(text, sizeof text, mp < 0.1 ? "%.2g" : mp < 10 ? "%.1f" : "%.0f", mp);
    return text;
}

// A budget in MB, or in KB below one MB (rounded down: the room there is).
std::string BudgetText(uint64_t bytes) {
    // For example, a budget of 1.5 MB reads "1 MB".
    if (bytes < kMegabyte) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes / kMegabyte) + " MB";
}

[[noreturn]] void Refuse(const PictureFootprint& f, const std::string& path,
                         const std::string& limit) {
    // Rounded up: "about 0 MB" would read as nothing.
    const uint64_t megabytes = (f.WorkingSet() + kMegabyte - 1) / kMegabyte;
    // A 10000 x 10000 picture at 4 bytes a pixel reports 100 megapixels and 1145 MB: 1.2e9 bytes,
    // rounded up in MiB.
    Fail(
        "%s is %s x %s (%s megapixels, about %s MB to open); the limit is %s (Options / "
        "--max-pixels, --memory-limit)",
        {path, std::to_string(f.width), std::to_string(f.height), Megapixels(f.Pixels()),
         std::to_string(megabytes), limit});
}

}  // namespace

PictureLimits DefaultPictureLimits() {
    return {kDefaultMaxPixels, PhysicalMemory() / 3};
}

void SetPictureLimits(const PictureLimits& limits) {
    maxPixels = limits.maxPixels;
    memoryBudget = limits.memoryBudget;
}

PictureLimits CurrentPictureLimits() {
    const PictureLimits defaults = DefaultPictureLimits();
    const uint64_t pixels = maxPixels.load(std::memory_order_relaxed);
    const uint64_t budget = memoryBudget.load(std::memory_order_relaxed);
    // A stored zero, which is also the start state, means the default, so setting a field to zero
    // restores the default.
    return {pixels ? pixels : defaults.maxPixels, budget ? budget : defaults.memoryBudget};
}

std::optional<uint64_t> ParseByteSize(std::string_view text) {
    return ParseScaled(text, 1024, true);
}

std::optional<uint64_t> ParsePixelCount(std::string_view text) {
    return ParseScaled(text, 1000, false);
}

PictureFootprint FootprintOf(std::string_view bytes) {
    const ImageLayout layout = ReadImageLayout(bytes);
    // A header that gives no pixel size counts as 4 bytes a pixel.
    return {layout.width, layout.height, layout.bytesPerPixel > 0 ? layout.bytesPerPixel : 4};
}

void RequirePictureFits(const PictureFootprint& footprint, const std::string& path) {
    // A picture whose size is unknown passes without a check.
    if (footprint.width <= 0 || footprint.height <= 0) return;
    const PictureLimits limits = CurrentPictureLimits();
    // The area is tested first, so a picture over both limits is refused for its area.
    if (footprint.Pixels() > limits.maxPixels) {
        Refuse(footprint, path, Megapixels(limits.maxPixels) + " megapixels");
    }
    if (footprint.WorkingSet() > limits.memoryBudget) {
        Refuse(footprint, path,
               "a memory budget of " + BudgetText(limits.memoryBudget));
    }
}

void ClaimPictureRoom(const PictureFootprint& footprint, const std::string& path) {
    RequirePictureFits(footprint, path);
    // Having passed RequirePictureFits, the working set is at most the budget, so a claim never
    // asks for more than the whole shared room.
    TakeSharedRoom(footprint.WorkingSet(), CurrentPictureLimits().memoryBudget);
}

void ClaimPictureRoom(std::string_view bytes, const std::string& path) {
    ClaimPictureRoom(FootprintOf(bytes), path);
}

}  // namespace tavrik
