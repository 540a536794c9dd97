#include "imaging/effects/FrequencyFilter.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <mutex>
#include <thread>

#include "base/Errors.h"
#include "imaging/effects/EffectSupport.h"

namespace tavrik {

namespace {

// FFTW's planner is not thread-safe (executing a plan is): every plan is made under this lock.
std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

struct FftwFree {
    void operator()(void* memory) const { fftwf_free(memory); }
};
template <typename T>
using FftwBuffer = std::unique_ptr<T[], FftwFree>;

template <typename T>
FftwBuffer<T> Allocate(size_t count) {
    auto* memory = static_cast<T*>(fftwf_malloc(sizeof(T) * std::max<size_t>(1, count)));
    if (!memory) Fail("Not enough memory for the frequency transform");
    return FftwBuffer<T>(memory);
}

struct PlanFree {
    void operator()(fftwf_plan plan) const {
        std::lock_guard guard(PlannerLock());
        fftwf_destroy_plan(plan);
    }
};
using Plan = std::unique_ptr<std::remove_pointer_t<fftwf_plan>, PlanFree>;

// The forward and inverse real transforms of one picture size. FFTW_ESTIMATE plans at once
// and leaves the arrays alone, so one plan serves any aligned arrays of the size.
struct Transforms {
    int width, height;
    size_t spatial, frequencies;  // samples in the picture, complex values in the half spectrum
    Plan forward, inverse;

    Transforms(int w, int h)
        : width(w),
          height(h),
          spatial(static_cast<size_t>(w) * h),
          frequencies(static_cast<size_t>(w / 2 + 1) * h) {
        auto real = Allocate<float>(spatial);
        auto complex = Allocate<fftwf_complex>(frequencies);
        std::lock_guard guard(PlannerLock());
        forward.reset(fftwf_plan_dft_r2c_2d(h, w, real.get(), complex.get(), FFTW_ESTIMATE));
        inverse.reset(fftwf_plan_dft_c2r_2d(h, w, complex.get(), real.get(), FFTW_ESTIMATE));
        if (!forward || !inverse) Fail("The frequency transform could not be set up");
    }
};

// The frequency index k (0..n-1) as a signed frequency, and its column or row on the centred
// spectrum picture.
int Signed(int k, int n) {
    return k <= (n - 1) / 2 ? k : k - n;
}
int Centred(int k, int n) {
    return Signed(k, n) + n / 2;
}

// True when the spectrum picture's pixel (px, py) lies in the settings' rectangle.
bool InRegion(const FftSettings& s, int px, int py, int width, int height) {
    if (px < 0 || py < 0 || px >= width || py >= height) return false;
    const double fx = (px + 0.5) / width, fy = (py + 0.5) / height;
    return fx >= s.left && fx < s.right && fy >= s.top && fy < s.bottom;
}

// The arrays one worker transforms in.
struct WorkArrays {
    FftwBuffer<float> real;
    FftwBuffer<fftwf_complex> spectrum;
};

// One colour channel through the transform and back with the chosen frequencies.
void FilterChannel(const Image& source, Image& result, int channel, const Transforms& plans,
                   const std::vector<uint8_t>& keep, WorkArrays& arrays) {
    const int width = plans.width, height = plans.height, channels = source.Channels();
    float* real = arrays.real.get();
    fftwf_complex* spectrum = arrays.spectrum.get();
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = source.Row(y);
        float* out = real + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) out[x] = row[x * channels + channel];
    }
    fftwf_execute_dft_r2c(plans.forward.get(), real, spectrum);
    for (size_t i = 0; i < plans.frequencies; ++i) {
        if (!keep[i]) spectrum[i][0] = spectrum[i][1] = 0;
    }
    fftwf_execute_dft_c2r(plans.inverse.get(), spectrum, real);
    // FFTW's transforms are unnormalised: forward and back multiply by the sample count.
    const float scale = 1.0f / static_cast<float>(plans.spatial);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = result.Row(y);
        const float* in = real + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const float value = std::clamp(in[x] * scale, 0.0f, 255.0f);
            row[x * channels + channel] = static_cast<uint8_t>(value + 0.5f);
        }
    }
}

}  // namespace

