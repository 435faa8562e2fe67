// A directory that does its work on a thread of its own, so the relay never waits for it: a Redis that hangs
// holds up joins (they wait for their answer), never the relay of a match in progress. Publishes and removals
// are queued by room (only the latest state of a room goes out) and kept until the directory took them; a
// removal that failed is sent again. Answers come back to the relay's thread through Poll.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "server/Directory.h"

namespace carrom::server {

class AsyncDirectory : public Directory {
public:
    // `renewMs`: how often the worker runs the inner directory's Tick (liveness) and retries what failed.
    AsyncDirectory(std::unique_ptr<Directory> inner, int renewMs);
    ~AsyncDirectory() override;

    bool Publish(const DirectoryRoom& room) override;
    bool Remove(const std::string& room) override;
    void ClaimRandomThen(ClaimDone done) override;
    void RedeemThen(const std::string& room, const std::string& ticket, RedeemDone done) override;
    void ClaimOlderThen(const std::string& own, ClaimDone done) override;
    void ReserveCodeThen(const std::string& code, const std::string& room, ReserveDone done) override;
    void ClaimByCodeThen(const std::string& code, CodeDone done) override;
    void Poll() override;
    void Tick(std::int64_t) override {}  // the worker renews on its own clock
    bool TakeResync() override;
    void Leave() override;

    // Blocking forms, for tools and tests: they wait for the worker.
    std::optional<Claim> ClaimRandom(std::string& error) override;
    bool Redeem(const std::string& room, const std::string& ticket) override;
    std::optional<Claim> ClaimOlder(const std::string& own, std::string& error) override;
    bool ReserveCode(const std::string& code, const std::string& room) override;
    CodeResult ClaimByCode(const std::string& code, Claim& claim, std::string& error) override;
    std::vector<std::string> OpenRooms() override;

    // Room changes not yet taken by the directory (for figures and tests).
    std::size_t Backlog() const;

private:
    // Runs `job` on the worker with the inner directory; `then` later on the caller's thread, in Poll.
    void Run(std::function<std::function<void()>(Directory&)> job);
    void Work();

    std::unique_ptr<Directory> inner_;
    int renewMs_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    struct Change {
        std::optional<DirectoryRoom> state;  // empty: remove
        std::uint64_t version = 0;
    };
    std::map<std::string, Change> changes_;  // room -> its latest change
    std::uint64_t version_ = 0;
    std::deque<std::function<std::function<void()>(Directory&)>> jobs_;
    std::vector<std::function<void()>> answers_;
    bool resync_ = false;
    bool stop_ = false;
    bool leave_ = false;
    std::thread worker_;
};

}  // namespace carrom::server
