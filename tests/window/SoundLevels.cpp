// Test helper: the level of a recording made by SDL's disk audio driver (raw 16-bit little-endian stereo at
// 44100 Hz, as the game opens its mixer), one line per 50 ms window of the first channel, from a byte offset on:
// "start_ms rms_dbfs peak". A silent window reads -999. Exits 2 when the file cannot be read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s RECORDING [FROM-BYTE]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    constexpr int kRate = 44100, kChannels = 2, kFrameBytes = 2 * kChannels, kWindow = kRate / 20;
    long from = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
    from -= from % kFrameBytes;
    in.seekg(from);
    std::vector<std::int16_t> frames(static_cast<size_t>(kWindow) * kChannels);
    for (long k = 0;; ++k) {
        in.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(frames.size() * 2));
        size_t n = static_cast<size_t>(in.gcount()) / kFrameBytes;
        if (n == 0) break;
        double sum = 0;
        int peak = 0;
        for (size_t i = 0; i < n; ++i) {
            int v = frames[i * kChannels];
            sum += double(v) * v;
            peak = std::max(peak, std::abs(v));
        }
        double rms = std::sqrt(sum / double(n));
        std::printf("%ld %.1f %d\n", k * 50, rms > 0 ? 20 * std::log10(rms / 32768.0) : -999.0, peak);
        if (n < static_cast<size_t>(kWindow)) break;
    }
    return 0;
}
