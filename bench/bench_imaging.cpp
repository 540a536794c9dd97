// Speed of the image library layer on photo-sized files: turning a JPEG file (lossless where
// the size allows, decode-turn-encode otherwise), JPEG to PNG conversion, inverting a PNG
// file, turning 16-bit PNG and TIFF files, decoding TIFF by its plain 8-bit path and by the
// sample reader, and the header readers. The pictures are made here, once per run.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include "BenchSupport.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "BenchPhoto.h"
#include "imaging/Codecs.h"
#include "imaging/ImageHeader.h"
#include "imaging/Transforms.h"
#include "platform/SafeFile.h"

namespace fs = std::filesystem;
using namespace tavrik;

namespace {

using bench::Scratch;

Scratch& Folder() {
    static Scratch scratch;
    return scratch;
}

const char* kSubsamplingNames[] = {"444", "422", "420"};

// The 4000x3000 quality-90 JPEG with the given subsampling (0 4:4:4, 1 4:2:2, 2 4:2:0).
const std::string& PhotoJpeg(int subsampling) {
    static std::string paths[3];
    if (paths[subsampling].empty()) {
        static Image photo = MakePhoto(4000, 3000);
        photo.Params().jpegSubsampling = subsampling;
        SaveParams params;
        params.quality = 90;
        paths[subsampling] = Folder().path + "/photo" + kSubsamplingNames[subsampling] + ".jpg";
        SaveImage(photo, paths[subsampling], params);
    }
    return paths[subsampling];
}

const std::string& PhotoPng() {
    static std::string path;
    if (path.empty()) {
        path = Folder().path + "/photo.png";
        SaveParams params;
        params.deflateLevel = 6;
        params.pngFilter = PngFilter::Sub;
        SaveImage(MakePhoto(1600, 1200), path, params);
    }
    return path;
}

void BM_RotateJpegFile90(benchmark::State& state) {
    const int sub = static_cast<int>(state.range(0));
    const std::string original = ReadFileBytes(PhotoJpeg(sub));
    const std::string path = Folder().path + "/turn.jpg";
    for (auto _ : state) {
        state.PauseTiming();
        WriteFileSafely(path, original);
        state.ResumeTiming();
        TransformImageFile(path, Transform::Rotate90Cw);
    }
    state.SetLabel(kSubsamplingNames[sub]);
}
BENCHMARK(BM_RotateJpegFile90)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The decode-turn-encode path alone (what a JPEG of awkward size takes).
void BM_RotateJpegDecodeEncode(benchmark::State& state) {
    const int sub = static_cast<int>(state.range(0));
    const std::string path = PhotoJpeg(sub);
    const std::string out = Folder().path + "/turned.jpg";
    for (auto _ : state) {
        Image image = LoadImage(path);
        ApplyTransform(image, Transform::Rotate90Cw);
        SaveImage(image, out);
    }
    state.SetLabel(kSubsamplingNames[sub]);
}
BENCHMARK(BM_RotateJpegDecodeEncode)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_JpegToPng(benchmark::State& state) {
    const std::string path = PhotoJpeg(2);
    const std::string out = Folder().path + "/converted.png";
    SaveParams params;
    params.deflateLevel = 6;
    params.pngFilter = PngFilter::None;
    for (auto _ : state) SaveImage(LoadImage(path), out, params);
}
BENCHMARK(BM_JpegToPng)->Unit(benchmark::kMillisecond);

void BM_InvertPngFile(benchmark::State& state) {
    const std::string original = ReadFileBytes(PhotoPng());
    const std::string path = Folder().path + "/invert.png";
    WriteFileSafely(path, original);
    for (auto _ : state) TransformImageFile(path, Transform::Invert);
}
BENCHMARK(BM_InvertPngFile)->Unit(benchmark::kMillisecond);

// A 1600x1200 picture with 16-bit samples (the photo, with grain in the low bytes).
Image MakeDeepPhoto() {
    Image image = MakePhoto(1600, 1200);
    image.AddSamples16();
    uint32_t seed = 7;
    for (uint16_t& v : image.Samples16()) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<uint16_t>((v & 0xFF00) | (seed >> 24));
    }
    image.Update8From16();
    image.Params().bitsPerSample = 16;
    return image;
}

const char* kDeepNames[] = {"PNG", "TIF"};

// Turning a 16-bit file in place: decode, turn all planes, encode at 16 bits.
void BM_RotateDeepFile(benchmark::State& state) {
    const std::string path = Folder().path + "/deep" + (state.range(0) ? ".tif" : ".png");
    SaveImage(MakeDeepPhoto(), path);
    for (auto _ : state) TransformImageFile(path, Transform::Rotate90Cw);
    state.SetLabel(kDeepNames[state.range(0)]);
}
BENCHMARK(BM_RotateDeepFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// TIFF decoding: 8-bit RGB strips (copied as stored) and 16-bit RGB (the sample reader that
// every other layout takes).
void BM_DecodeTiff(benchmark::State& state) {
    const bool deep = state.range(0) == 1;
    const std::string path = Folder().path + (deep ? "/decode16.tif" : "/decode8.tif");
    SaveImage(deep ? MakeDeepPhoto() : MakePhoto(1600, 1200), path);
    const std::string bytes = ReadFileBytes(path);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeImage(bytes, path));
    state.SetLabel(deep ? "16-bit" : "8-bit");
}
BENCHMARK(BM_DecodeTiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadImageWidthAndHeight(benchmark::State& state) {
    static const ImageFormat kFormats[] = {
        ImageFormat::Jpg, ImageFormat::Png, ImageFormat::Gif, ImageFormat::Bmp, ImageFormat::Tif,
        ImageFormat::Tga, ImageFormat::Pcx, ImageFormat::Ppm, ImageFormat::Jp2, ImageFormat::J2k};
    const ImageFormat format = kFormats[state.range(0)];
    const std::string path =
        Folder().path + "/header" + std::to_string(state.range(0)) + FindFormat(format)->extension;
    SaveImage(MakePhoto(640, 480), path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadImageWidth(path));
        benchmark::DoNotOptimize(ReadImageHeight(path));
    }
    state.SetLabel(FindFormat(format)->code);
}
BENCHMARK(BM_ReadImageWidthAndHeight)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

}  // namespace
