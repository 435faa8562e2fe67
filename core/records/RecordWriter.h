// The game's file saves on a thread of their own, so that writing and flushing a file never holds up a frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/nrbf/Error.h"

namespace carrom {

// One writer thread: saves run one at a time, in the order asked, each an atomic replace (WriteFileAtomically); a save
// asked while an earlier one of the same file is still waiting takes its place (the newest state wins). Each save's
// outcome is handed to its callback on the thread that calls Submit, Wait, WaitAll or Deliver (the game's main thread).
// Everything queued is written before the program exits.
class RecordWriter {
public:
    using Done = std::function<void(const engine::nrbf::Result<void>&)>;

    static void Submit(const std::filesystem::path& path, std::vector<std::uint8_t> bytes, Done done = {});
    // Until no save of path is queued or running; then hands out the finished saves' outcomes.
    static void Wait(const std::filesystem::path& path);
    // Until every queued save is written; then hands out the outcomes.
    static void WaitAll();
    // Hands out the outcomes of the saves finished so far, in the order they finished.
    static void Deliver();
    // Saves queued or running.
    static std::size_t Pending();
    // Tests: while held, queued saves wait and can be replaced by newer ones.
    static void HoldForTesting(bool hold);
};

}  // namespace carrom
