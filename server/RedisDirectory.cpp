// The cluster directory on synchronous hiredis. Only matchmaking and room changes touch Redis, never the relay.
// Every value goes to Redis as its own argument, never spliced into a command or a script.
#include "server/RedisDirectory.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <chrono>

#include "engine/net/Client.h"
#include "server/RoomService.h"

namespace carrom::server {

namespace {

// Drops rooms whose node stopped renewing its liveness, and says which listed rooms have a free seat.
// Shared by the claim and the listing, so both see the directory the same way.
constexpr const char* kScan = R"lua(
local function now_ms()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end
local function free_seats(room, now)
  local key = 'carrom:room:' .. room
  local h = redis.call('HMGET', key, 'node', 'cap', 'seated')
  if not h[1] then
    redis.call('ZREM', 'carrom:open', room)
    return -1, nil
  end
  local addr = redis.call('GET', 'carrom:node:' .. h[1])
  if not addr then
    redis.call('ZREM', 'carrom:open', room)
    redis.call('DEL', key, 'carrom:claims:' .. room)
    return -1, nil
  end
  local claims = 'carrom:claims:' .. room
  redis.call('ZREMRANGEBYSCORE', claims, '-inf', now)
  return tonumber(h[2]) - tonumber(h[3]) - redis.call('ZCARD', claims), h[1], addr
end
-- Takes a seat of a room with one free: counted at once on the asking node's own room, otherwise held under the
-- player's ticket (ARGV[2]) for ARGV[3] ms until the room's node redeems it.
local function take_seat(room, node, now)
  if node == ARGV[1] then
    redis.call('HINCRBY', 'carrom:room:' .. room, 'seated', 1)
  else
    local claims = 'carrom:claims:' .. room
    redis.call('ZADD', claims, now + tonumber(ARGV[3]), ARGV[2])
    redis.call('PEXPIRE', claims, tonumber(ARGV[3]) * 2)
  end
end
)lua";

// ARGV[4], when given, is the asking player's own room: only rooms before it in the set's order (older) count.
constexpr const char* kClaim = R"lua(
local now = now_ms()
local own = ARGV[4]
if own and not redis.call('ZSCORE', 'carrom:open', own) then return false end
local rooms = redis.call('ZRANGE', 'carrom:open', 0, 199)
for _, room in ipairs(rooms) do
  if room == own then return false end
  local free, node, addr = free_seats(room, now)
  if free and free > 0 then
    take_seat(room, node, now)
    return {room, node, addr}
  end
end
return false
)lua";

// ARGV[4] is a private room's code: the room it names, if it is alive and has a seat, is claimed as above.
constexpr const char* kClaimCode = R"lua(
local now = now_ms()
local room = redis.call('GET', 'carrom:code:' .. ARGV[4])
if not room then return {'none'} end
local free, node, addr = free_seats(room, now)
-- A room not (yet, or any longer) in the directory: its code finds nothing. The code's key is left alone: the
-- room's own node may still be publishing it, and removes it with the room.
if not free or free < 0 then return {'none'} end
if free <= 0 then return {'full'} end
take_seat(room, node, now)
return {room, node, addr}
)lua";

// ARGV[1] is the room and ARGV[2] the ticket. The hold is deleted before its expiry is checked, so
// a ticket works once at most. Redis runs a script as one step, so no claim sees the seat free in
// between: capacity 2, one seated and one held gives 0 free, and so does two seated and none held.
constexpr const char* kRedeem = R"lua(
local now = now_ms()
local claims = 'carrom:claims:' .. ARGV[1]
local expiry = redis.call('ZSCORE', claims, ARGV[2])
if not expiry then return 0 end
redis.call('ZREM', claims, ARGV[2])
if tonumber(expiry) < now then return 0 end
redis.call('HINCRBY', 'carrom:room:' .. ARGV[1], 'seated', 1)
return 1
)lua";

// Walks the whole open set in score order. It also writes, because free_seats removes the rooms it
// finds dead.
constexpr const char* kList = R"lua(
local now = now_ms()
local out = {}
for _, room in ipairs(redis.call('ZRANGE', 'carrom:open', 0, -1)) do
  local free = free_seats(room, now)
  if free and free > 0 then table.insert(out, room) end
end
return out
)lua";

