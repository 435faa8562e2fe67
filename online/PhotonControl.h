// The online controller's class-wide flags that the rest of the match reads.
#pragma once
#include "core/Common.h"

namespace carrom {

class PhotonControl : public Component {
public:
    static inline bool PhotonGame = false;          // an online match is running
    static inline bool practice_mode = false;
    static inline bool photon_board_winner = false;
    static inline bool room_owner = false;
    static inline bool photonlock = false;          // a reconnect holds the input
    static inline std::string my_colour;            // the local player's colour in an online match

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
