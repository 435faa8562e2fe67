// The directory's worker thread.
#include "server/AsyncDirectory.h"

#include <tuple>

#include <chrono>
#include <future>
#include <utility>

namespace carrom::server {

// Takes ownership of the wrapped directory and starts the worker. The renewal period is held to at
// least 10 ms, so a renewMs of 0 cannot make the loop renew without pause. The thread starts in
// the body, not the initializer list, because Work() uses the other members at once.
AsyncDirectory::AsyncDirectory(std::unique_ptr<Directory> inner, int renewMs)
    : inner_(std::move(inner)), renewMs_(std::max(10, renewMs)) {
    worker_ = std::thread([this] { Work(); });
}

// Waits for the directory call in progress, if there is one. Jobs and room changes still queued
// are dropped, so call Leave() first when the goodbye matters.
AsyncDirectory::~AsyncDirectory() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

// Stores the room's latest state and returns without contacting the directory; true means queued,
// not accepted. A room has one entry, so three quick calls while the worker is busy lead to one
// send, of the third state.
bool AsyncDirectory::Publish(const DirectoryRoom& room) {
    {
        std::lock_guard lock(mutex_);
        // The version tells the worker whether an entry changed during its send: if version 4 is
        // being sent when version 5 is stored, the erase test sees 5 and keeps the entry. The
        // counter is shared by all rooms and never restarts.
        changes_[room.name] = {room, ++version_};
    }
    wake_.notify_all();
    return true;
}

bool AsyncDirectory::Remove(const std::string& room) {
    {
        std::lock_guard lock(mutex_);
        // An empty state means removal. It replaces a publish still waiting for the same room,
        // which is then never sent.
        changes_[room] = {std::nullopt, ++version_};
    }
    wake_.notify_all();
    return true;
}

// The job runs on the worker thread with mutex_ released. The function it returns is kept for
// Poll(), which runs it on the polling thread; an empty one is discarded.
void AsyncDirectory::Run(std::function<std::function<void()>(Directory&)> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

// The claim is made on the worker, but done is called from Poll(), so a caller that never polls
// gets no answer. The job owns copies of what it needs because this call returns before it runs.
void AsyncDirectory::ClaimRandomThen(ClaimDone done) {
    Run([done = std::move(done)](Directory& d) -> std::function<void()> {
        std::string error;
        std::optional<Claim> claim = d.ClaimRandom(error);
        return [done, claim = std::move(claim), error = std::move(error)] { done(claim, error); };
    });
}

void AsyncDirectory::RedeemThen(const std::string& room, const std::string& ticket, RedeemDone done) {
    Run([room, ticket, done = std::move(done)](Directory& d) -> std::function<void()> {
        bool ok = d.Redeem(room, ticket);
        return [done, ok] { done(ok); };
    });
}

void AsyncDirectory::ClaimOlderThen(const std::string& own, ClaimDone done) {
    Run([own, done = std::move(done)](Directory& d) -> std::function<void()> {
        std::string error;
        std::optional<Claim> claim = d.ClaimOlder(own, error);
        return [done, claim = std::move(claim), error = std::move(error)] { done(claim, error); };
    });
}

void AsyncDirectory::ReserveCodeThen(const std::string& code, const std::string& room, ReserveDone done) {
    Run([code, room, done = std::move(done)](Directory& d) -> std::function<void()> {
        bool ok = d.ReserveCode(code, room);
        return [done, ok] { done(ok); };
    });
}

// done receives claim and error whatever the result, so it has to check the result before using
// the claim.
void AsyncDirectory::ClaimByCodeThen(const std::string& code, CodeDone done) {
    Run([code, done = std::move(done)](Directory& d) -> std::function<void()> {
        Claim claim;
        std::string error;
        CodeResult result = d.ClaimByCode(code, claim, error);
        return [done, result, claim = std::move(claim), error = std::move(error)] { done(result, claim, error); };
    });
}

// Blocking forms of the three, for tools and tests: they wait for the worker.
std::optional<Claim> AsyncDirectory::ClaimOlder(const std::string& own, std::string& error) {
    // The job may refer to this local promise because get() below keeps the function waiting until
    // the value is set. Calling a blocking form from inside a job would deadlock: the worker would
    // wait for itself.
    std::promise<std::pair<std::optional<Claim>, std::string>> promise;
    auto answer = promise.get_future();
    Run([&promise, own](Directory& d) -> std::function<void()> {
        std::string e;
        auto claim = d.ClaimOlder(own, e);
        promise.set_value({claim, e});
        return {};
    });
    auto [claim, e] = answer.get();
    error = e;
    return claim;
}

bool AsyncDirectory::ReserveCode(const std::string& code, const std::string& room) {
    std::promise<bool> promise;
    auto answer = promise.get_future();
    Run([&promise, code, room](Directory& d) -> std::function<void()> {
        promise.set_value(d.ReserveCode(code, room));
        return {};
    });
    return answer.get();
}

CodeResult AsyncDirectory::ClaimByCode(const std::string& code, Claim& claim, std::string& error) {
    std::promise<std::tuple<CodeResult, Claim, std::string>> promise;
    auto answer = promise.get_future();
    Run([&promise, code](Directory& d) -> std::function<void()> {
        Claim c;
        std::string e;
        CodeResult r = d.ClaimByCode(code, c, e);
        promise.set_value({r, c, e});
        return {};
    });
    auto [r, c, e] = answer.get();
    claim = c;
    error = e;
    return r;
}

// Runs the finished answers on the caller's thread. They are swapped out first and called without
// the lock, so an answer may itself queue more work; what that produces comes with a later Poll().
void AsyncDirectory::Poll() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        if (answers_.empty()) return;
        ready.swap(answers_);
    }
    for (auto& answer : ready) answer();
}

