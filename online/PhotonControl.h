// The online controller's class-wide flags that the rest of the match reads.
#pragma once
#include "core/Common.h"
#include "core/SharedState.h"

namespace carrom {

class PhotonControl : public Component {
public:
    // Class-wide: field, first value, scene references (core/SharedState.h).
    static SharedState& Shared() {
        static SharedState s("PhotonControl");
        return s;
    }
    static inline auto& PhotonGame = Shared().Value<bool>("PhotonGame");  // an online match is running
    static inline auto& practice_mode = Shared().Value<bool>("practice_mode");
    static inline auto& photon_board_winner = Shared().Value<bool>("photon_board_winner");
    static inline auto& room_owner = Shared().Value<bool>("room_owner");
    static inline auto& photonlock = Shared().Value<bool>("photonlock");  // a reconnect holds the input
    // The local player's colour in an online match.
    static inline auto& my_colour = Shared().Value<std::string>("my_colour", "", NotDumped);

    // Senders of the remote calls the turn judgement makes. Online play is not built yet; until it is, each one
    // only reports that on the console (these calls are reached only when PhotonGame is true).
    void SendAddToGameTracker(bool disc_potted, const std::string& shot_taker,
                              const std::vector<std::string>& discs_potted_byname) {
        NotAvailable();
    }
    void SendPhoton_ReturnPiece(const std::string& goti_name) { NotAvailable(); }
    void SendQueenCover(const std::string& whocovered) { NotAvailable(); }
    void SendUpdatePhotonScore(int whiteunderboardcount, int blackunderboardcount, int whiteowedpieces,
                               int blackowedpieces) {
        NotAvailable();
    }

    bool WantsUpdates() const override { return false; }

private:
    static void NotAvailable() { Debug::Log("online play is not available"); }
};

}  // namespace carrom
