// GIF reading (first frame) and writing on giflib.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/CodecSupport.h"

namespace tavrik::codec {

namespace {

// Holds the encoded bytes and a read cursor. It is handed to giflib as UserData so that ReadGif
// serves every read from memory.
struct GifInput {
    std::string_view bytes;
    size_t position = 0;
};

// This is giflib's input callback. It copies as many of the requested bytes as remain and returns
// that count. A negative length reads nothing, and near the end of the data the count falls short
// of the request.
int ReadGif(GifFileType* gif, GifByteType* data, int length) {
    auto* in = static_cast<GifInput*>(gif->UserData);
    const size_t n =
        std::min(static_cast<size_t>(std::max(length, 0)), in->bytes.size() - in->position);
    std::memcpy(data, in->bytes.data() + in->position, n);
    in->position += n;
    return static_cast<int>(n);
}

// This is giflib's output callback. It appends to the std::string given as UserData and always
// reports the full length written.
int WriteGif(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    return length;
}

// Turns a giflib error code into a reason. A failed read is named a truncated file, since ReadGif
// only falls short at the end of the bytes. A code with no text gives "corrupt file".
std::string GifReason(int error) {
    if (error == D_GIF_ERR_READ_FAILED) return "truncated file";
    const char* text = GifErrorString(error);
    return text ? text : "corrupt file";
}

// The rows of an interlaced image, in the order they are stored.
std::vector<int> InterlacedOrder(int height) {
    std::vector<int> order;
    order.reserve(static_cast<size_t>(height));
    // There are four passes: every 8th row from 0, every 8th from 4, every 4th from 2, and every
    // 2nd from 1. For a height of 10 this gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9, with each row
    // exactly once.
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
    }
    return order;
}

// Closes the handle on every exit, including when Corrupt or WriteFailed throws. reading chooses
// the decoder or the encoder close, and a null gif leaves the closing to the caller.
struct GifCloser {
    GifFileType* gif;
    bool reading;
    ~GifCloser() {
        int error = 0;
        if (gif) reading ? DGifCloseFile(gif, &error) : EGifCloseFile(gif, &error);
    }
};

// The table of a GIF that has none, as other readers take it: each index its own grey.
const ColorMapObject& GreyColourTable() {
    // The table is built on the first call. The colours array is static, so the pointer kept in
    // the map stays valid; its 256 entries cover every 8-bit index.
    static const auto table = [] {
        static GifColorType colours[256];
        for (int i = 0; i < 256; ++i) {
            colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i),
                          static_cast<GifByteType>(i)};
        }
        ColorMapObject map{};
        map.ColorCount = 256;
        map.BitsPerPixel = 8;
        map.Colors = colours;
        return map;
    }();
    return table;
}

}  // namespace