// A steady clock, unaffected by changes to the system time. Use it only for intervals within this
// process, never against createdMs or the scripts' now_ms.
std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Owns one hiredis reply and frees it at the end of the scope. It must not be copied, or both
// copies would free the same reply.
struct Reply {
    redisReply* r;
    explicit Reply(void* p) : r(static_cast<redisReply*>(p)) {}
    ~Reply() {
        if (r) freeReplyObject(r);
    }
    // False for a null reply (the connection failed) and for an error reply. A nil reply passes,
    // so callers that need a value also check the type.
    bool ok() const { return r && r->type != REDIS_REPLY_ERROR; }
};

}  // namespace

// Nothing connects here. A room's entry lives three times as long as the node's key, with a floor
// of 3 seconds: a node TTL of 5000 gives 15000, one of 500 gives 3000.
RedisDirectory::RedisDirectory(std::string address, std::string node, std::string publicAddress, int nodeTtlMs,
                               int ticketTtlMs)
    : address_(std::move(address)), node_(std::move(node)), publicAddress_(std::move(publicAddress)),
      nodeTtlMs_(nodeTtlMs), ticketTtlMs_(ticketTtlMs), roomTtlMs_(std::max(3000, nodeTtlMs * 3)) {}

RedisDirectory::~RedisDirectory() {
    if (redis_) redisFree(redis_);
}

bool RedisDirectory::Connect(std::string& error) {
    std::string host;
    std::uint16_t port = 0;
    if (!net::ParseAddress(address_, host, port)) {
        error = "not a Redis address (HOST:PORT): " + address_;
        return false;
    }
    if (redis_) redisFree(redis_);
    // One second bounds the connect and, through redisSetTimeout below, each wait on the socket by
    // a later command.
    timeval timeout{1, 0};
    redis_ = redisConnectWithTimeout(host.c_str(), port, timeout);
    // hiredis reports a failed connect through a context with `err` set, which still has to be
    // freed. Resetting the pointer to null makes the next Ready start afresh.
    if (!redis_ || redis_->err) {
        error = "cannot reach Redis at " + address_ + (redis_ ? std::string(": ") + redis_->errstr : std::string());
        if (redis_) redisFree(redis_);
        redis_ = nullptr;
        return false;
    }
    redisSetTimeout(redis_, timeout);
    // A Redis that restarted may have lost every room: after any reconnect the node publishes them again.
    if (connectedOnce_) resync_ = true;
    // Set after the test above, so the first connection asks for no resync.
    connectedOnce_ = true;
    // The node's key must be there before rooms are scanned: free_seats deletes a room whose node
    // has no key.
    Renew();
    return redis_ != nullptr;
}

// The gate before the directory's commands. hiredis cannot reuse a context once its `err` is set,
// so a broken one is replaced through Connect.
bool RedisDirectory::Ready() {
    if (redis_ && !redis_->err) return true;
    // Lost: try again now and then, not on every call.
    std::int64_t now = NowMs();
    if (now - lastReconnectMs_ < 1000) return false;
    // Stamped before the attempt, so a failed one also holds back the next; calls in between
    // return false without touching the network.
    lastReconnectMs_ = now;
    std::string error;
    return Connect(error);
}

void RedisDirectory::Renew() {
    if (!redis_) return;
    Reply r(redisCommand(redis_, "SET carrom:node:%s %s PX %d", node_.c_str(), publicAddress_.c_str(), nodeTtlMs_));
    // Stamped even if the SET failed, so Tick waits a full interval before it tries again.
    lastRenewMs_ = NowMs();
    if (!r.ok()) return;
    // The rooms' entries, in one pipeline: thousands of rooms cost one round trip.
    for (const auto& room : published_) {
        std::string key = "carrom:room:" + room;
        // This only adds to the output buffer; the first redisGetReply below sends the whole
        // batch.
        redisAppendCommand(redis_, "PEXPIRE %s %d", key.c_str(), roomTtlMs_);
    }
    // Exactly one reply is read for each command appended. A reply left unread would be taken as
    // the answer to the next command. On a failure the context carries an error, and Ready
    // replaces it later.
    for (std::size_t i = 0; i < published_.size(); ++i) {
        void* reply = nullptr;
        if (redisGetReply(redis_, &reply) != REDIS_OK) break;
        freeReplyObject(reply);
    }
}

// Goes by the steady clock, not by the argument. Renewing at a third of the TTL leaves room for a
// late or failed renewal: with 6000 ms the key is set again about every 2000 ms.
void RedisDirectory::Tick(std::int64_t nowMs) {
    if (NowMs() - lastRenewMs_ >= nodeTtlMs_ / 3 && Ready()) Renew();
}

