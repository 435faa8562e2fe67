// The writer thread behind RecordWriter: a queue of whole-file saves, at most one per file, written in order.
#include "core/records/RecordWriter.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "core/records/RecordFile.h"

namespace carrom {

namespace {

class Writer {
public:
    Writer() : thread([this] { Run(); }) {}
    ~Writer() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            held = false;
        }
        work.notify_all();
        thread.join();  // the thread writes out everything queued first
    }

    void Submit(std::string path, std::vector<std::uint8_t> bytes, RecordWriter::Done done) {
        {
            std::lock_guard lock(mutex);
            // A waiting save of the same file is out of date: the new one goes to the back of the queue instead.
            std::erase_if(queue, [&](const Job& job) { return job.path == path; });
            queue.push_back({std::move(path), std::move(bytes), std::move(done)});
        }
        work.notify_one();
    }

    void Wait(const std::string* path) {
        std::unique_lock lock(mutex);
        if (held) held = false;  // a read needs the file now
        work.notify_one();
        idle.wait(lock, [&] {
            if (!path) return queue.empty() && !running;
            if (running && *running == *path) return false;
            for (const Job& job : queue)
                if (job.path == *path) return false;
            return true;
        });
    }

    std::vector<std::pair<RecordWriter::Done, engine::nrbf::Result<void>>> TakeFinished() {
        std::lock_guard lock(mutex);
        return std::exchange(finished, {});
    }

    std::size_t Pending() {
        std::lock_guard lock(mutex);
        return queue.size() + (running ? 1 : 0);
    }

    void Hold(bool hold) {
        {
            std::lock_guard lock(mutex);
            held = hold;
        }
        work.notify_one();
    }

private:
    struct Job {
        std::string path;
        std::vector<std::uint8_t> bytes;
        RecordWriter::Done done;
    };

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [&] { return (!queue.empty() && !held) || (stopping && queue.empty()); });
            if (queue.empty()) return;
            Job job = std::move(queue.front());
            queue.pop_front();
            running = job.path;
            lock.unlock();
            engine::nrbf::Result<void> result = WriteFileAtomically(job.path, job.bytes);
            lock.lock();
            running.reset();
            finished.emplace_back(std::move(job.done), std::move(result));
            idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable work, idle;
    std::deque<Job> queue;
    std::optional<std::string> running;
    std::vector<std::pair<RecordWriter::Done, engine::nrbf::Result<void>>> finished;
    bool stopping = false;
    bool held = false;
    std::thread thread;  // last: started once everything above exists
};

// One writer per process. A child made by fork has no copy of the thread, so it starts its own (the parent's
// writer, whose lock may be held by the thread that did not come along, is left untouched).
Writer* instance = nullptr;
pid_t instancePid = 0;

void WriteOutAtExit() {
    if (instance && instancePid == ::getpid()) {
        delete instance;
        instance = nullptr;
    }
}

Writer* Existing() { return instance && instancePid == ::getpid() ? instance : nullptr; }

Writer& Get() {
    if (!Existing()) {
        instance = new Writer();
        if (instancePid == 0) std::atexit(WriteOutAtExit);
        instancePid = ::getpid();
    }
    return *instance;
}

bool delivering = false;

}  // namespace

void RecordWriter::Submit(const std::filesystem::path& path, std::vector<std::uint8_t> bytes, Done done) {
    Get().Submit(path.string(), std::move(bytes), std::move(done));
    Deliver();
}

void RecordWriter::Wait(const std::filesystem::path& path) {
    if (Writer* w = Existing()) {
        const std::string key = path.string();
        w->Wait(&key);
        Deliver();
    }
}

void RecordWriter::WaitAll() {
    if (Writer* w = Existing()) {
        w->Wait(nullptr);
        Deliver();
    }
}

void RecordWriter::Deliver() {
    Writer* w = Existing();
    if (!w || delivering) return;  // a callback that saves again is handed its outcome on the next call
    delivering = true;
    for (auto& [done, result] : w->TakeFinished())
        if (done) done(result);
    delivering = false;
}

std::size_t RecordWriter::Pending() {
    Writer* w = Existing();
    return w ? w->Pending() : 0;
}

void RecordWriter::HoldForTesting(bool hold) { Get().Hold(hold); }

}  // namespace carrom
