// The single server's room directory.
#include "server/Directory.h"

namespace carrom::server {

// Unlisting comes first because the entry in byAge_ is found by the createdMs of the old record,
// which the next assignment overwrites. A room published again with createdMs 200 instead of 100
// would otherwise leave its {100, name} entry behind.
bool MemoryDirectory::Publish(const DirectoryRoom& room) {
    Unlist(room.name);
    rooms_[room.name] = room;
    if (room.listed && room.seated < room.capacity) byAge_.insert({room.createdMs, room.name});
    if (!room.code.empty()) codes_[room.code] = room.name;
    return true;
}

void MemoryDirectory::Unlist(const std::string& room) {
    auto it = rooms_.find(room);
    if (it != rooms_.end()) byAge_.erase({it->second.createdMs, room});
}

bool MemoryDirectory::Remove(const std::string& room) {
    auto it = rooms_.find(room);
    if (it == rooms_.end()) return true;
    // This must run before the record is erased, since Unlist reads createdMs from it.
    Unlist(room);
    // The room's code goes with it: a stale code finds nothing.
    for (auto c = codes_.begin(); c != codes_.end();) c = c->second == room ? codes_.erase(c) : std::next(c);
    rooms_.erase(it);
    return true;
}

// The set's order puts the oldest room first, with equal ages ordered by name. With capacity 2 and
// one seat taken, the claim raises seated to 2 and drops the room from the list at once.
std::optional<Claim> MemoryDirectory::ClaimRandom(std::string&) {
    if (byAge_.empty()) return std::nullopt;
    auto first = byAge_.begin();
    DirectoryRoom& room = rooms_[first->second];
    Claim claim{room.name, node_, "", ""};
    if (++room.seated >= room.capacity) byAge_.erase(first);
    return claim;
}

std::optional<Claim> MemoryDirectory::ClaimOlder(const std::string& own, std::string& error) {
    auto it = rooms_.find(own);
    // When the head of the list is not before `own`, nothing older is open. With own at {200,
    // "b"}, a head of {100, "a"} is claimed, while {200, "b"} itself gives nothing.
    if (it == rooms_.end() || byAge_.empty() || !(*byAge_.begin() < std::pair{it->second.createdMs, own}))
        return std::nullopt;
    return ClaimRandom(error);
}

bool MemoryDirectory::ReserveCode(const std::string& code, const std::string& room) {
    return codes_.emplace(code, room).second;
}

CodeResult MemoryDirectory::ClaimByCode(const std::string& code, Claim& claim, std::string&) {
    auto c = codes_.find(code);
    if (c == codes_.end()) return CodeResult::NoSuchCode;
    auto r = rooms_.find(c->second);
    if (r == rooms_.end()) return CodeResult::NoSuchCode;  // reserved, the room not yet made
    if (r->second.seated >= r->second.capacity) return CodeResult::Full;
    ++r->second.seated;
    claim = Claim{r->first, node_, "", ""};
    return CodeResult::Claimed;
}

std::vector<std::string> MemoryDirectory::OpenRooms() {
    std::vector<std::string> out;
    for (const auto& [created, name] : byAge_) out.push_back(name);
    return out;
}

}  // namespace carrom::server
