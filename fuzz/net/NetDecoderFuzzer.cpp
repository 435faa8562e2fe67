// libFuzzer target for the room service's decoder: any packet is decoded or refused cleanly, and whatever is
// accepted encodes back to exactly the same bytes (the wire has one spelling for each message).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "engine/net/Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace carrom::net;
    Decoded d = Decode(std::span(data, size));
    if (!d.message) {
        if (d.error.empty()) {
            std::fputs("net fuzz: a refusal without a reason\n", stderr);
            std::abort();
        }
        return 0;
    }
    std::vector<std::uint8_t> again;
    std::string error;
    if (!Encode(*d.message, again, &error)) {
        std::fprintf(stderr, "net fuzz: an accepted message does not encode: %s\n", error.c_str());
        std::abort();
    }
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
        std::fputs("net fuzz: an accepted message encodes to other bytes\n", stderr);
        std::abort();
    }
    return 0;
}
