// Sounds synthesised in code: the striker's knock, the pieces' click, the pocket's thud and rattle, the frame's
// knock and the rolling noise loop. Plain mono samples, no audio device, so they can be checked anywhere.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace carrom::window {

// The clip names the game plays, in a fixed order.
inline const char* const kClipNames[] = {"striker_hit", "piece_hit", "pocket", "frame_hit", "rolling"};

// Mono 16-bit samples of the named clip at the given rate; an unknown name gives the piece click.
// The same name and rate always give the same samples. "rolling" is made to loop without a click.
std::vector<std::int16_t> SynthesiseClip(const std::string& name, int sampleRate);

}  // namespace carrom::window