bool RedisDirectory::TakeResync() {
    // The flag stays up until the connection works, so the node is not told to publish its rooms
    // while Redis is away.
    if (!resync_ || !Ready()) return false;
    resync_ = false;
    return true;
}

// Deleting the node's key is enough: the scripts drop its rooms as they meet them. This should be
// the last call, because a later Tick would set the key again.
void RedisDirectory::Leave() {
    if (!Ready()) return;
    Reply r(redisCommand(redis_, "DEL carrom:node:%s", node_.c_str()));
}

// Each step can be repeated, so after a false the caller may simply publish the same state again.
// The seated count sent here replaces whatever the scripts had added to it.
bool RedisDirectory::Publish(const DirectoryRoom& room) {
    if (!Ready()) return false;
    published_.insert(room.name);
    std::string key = "carrom:room:" + room.name;
    Reply h(redisCommand(redis_, "HSET %s node %s cap %d seated %d", key.c_str(), node_.c_str(), room.capacity,
                         room.seated));
    if (!h.ok()) return false;
    // A hash made by HSET has no expiry of its own; without this, the entry of a node that died
    // could stay for good.
    Reply e(redisCommand(redis_, "PEXPIRE %s %d", key.c_str(), roomTtlMs_));
    if (!e.ok()) return false;
    // Kept in the room's hash so that Remove can find the code from the room's name. The key that
    // leads from code to room is written by ReserveCode.
    if (!room.code.empty()) Reply c(redisCommand(redis_, "HSET %s code %s", key.c_str(), room.code.c_str()));
    // The hash is written before the room is listed, because free_seats unlists a room that has no
    // hash. The score is the creation time, which makes the set's order oldest first.
    if (room.listed && room.seated < room.capacity) {
        Reply z(redisCommand(redis_, "ZADD carrom:open %lld %s", static_cast<long long>(room.createdMs), room.name.c_str()));
        return z.ok();
    }
    Reply z(redisCommand(redis_, "ZREM carrom:open %s", room.name.c_str()));
    return z.ok();
}

bool RedisDirectory::Remove(const std::string& room) {
    // No longer renewed either way: an entry this call cannot remove runs out by itself.
    published_.erase(room);
    if (!Ready()) return false;
    // Unlisted first, so random joins stop finding the room before its other keys go.
    Reply z(redisCommand(redis_, "ZREM carrom:open %s", room.c_str()));
    if (!z.ok()) return false;
    std::string key = "carrom:room:" + room, claims = "carrom:claims:" + room;
    // A private room's code goes with it (only if it still names this room).
    Reply code(redisCommand(redis_, "HGET %s code", key.c_str()));
    // The code has to be read before the hash is deleted below. A room without one gives a nil
    // reply, which the type check skips.
    if (code.ok() && code.r->type == REDIS_REPLY_STRING) {
        std::string codeKey = "carrom:code:" + std::string(code.r->str, code.r->len);
        Reply named(redisCommand(redis_, "GET %s", codeKey.c_str()));
        if (named.ok() && named.r->type == REDIS_REPLY_STRING && room == std::string(named.r->str, named.r->len))
            Reply del(redisCommand(redis_, "DEL %s", codeKey.c_str()));
    }
    // Tickets still held for the room go too, and a later Redeem of one finds nothing.
    Reply d(redisCommand(redis_, "DEL %s %s", key.c_str(), claims.c_str()));
    return d.ok();
}

std::optional<Claim> RedisDirectory::ClaimRandom(std::string& error) { return ClaimBefore(nullptr, error); }

std::optional<Claim> RedisDirectory::ClaimOlder(const std::string& own, std::string& error) {
    return ClaimBefore(&own, error);
}

