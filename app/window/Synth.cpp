// The game's sounds from damped partials and filtered noise. Wood is a few inharmonic partials that die away in
// tens of milliseconds over a noise transient; the rattle is a handful of small clicks after the thud.
#include "app/window/Synth.h"

#include <algorithm>
#include <cmath>

namespace carrom::window {

namespace {

constexpr double kTau = 6.283185307179586;

// A small deterministic noise source (the same clip every run).
struct Noise {
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed) {}
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state & 0xffffff) / 8388607.5 - 1.0;
    }
};

struct Partial {
    double hz, gain, decay;  // decay: seconds to fall by e
};

// Adds a struck body: partials with their own decays plus a short noise transient, starting at `at` seconds.
void Strike(std::vector<double>& out, int rate, double at, const std::vector<Partial>& partials, double noiseGain,
            double noiseDecay, std::uint32_t seed, double gain) {
    Noise noise(seed);
    size_t start = static_cast<size_t>(at * rate);
    double lowpass = 0;
    for (size_t i = start; i < out.size(); ++i) {
        double t = static_cast<double>(i - start) / rate;
        double s = 0;
        for (const Partial& p : partials) s += p.gain * std::exp(-t / p.decay) * std::sin(kTau * p.hz * t);
        double n = noise.Next();
        lowpass += 0.5 * (n - lowpass);  // takes the hiss off the transient
        s += noiseGain * std::exp(-t / noiseDecay) * lowpass;
        double attack = std::min(1.0, t * rate / 8.0);  // no step at the start
        out[i] += gain * s * attack;
    }
}

std::vector<std::int16_t> ToPcm(const std::vector<double>& x, double peak) {
    double m = 1e-9;
    for (double v : x) m = std::max(m, std::fabs(v));
    std::vector<std::int16_t> pcm(x.size());
    for (size_t i = 0; i < x.size(); ++i) pcm[i] = static_cast<std::int16_t>(std::lround(x[i] / m * peak * 32767.0));
    return pcm;
}

}  // namespace

std::vector<std::int16_t> SynthesiseClip(const std::string& name, int rate) {
    rate = std::max(rate, 8000);
    auto buffer = [rate](double seconds) { return std::vector<double>(static_cast<size_t>(seconds * rate), 0.0); };

    if (name == "striker_hit") {  // a sharp wooden knock
        auto x = buffer(0.16);
        Strike(x, rate, 0, {{880, 1.0, 0.022}, {1730, 0.6, 0.014}, {2650, 0.35, 0.009}, {420, 0.4, 0.03}}, 1.2, 0.004,
               11, 1.0);
        return ToPcm(x, 0.9);
    }
    if (name == "frame_hit") {  // a low wooden knock
        auto x = buffer(0.25);
        Strike(x, rate, 0, {{190, 1.0, 0.05}, {470, 0.55, 0.03}, {830, 0.25, 0.018}}, 0.6, 0.006, 23, 1.0);
        return ToPcm(x, 0.85);
    }
    if (name == "pocket") {  // a thud, then the piece rattling in the net
        auto x = buffer(0.55);
        Strike(x, rate, 0, {{95, 1.0, 0.09}, {160, 0.6, 0.06}, {310, 0.25, 0.03}}, 0.5, 0.01, 31, 1.0);
        Noise when(47);
        double t = 0.07;
        for (int k = 0; k < 7 && t < 0.45; ++k) {
            double g = 0.35 * std::exp(-t / 0.15);
            Strike(x, rate, t, {{1900 + 600 * when.Next(), 1.0, 0.006}, {3100, 0.4, 0.004}}, 0.5, 0.002, 53 + k, g);
            t += 0.03 + 0.04 * (0.5 + 0.5 * when.Next());
        }
        return ToPcm(x, 0.9);
    }
    if (name == "rolling") {  // a soft noise loop: low-passed noise, gently swelling, ends blended together
        const double seconds = 1.0;
        auto x = buffer(seconds);
        Noise noise(71);
        double a = 0, b = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            a += 0.05 * (noise.Next() - a);
            b += 0.05 * (a - b);
            double t = static_cast<double>(i) / rate;
            x[i] = b * (0.8 + 0.2 * std::sin(kTau * 3 * t / seconds));
        }
        // Cross-fade the last 10 % into the start so the loop has no seam.
        size_t fade = x.size() / 10;
        std::vector<double> y(x.begin(), x.end() - static_cast<long>(fade));
        for (size_t i = 0; i < fade; ++i) {
            double w = static_cast<double>(i) / fade;
            y[i] = y[i] * w + x[x.size() - fade + i] * (1 - w);
        }
        return ToPcm(y, 0.35);
    }
    // "piece_hit" and anything unknown: a short high click.
    auto x = buffer(0.06);
    Strike(x, rate, 0, {{2450, 1.0, 0.006}, {4100, 0.6, 0.004}, {1500, 0.3, 0.008}}, 0.8, 0.002, 5, 1.0);
    return ToPcm(x, 0.8);
}

}  // namespace carrom::window
