// The pieces' images beyond the rails and their collision sound.
#include "core/striker_collision.h"

#include "core/MirrorImages.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "menus/VoumeUpdater.h"
#include "rules/Pocket.h"

namespace carrom {

// Prepares a piece for a new scene, then keeps its image points current and plays its collision
// sound. Start computes the images once so that they are valid before the first Update, which
// repeats the work from the current position every frame. The audio source found in Start is used
// later by OnCollisionEnter, which stays silent when there is none.
void striker_collision::Start() {
    pocketed = false;
    covered = false;
    place_phantom_positions();
    audio = gameObject->GetComponent<AudioSource>();
    who_covered.clear();
}

void striker_collision::place_phantom_positions() {
    // One MirrorImages value feeds every field, so all points and magnitudes belong to the same
    // position.
    MirrorImages m = MirrorImages::Of(transform().position());
    topmirrorpoint = m.topmirrorpoint;
    leftmirrorpoint = m.leftmirrorpoint;
    rightmirrorpoint = m.rightmirrorpoint;
    bottommirrorpoint = m.bottommirrorpoint;
    top_magnitude = m.top_magnitude;
    left_magnitude = m.left_magnitude;
    right_magnitude = m.right_magnitude;
    bottom_magnitude = m.bottom_magnitude;
    topboard_position = m.topboard_position;
    leftboard_position = m.leftboard_position;
    rightboard_position = m.rightboard_position;
    bottomboard_position = m.bottomboard_position;
    phantompositions = {topboard_position, leftboard_position, rightboard_position, bottomboard_position};
    topleft_cornerboard_position = m.topleft_cornerboard_position;
    topright_cornerboard_position = m.topright_cornerboard_position;
    bottomright_cornerboard_position = m.bottomright_cornerboard_position;
    bottomleft_cornerboard_position = m.bottomleft_cornerboard_position;
    cornerphantompositions = {topleft_cornerboard_position, topright_cornerboard_position,
                              bottomright_cornerboard_position, bottomleft_cornerboard_position};
    hyperbottom_position = m.hyperbottom_position;
    hypertop_position = m.hypertop_position;
    hyperleft_position = m.hyperleft_position;
    hyperright_position = m.hyperright_position;
    // The order differs from phantompositions: index 0 is the bottom here but the top there, so
    // one index must not be used for both arrays.
    hyperphantompositions = {hyperbottom_position, hypertop_position, hyperleft_position, hyperright_position};
}

void striker_collision::OnCollisionEnter(const Collision& collision) {
    float speed = collision.relativeVelocity.magnitude();
    // Silent until the board's first turn has been recorded (the rack settling makes no sound).
    if (speed > 2.0f && !Pocket::CurrentGameTracker.empty() && audio) {
        // Without loaded settings the level is 0, yet Play still runs and is counted. At speed 10
        // and volume 0.8 the source gets 0.08; Play limits larger results to 1.
        float volume = VoumeUpdater::SoundVol ? VoumeUpdater::SoundVol->volume : 0.0f;
        audio->volume = speed / 100.0f * volume;
        audio->Play();
    }
}

}  // namespace carrom