bool FftSettings::IsIdentity() const {
    const bool emptyRegion = right <= left || bottom <= top;
    return mode == FrequencyRegionMode::Remove && emptyRegion;
}

Image FftPowerSpectrum(const Image& source) {
    const int width = source.Width(), height = source.Height();
    Image spectrumImage(width, height, PixelKind::Grey8);
    if (source.Empty()) return spectrumImage;
    const Transforms plans(width, height);
    auto real = Allocate<float>(plans.spatial);
    auto spectrum = Allocate<fftwf_complex>(plans.frequencies);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = source.Row(y);
        float* out = real.get() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            out[x] = source.Channels() == 1
                         ? row[x]
                         : effects::Luma(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
        }
    }
    fftwf_execute_dft_r2c(plans.forward.get(), real.get(), spectrum.get());

    // log(1 + |F|) of the stored half; the other half is its mirror through the centre.
    const int half = width / 2 + 1;
    std::vector<float> level(plans.frequencies);
    float strongest = 0;
    for (size_t i = 0; i < plans.frequencies; ++i) {
        level[i] = std::log1p(std::hypot(spectrum[i][0], spectrum[i][1]));
        strongest = std::max(strongest, level[i]);
    }
    const float scale = strongest > 0 ? 255 / strongest : 0;
    auto put = [&](int kx, int ky, float value) {
        spectrumImage.Row(Centred(ky, height))[Centred(kx, width)] =
            static_cast<uint8_t>(value * scale + 0.5f);
    };
    for (int ky = 0; ky < height; ++ky) {
        for (int kx = 0; kx < half; ++kx) {
            const float value = level[static_cast<size_t>(ky) * half + kx];
            put(kx, ky, value);
            put((width - kx) % width, (height - ky) % height, value);
        }
    }
    return spectrumImage;
}

Image ApplyFrequencyFilter(const Image& source, const FftSettings& settings,
                           const SelectionMask* selection) {
    selection = effects::ActiveSelection(source, selection);
    if (source.Empty() || settings.IsIdentity()) return source;
    const int width = source.Width(), height = source.Height();
    const Transforms plans(width, height);

    // Which stored frequencies survive: those whose place, or their mirror's, is in the region
    // for Keep; the others for Remove.
    const int half = width / 2 + 1;
    std::vector<uint8_t> keep(plans.frequencies);
    for (int ky = 0; ky < height; ++ky) {
        for (int kx = 0; kx < half; ++kx) {
            const int sx = Signed(kx, width), sy = Signed(ky, height);
            const bool inside =
                InRegion(settings, sx + width / 2, sy + height / 2, width, height) ||
                InRegion(settings, -sx + width / 2, -sy + height / 2, width, height);
            keep[static_cast<size_t>(ky) * half + kx] =
                inside == (settings.mode == FrequencyRegionMode::Keep);
        }
    }

    Image result = source;
    const int channels = source.Channels();
    const int workers =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, channels);
    // Arrays are allocated here, so that running out of memory is reported, not thrown on a
    // worker thread.
    std::vector<WorkArrays> arrays;
    for (int worker = 0; worker < workers; ++worker) {
        arrays.push_back(
            {Allocate<float>(plans.spatial), Allocate<fftwf_complex>(plans.frequencies)});
    }
    struct Context {
        const Image* source;
        Image* result;
        const Transforms* plans;
        const std::vector<uint8_t>* keep;
        std::vector<WorkArrays>* arrays;
        int channels, workers;
    } context{&source, &result, &plans, &keep, &arrays, channels, workers};
    effects::RunBands(
        workers,
        [](void* opaque, int worker) {
            auto* c = static_cast<Context*>(opaque);
            for (int channel = worker; channel < c->channels; channel += c->workers) {
                FilterChannel(*c->source, *c->result, channel, *c->plans, *c->keep,
                              (*c->arrays)[worker]);
            }
        },
        &context);
    if (selection) effects::KeepUnselected(result, source, *selection);
    return result;
}

}  // namespace tavrik