// Serves both claims: a null `own` means any open room, otherwise only rooms before it. An empty
// result with `error` unset means that no room was found.
std::optional<Claim> RedisDirectory::ClaimBefore(const std::string* own, std::string& error) {
    if (!Ready()) {
        error = "Redis at " + address_ + " is not answering";
        return std::nullopt;
    }
    // kScan goes in front because its functions are local to the script that defines them. The
    // ticket is made before it is known whether the claim needs one.
    std::string script = std::string(kScan) + kClaim, ticket = RandomToken();
    std::string ttl = std::to_string(ticketTtlMs_);
    // ARGV[4] is left out, not sent blank, when there is no own room: in Lua any string counts as
    // true, and the script would look for a room of that name.
    Reply r(own ? redisCommand(redis_, "EVAL %s 0 %s %s %s %s", script.c_str(), node_.c_str(), ticket.c_str(),
                               ttl.c_str(), own->c_str())
                : redisCommand(redis_, "EVAL %s 0 %s %s %s", script.c_str(), node_.c_str(), ticket.c_str(),
                               ttl.c_str()));
    if (!r.ok()) {
        error = r.r ? std::string("claim script: ") + r.r->str : "Redis at " + address_ + " is not answering";
        return std::nullopt;
    }
    // The script's `false` arrives as a nil reply, which is the ordinary case of no open room.
    if (r.r->type != REDIS_REPLY_ARRAY || r.r->elements != 3) return std::nullopt;
    Claim c;
    c.room.assign(r.r->element[0]->str, r.r->element[0]->len);
    c.node.assign(r.r->element[1]->str, r.r->element[1]->len);
    c.address.assign(r.r->element[2]->str, r.r->element[2]->len);
    // On this node the script has already counted the seat, so there is nothing to redeem.
    if (c.node != node_) c.ticket = ticket;
    return c;
}

// SET with NX is a single step in Redis, so of two nodes asking for one code only one gets it. A
// taken code answers nil, which ok() accepts; the status type is what shows success.
bool RedisDirectory::ReserveCode(const std::string& code, const std::string& room) {
    if (!Ready()) return false;
    std::string key = "carrom:code:" + code;
    Reply r(redisCommand(redis_, "SET %s %s NX", key.c_str(), room.c_str()));
    return r.ok() && r.r->type == REDIS_REPLY_STATUS;
}

// The script answers with one element for a refusal ('none' or 'full') and three for a claimed
// seat. `claim` is written only in the second case.
CodeResult RedisDirectory::ClaimByCode(const std::string& code, Claim& claim, std::string& error) {
    if (!Ready()) {
        error = "Redis at " + address_ + " is not answering";
        return CodeResult::Error;
    }
    std::string script = std::string(kScan) + kClaimCode, ticket = RandomToken();
    std::string ttl = std::to_string(ticketTtlMs_);
    Reply r(redisCommand(redis_, "EVAL %s 0 %s %s %s %s", script.c_str(), node_.c_str(), ticket.c_str(), ttl.c_str(),
                         code.c_str()));
    if (!r.ok() || r.r->type != REDIS_REPLY_ARRAY) {
        error = r.r && r.r->type == REDIS_REPLY_ERROR ? std::string("code script: ") + r.r->str
                                                      : "Redis at " + address_ + " is not answering";
        return CodeResult::Error;
    }
    if (r.r->elements == 1) {
        const std::string what(r.r->element[0]->str, r.r->element[0]->len);
        return what == "full" ? CodeResult::Full : CodeResult::NoSuchCode;
    }
    if (r.r->elements != 3) return CodeResult::NoSuchCode;
    claim.room.assign(r.r->element[0]->str, r.r->element[0]->len);
    claim.node.assign(r.r->element[1]->str, r.r->element[1]->len);
    claim.address.assign(r.r->element[2]->str, r.r->element[2]->len);
    // Assigned in both cases, so a ticket already in the caller's Claim does not survive.
    claim.ticket = claim.node != node_ ? ticket : "";
    return CodeResult::Claimed;
}

// False also covers a Redis that cannot be reached, so it does not prove that the ticket was bad.
bool RedisDirectory::Redeem(const std::string& room, const std::string& ticket) {
    if (!Ready()) return false;
    std::string script = std::string(kScan) + kRedeem;
    Reply r(redisCommand(redis_, "EVAL %s 0 %s %s", script.c_str(), room.c_str(), ticket.c_str()));
    return r.ok() && r.r->type == REDIS_REPLY_INTEGER && r.r->integer == 1;
}

// An empty list can mean that no room is open or that Redis did not answer.
std::vector<std::string> RedisDirectory::OpenRooms() {
    std::vector<std::string> out;
    if (!Ready()) return out;
    std::string script = std::string(kScan) + kList;
    Reply r(redisCommand(redis_, "EVAL %s 0", script.c_str()));
    if (!r.ok() || r.r->type != REDIS_REPLY_ARRAY) return out;
    for (std::size_t i = 0; i < r.r->elements; ++i) out.emplace_back(r.r->element[i]->str, r.r->element[i]->len);
    return out;
}

}  // namespace carrom::server
