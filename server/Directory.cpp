// The single server's room directory.
#include "server/Directory.h"

namespace carrom::server {

bool MemoryDirectory::Publish(const DirectoryRoom& room) {
    Remove(room.name);
    rooms_[room.name] = room;
    if (room.listed && room.seated < room.capacity) byAge_.insert({room.createdMs, room.name});
    return true;
}

bool MemoryDirectory::Remove(const std::string& room) {
    auto it = rooms_.find(room);
    if (it == rooms_.end()) return true;
    byAge_.erase({it->second.createdMs, room});
    rooms_.erase(it);
    return true;
}

std::optional<Claim> MemoryDirectory::ClaimRandom(std::string&) {
    if (byAge_.empty()) return std::nullopt;
    auto first = byAge_.begin();
    DirectoryRoom& room = rooms_[first->second];
    Claim claim{room.name, node_, "", ""};
    if (++room.seated >= room.capacity) byAge_.erase(first);
    return claim;
}

std::vector<std::string> MemoryDirectory::OpenRooms() {
    std::vector<std::string> out;
    for (const auto& [created, name] : byAge_) out.push_back(name);
    return out;
}

}  // namespace carrom::server