// Reads and clears the flag together, so several resync requests between two calls are reported as
// one.
bool AsyncDirectory::TakeResync() {
    std::lock_guard lock(mutex_);
    return std::exchange(resync_, false);
}

void AsyncDirectory::Leave() {
    {
        std::lock_guard lock(mutex_);
        leave_ = true;
    }
    wake_.notify_all();
    // Give the queued removals and the goodbye a moment; a hung directory does not hold the stop up for long.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::unique_lock lock(mutex_);
    // The worker clears leave_ once the inner goodbye has returned. On a timeout leave_ stays set,
    // and the worker may still act on it later.
    wake_.wait_until(lock, until, [this] { return !leave_; });
}

std::optional<Claim> AsyncDirectory::ClaimRandom(std::string& error) {
    std::promise<std::pair<std::optional<Claim>, std::string>> promise;
    auto answer = promise.get_future();
    Run([&promise](Directory& d) -> std::function<void()> {
        std::string e;
        auto claim = d.ClaimRandom(e);
        promise.set_value({claim, e});
        return {};
    });
    auto [claim, e] = answer.get();
    error = e;
    return claim;
}

bool AsyncDirectory::Redeem(const std::string& room, const std::string& ticket) {
    std::promise<bool> promise;
    auto answer = promise.get_future();
    Run([&](Directory& d) -> std::function<void()> {
        promise.set_value(d.Redeem(room, ticket));
        return {};
    });
    return answer.get();
}

// Jobs go ahead of room changes, so a room published just before this call may not be in the list
// yet.
std::vector<std::string> AsyncDirectory::OpenRooms() {
    std::promise<std::vector<std::string>> promise;
    auto answer = promise.get_future();
    Run([&](Directory& d) -> std::function<void()> {
        promise.set_value(d.OpenRooms());
        return {};
    });
    return answer.get();
}

// Counts rooms, not queued jobs. A change being sent still counts until the directory has taken
// it.
std::size_t AsyncDirectory::Backlog() const {
    std::lock_guard lock(mutex_);
    return changes_.size();
}

// The only code that calls the inner directory. The lock is released around each such call, so a
// slow directory does not block Publish(), Run() or Poll().
void AsyncDirectory::Work() {
    using clock = std::chrono::steady_clock;
    // Due immediately, so changes queued at startup wait for the first renewal.
    auto nextRenew = clock::now();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // Joins first: a player waits for them; room changes only keep the directory current.
        if (!jobs_.empty()) {
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            std::function<void()> answer = job(*inner_);
            lock.lock();
            if (answer) answers_.push_back(std::move(answer));
            continue;
        }
        // A due renewal goes ahead of room changes, so a steady stream of them cannot hold it
        // back.
        bool renewDue = clock::now() >= nextRenew;
        if (!changes_.empty() && !renewDue) {
            auto it = changes_.begin();
            std::string name = it->first;
            // Copied because Publish() or Remove() can overwrite the entry while the lock is
            // released.
            Change change = it->second;
            const std::optional<DirectoryRoom>& state = change.state;
            lock.unlock();
            bool done = state ? inner_->Publish(*state) : inner_->Remove(name);
            lock.lock();
            // Taken, or a newer state came meanwhile: that one goes next. Otherwise it waits for the retry.
            auto latest = changes_.find(name);
            if (done && latest != changes_.end() && latest->second.version == change.version) changes_.erase(latest);
            // The wait below leaves changes_ out of its condition: the failed entry is still there
            // and would end the wait at once.
            if (!done) {
                // The directory is away: stop hammering it until the next renewal round.
                wake_.wait_until(lock, nextRenew, [this] { return stop_ || !jobs_.empty() || leave_; });
            }
            if (leave_ && !done) {
                // Stopping while the directory is away: what could not be removed expires on its own.
                lock.unlock();
                inner_->Leave();
                lock.lock();
                leave_ = false;
                wake_.notify_all();
            }
            continue;
        }
        if (leave_) {
            lock.unlock();
            inner_->Leave();
            lock.lock();
            leave_ = false;
            // Leave() waits on the same condition variable as the worker, hence notify_all.
            wake_.notify_all();
            continue;
        }
        if (renewDue) {
            lock.unlock();
            auto now = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now().time_since_epoch()).count();
            inner_->Tick(now);
            bool resync = inner_->TakeResync();
            lock.lock();
            // Only ever set here, so a request not yet collected survives later rounds without
            // one.
            if (resync) resync_ = true;
            // Counted from the end of the tick, so a slow one is still followed by a full period.
            nextRenew = clock::now() + std::chrono::milliseconds(renewMs_);
            continue;
        }
        // Every kind of work must appear in this condition; one left out would wait until the next
        // renewal.
        wake_.wait_until(lock, nextRenew,
                         [this] { return stop_ || !jobs_.empty() || !changes_.empty() || leave_; });
    }
}

}  // namespace carrom::server
