// The room directory: which rooms are open for random joins, and the atomic claim of a seat in one of them. One
// node keeps it in memory; a cluster keeps it in Redis (RedisDirectory.h), so a join on any node finds a room on any.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace carrom::server {

// What a node tells the directory about one of its rooms. Only the room's own node writes it.
struct DirectoryRoom {
    std::string name;
    int capacity = 2;
    int seated = 0;         // seats taken, inactive ones included
    bool listed = false;    // visible and open: random joins may find it
    std::int64_t createdMs = 0;
    std::string code;       // a private room's code (never listed); joins by code find it while it has a seat
};

// What a join by code found.
enum class CodeResult { Claimed, NoSuchCode, Full, Error };

struct Claim {
    std::string room;
    std::string node;     // the node that hosts the room
    std::string address;  // that node's public HOST:PORT
    std::string ticket;   // for a room on another node: what the client presents there
};

class Directory {
public:
    using ClaimDone = std::function<void(const std::optional<Claim>& claim, const std::string& error)>;
    using RedeemDone = std::function<void(bool redeemed)>;
    using CodeDone = std::function<void(CodeResult result, const Claim& claim, const std::string& error)>;
    using ReserveDone = std::function<void(bool reserved)>;

    virtual ~Directory() = default;
    // False when the directory could not be told (it is away); the caller may try again.
    virtual bool Publish(const DirectoryRoom& room) = 0;
    virtual bool Remove(const std::string& room) = 0;
    // Claims a seat in the oldest listed room that has one free, on any node. A seat on the asking node is
    // counted as taken at once; one elsewhere is held for a while under a ticket. Empty: no open room (or, with
    // `error` set, the directory could not be asked).
    virtual std::optional<Claim> ClaimRandom(std::string& error) = 0;
    // As ClaimRandom, among the rooms listed before `own` only (older, in the directory's one order of all rooms):
    // the player alone in `own` moves there. Empty when there is none or `own` is no longer listed.
    virtual std::optional<Claim> ClaimOlder(const std::string& own, std::string& error) = 0;
    // Reserves a code for a private room about to be made on this node; false if the code is in use anywhere.
    virtual bool ReserveCode(const std::string& code, const std::string& room) = 0;
    // Claims a seat in the private room with `code`, on any node, as ClaimRandom does for a listed room.
    virtual CodeResult ClaimByCode(const std::string& code, Claim& claim, std::string& error) = 0;
    // On the hosting node: turns a held seat into a taken one; false if the ticket is unknown or expired.
    virtual bool Redeem(const std::string& room, const std::string& ticket) = 0;
    // The room service's forms: the answer comes to `done` on the caller's thread, at once here, or from Poll
    // for a directory that works on a thread of its own (AsyncDirectory.h).
    virtual void ClaimRandomThen(ClaimDone done) {
        std::string error;
        std::optional<Claim> claim = ClaimRandom(error);
        done(claim, error);
    }
    virtual void RedeemThen(const std::string& room, const std::string& ticket, RedeemDone done) {
        done(Redeem(room, ticket));
    }
    virtual void ClaimOlderThen(const std::string& own, ClaimDone done) {
        std::string error;
        std::optional<Claim> claim = ClaimOlder(own, error);
        done(claim, error);
    }
    virtual void ReserveCodeThen(const std::string& code, const std::string& room, ReserveDone done) {
        done(ReserveCode(code, room));
    }
    virtual void ClaimByCodeThen(const std::string& code, CodeDone done) {
        Claim claim;
        std::string error;
        CodeResult result = ClaimByCode(code, claim, error);
        done(result, claim, error);
    }
    // Runs the answers that have come in since the last call.
    virtual void Poll() {}
    // Keeps this node's liveness fresh; called often.
    virtual void Tick(std::int64_t nowMs) = 0;
    // True once after the directory came back from an outage that may have lost what was published: the node
    // then publishes all its rooms again.
    virtual bool TakeResync() { return false; }
    // A clean stop: the node leaves the directory at once instead of when its liveness runs out.
    virtual void Leave() {}
    // The rooms a random join could land in now, oldest first (nodes that stopped answering are left out).
    virtual std::vector<std::string> OpenRooms() = 0;
};

// The directory of a single server: its own rooms, in memory.
class MemoryDirectory : public Directory {
public:
    explicit MemoryDirectory(std::string node) : node_(std::move(node)) {}
    bool Publish(const DirectoryRoom& room) override;
    bool Remove(const std::string& room) override;
    std::optional<Claim> ClaimRandom(std::string& error) override;
    std::optional<Claim> ClaimOlder(const std::string& own, std::string& error) override;
    bool ReserveCode(const std::string& code, const std::string& room) override;
    CodeResult ClaimByCode(const std::string& code, Claim& claim, std::string& error) override;
    bool Redeem(const std::string& room, const std::string& ticket) override { return false; }
    void Tick(std::int64_t nowMs) override {}
    std::vector<std::string> OpenRooms() override;

private:
    void Unlist(const std::string& room);  // out of the random joins' list (the record stays)
    std::string node_;
    std::map<std::string, DirectoryRoom> rooms_;
    std::set<std::pair<std::int64_t, std::string>> byAge_;  // (created, name) of listed rooms with a free seat
    std::map<std::string, std::string> codes_;              // private rooms: code -> room
};

}  // namespace carrom::server
