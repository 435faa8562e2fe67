// The cluster's room directory in Redis. Keys (all under "carrom:"):
//   node:<id>        the node's public HOST:PORT, with an expiry the node renews: its liveness
//   open             sorted set of listed rooms, scored by creation time (oldest first)
//   room:<name>      hash: node, cap(acity), seated; with an expiry the node renews with its liveness, so the
//                    rooms of a node that died, or that it could not remove, go by themselves
//   code:<code>      a private room's name, by its code (the room's hash keeps the code too)
//   claims:<name>    sorted set of tickets holding a seat for a client on its way, scored by expiry time
// Seat claims run as Lua scripts, so two nodes can never seat three players in one room.
#pragma once
#include <cstdint>
#include <set>
#include <string>

#include "server/Directory.h"

struct redisContext;

namespace carrom::server {

class RedisDirectory : public Directory {
public:
    RedisDirectory(std::string address, std::string node, std::string publicAddress, int nodeTtlMs,
                   int ticketTtlMs = 10000);
    ~RedisDirectory() override;

    bool Connect(std::string& error);
    bool Publish(const DirectoryRoom& room) override;
    bool Remove(const std::string& room) override;
    std::optional<Claim> ClaimRandom(std::string& error) override;
    std::optional<Claim> ClaimOlder(const std::string& own, std::string& error) override;
    bool ReserveCode(const std::string& code, const std::string& room) override;
    CodeResult ClaimByCode(const std::string& code, Claim& claim, std::string& error) override;
    bool Redeem(const std::string& room, const std::string& ticket) override;
    void Tick(std::int64_t nowMs) override;
    void Leave() override;
    bool TakeResync() override;
    std::vector<std::string> OpenRooms() override;

private:
    // The claim of both: any listed room, or (with `own`) only one listed before it.
    std::optional<Claim> ClaimBefore(const std::string* own, std::string& error);
    bool Ready();
    void Renew();

    std::string address_, node_, publicAddress_;
    int nodeTtlMs_, ticketTtlMs_;
    int roomTtlMs_;                   // a room entry lasts this long unless renewed
    std::set<std::string> published_;  // this node's rooms in Redis: their expiry is renewed with the liveness
    redisContext* redis_ = nullptr;
    std::int64_t lastRenewMs_ = 0;
    std::int64_t lastReconnectMs_ = 0;
    bool connectedOnce_ = false;
    bool resync_ = false;
};

}  // namespace carrom::server