Image DecodeGif(std::string_view bytes, const std::string& name) {
    GifInput input{bytes, 0};
    int error = 0;
    // closer is declared after input, so it closes gif before input goes out of scope.
    GifFileType* gif = DGifOpen(&input, ReadGif, &error);
    if (!gif) Corrupt(name, GifReason(error));
    GifCloser closer{gif, true};

    int transparentIndex = -1;
    // Walks the records up to the first image descriptor, reading each extension in full. A
    // terminator reached before any image is refused.
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) Corrupt(name, GifReason(gif->Error));
        if (record == TERMINATE_RECORD_TYPE) Corrupt(name, "the file holds no picture");
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                Corrupt(name, GifReason(gif->Error));
            }
            // block[0] is the block length, bit 0 of block[1] is the transparency flag, and
            // block[4] is the transparent index. A later graphic control extension overrides an
            // earlier one.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1)) {
                transparentIndex = block[4];
            }
            // The remaining sub-blocks must be consumed so that the next DGifGetRecordType starts
            // on a record boundary.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    Corrupt(name, GifReason(gif->Error));
                }
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) Corrupt(name, GifReason(gif->Error));
        break;
    }

    const GifImageDesc& desc = gif->Image;
    // The frame's own table takes precedence over the global one. With neither, the grey ramp is
    // used.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map) map = &GreyColourTable();
    if (map->ColorCount <= 0 || !map->Colors) Corrupt(name, "bad colour table");
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0) {
        Corrupt(name, "bad frame size");
    }
    CheckDimensions(desc.Width, desc.Height, name);
    // The logical screen; a first frame reaching beyond it widens it.
    const int64_t screenW = std::max<int64_t>(gif->SWidth, int64_t{desc.Left} + desc.Width);
    const int64_t screenH = std::max<int64_t>(gif->SHeight, int64_t{desc.Top} + desc.Height);
    // The screen size is checked as well, because the Image is allocated at the screen size rather
    // than the frame size.
    CheckDimensions(screenW, screenH, name);
    // Before the frame is allocated: LZW codes are at most 12 bits and stand for at most 4096
    // pixels each, and the first 4096 codes after a clear for fewer (their strings grow by one
    // a code, 8.4 million pixels in all), so the file's size bounds the pixels it can hold.
    const uint64_t framePixels = static_cast<uint64_t>(desc.Width) * desc.Height;
    // For example, a 1000-byte file allows at most 8,400,000 + 1000 × 8 × 342 = 11,136,000 frame
    // pixels.
    if (framePixels > 8'400'000 + uint64_t{bytes.size()} * 8 * 342) {
        Corrupt(name, kTruncatedPicture);
    }

    // One index per pixel, with row y starting at y × Width. Rows are read in stored order, so
    // each line DGifGetLine delivers lands in its display row.
    std::vector<GifPixelType> indices(static_cast<size_t>(desc.Width) * desc.Height);
    std::vector<int> order;
    if (desc.Interlace) {
        order = InterlacedOrder(desc.Height);
    } else {
        order.resize(static_cast<size_t>(desc.Height));
        for (int y = 0; y < desc.Height; ++y) order[static_cast<size_t>(y)] = y;
    }
    for (int y : order) {
        if (DGifGetLine(gif, indices.data() + static_cast<size_t>(y) * desc.Width, desc.Width) ==
            GIF_ERROR) {
            Corrupt(name, GifReason(gif->Error));
        }
    }

    // A transparent index outside the colour table counts as no transparency.
    const bool transparent = transparentIndex >= 0 && transparentIndex < map->ColorCount;
    Image image(static_cast<int>(screenW), static_cast<int>(screenH), PixelKind::Rgb8, transparent);
    // Indices beyond a short table, including the background index, are clamped to its last entry
    // rather than read past it.
    auto colourAt = [&](int index) {
        return map->Colors[std::clamp(index, 0, map->ColorCount - 1)];
    };
    // Outside the frame: the background colour, or transparency when the frame has it.
    const GifColorType background = colourAt(gif->SBackGroundColor);
    // The whole screen is painted with the background colour first, and alpha is zeroed when there
    // is transparency. The frame then overwrites its own rectangle.
    for (size_t i = 0; i < static_cast<size_t>(screenW) * screenH; ++i) {
        image.Data()[i * 3] = background.Red;
        image.Data()[i * 3 + 1] = background.Green;
        image.Data()[i * 3 + 2] = background.Blue;
    }
    if (transparent) std::fill(image.Alpha().begin(), image.Alpha().end(), 0);
    for (int y = 0; y < desc.Height; ++y) {
        // The frame is placed at Left, Top, which always fits because the screen was widened to
        // hold it.
        uint8_t* dst = image.Row(desc.Top + y) + static_cast<size_t>(desc.Left) * 3;
        uint8_t* alpha = transparent ? image.AlphaRow(desc.Top + y) + desc.Left : nullptr;
        const GifPixelType* src = indices.data() + static_cast<size_t>(y) * desc.Width;
        for (int x = 0; x < desc.Width; ++x) {
            const GifColorType c = colourAt(src[x]);
            dst[x * 3] = c.Red;
            dst[x * 3 + 1] = c.Green;
            dst[x * 3 + 2] = c.Blue;
            // Only the exact transparent index becomes clear; every other index is opaque.
            if (alpha) alpha[x] = src[x] == transparentIndex ? 0 : 255;
        }
    }
    const bool interlaced = desc.Interlace;
    // 0xFFFFFF is kept when there is no transparency, the same as the ImageParams default.
    uint32_t transparentColour = 0xFFFFFF;
    if (transparent) {
        const GifColorType c = colourAt(transparentIndex);
        transparentColour = (static_cast<uint32_t>(c.Red) << 16) | (c.Green << 8) | c.Blue;
    }
    // Count the frames that follow, skipping their compressed data, so that a caller can tell
    // an animation from a still picture before rewriting the file.
    int frames = 1;
    // The first frame is already decoded, so an error from here on stops the count instead of
    // failing the load. A frame is counted once its descriptor and first code block have been
    // read.
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR || record == TERMINATE_RECORD_TYPE) break;
        GifByteType* block = nullptr;
        if (record == IMAGE_DESC_RECORD_TYPE) {
            int codeSize = 0;
            if (DGifGetImageDesc(gif) == GIF_ERROR ||
                DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) {
                break;
            }
            ++frames;
            while (block) {
                if (DGifGetCodeNext(gif, &block) == GIF_ERROR) break;
            }
            // A non-null block means the inner loop stopped on an error, so counting ends.
            if (block) break;
        } else if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) break;
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) break;
            }
            if (block) break;
        } else {
            break;
        }
    }

    // indexed is always set, since GIF always stores a palette. samplesPerPixel is 4 only when
    // there is transparency.
    ImageParams& params = image.Params();
    params.format = ImageFormat::Gif;
    params.indexed = true;
    params.bitsPerSample = 8;
    params.samplesPerPixel = transparent ? 4 : 3;
    params.gifInterlaced = interlaced;
    params.frameCount = frames;
    params.gifTransparent = transparent;
    params.gifTransparentColor = transparentColour;
    return image;
}

std::string EncodeGif(const Image& image, const ImageParams& s, const std::string& name) {
    const IndexedImage indexed =
        Quantise(image, 256, s.gifTransparent ? static_cast<int64_t>(s.gifTransparentColor) : -1);
    const int colours = static_cast<int>(indexed.palette.size());
    // The table length must be a power of two of at least 2. For example, 5 colours need 3 bits,
    // giving 8 entries whose last three stay black.
    const int bits = std::max(1, GifBitSize(colours));
    std::vector<GifColorType> table(static_cast<size_t>(1) << bits, GifColorType{0, 0, 0});
    for (int i = 0; i < colours; ++i) {
        const uint32_t c = indexed.palette[static_cast<size_t>(i)];
        table[static_cast<size_t>(i)] = {static_cast<GifByteType>(c >> 16),
                                         static_cast<GifByteType>(c >> 8),
                                         static_cast<GifByteType>(c)};
    }
    ColorMapObject* map = GifMakeMapObject(1 << bits, table.data());
    if (!map) WriteFailed(name, "out of memory");

    std::string out;
    int error = 0;
    // out collects every byte written and must outlive gif.
    GifFileType* gif = EGifOpen(&out, WriteGif, &error);
    if (!gif) {
        GifFreeMapObject(map);
        // The map is freed before throwing, since no closer owns anything yet.
        WriteFailed(name, GifErrorString(error) ? GifErrorString(error) : "encoder error");
    }
    GifCloser closer{gif, false};
    const bool transparent = s.gifTransparent && indexed.transparentIndex >= 0;
    // Passing true selects GIF89, which the graphic control extension requires.
    EGifSetGifVersion(gif, transparent);
    const int width = image.Width(), height = image.Height();
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) != GIF_ERROR;
    // The map is freed here whether or not the screen descriptor was written, so no path leaks it.
    GifFreeMapObject(map);
    if (ok && transparent) {
        // A packed byte of 1 sets the transparency flag, followed by zero delay and the index.
        // This is the layout the decoder reads back at block[1] & 1 and block[4].
        GifByteType gce[4] = {1, 0, 0, static_cast<GifByteType>(indexed.transparentIndex)};
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce) != GIF_ERROR;
    }
    // One frame at 0, 0 covers the whole screen and uses no local colour table.
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, s.gifInterlaced, nullptr) != GIF_ERROR;
    if (ok) {
        std::vector<int> order;
        if (s.gifInterlaced) {
            // Rows are emitted in the same pass order the decoder reads them back in.
            order = InterlacedOrder(height);
        } else {
            order.resize(static_cast<size_t>(height));
            for (int y = 0; y < height; ++y) order[static_cast<size_t>(y)] = y;
        }
        for (int y : order) {
            auto* row =
                const_cast<GifPixelType*>(indexed.indices.data() + static_cast<size_t>(y) * width);
            if (EGifPutLine(gif, row, width) == GIF_ERROR) {
                ok = false;
                break;
            }
        }
    }
    // WriteFailed throws while the closer still owns gif, so the handle is still closed.
    if (!ok) WriteFailed(name, GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "error");
    // The closer is released so that the close happens exactly once, here, and its failure can be
    // reported. out is complete only after this close.
    closer.gif = nullptr;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) WriteFailed(name, "encoder error");
    return out;
}

}  // namespace tavrik::codec
