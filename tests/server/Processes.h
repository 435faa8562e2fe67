// Real processes for the fault tests: a carrom-server program and a redis-server of the test's own on free
// loopback ports, which the tests stop (SIGSTOP), resume and kill as an operator or a failure would.
#pragma once
#include <gtest/gtest.h>

#include <hiredis/hiredis.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/NetFixture.h"

extern char** environ;

namespace carrom::testing {

// A child process by its pid; ended (resumed first, in case it was stopped) when it goes out of scope.
class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { End(SIGTERM); }
    // Starts argv[0] (looked up on PATH); its standard output comes to a pipe when `capture` holds.
    bool Start(const std::vector<std::string>& args, bool capture = false) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int fds[2] = {-1, -1};
        if (capture) {
            if (::pipe(fds) != 0) return false;
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
        }
        int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (capture) {
            ::close(fds[1]);
            out_ = ::fdopen(fds[0], "r");
        }
        if (rc != 0) pid_ = -1;
        return rc == 0;
    }
    // The next line of its standard output (blocking).
    std::string ReadLine() {
        char line[512];
        if (!out_ || !std::fgets(line, sizeof line, out_)) return {};
        return line;
    }
    void Signal(int sig) const {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    void End(int sig) {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGCONT);
        ::kill(pid_, sig);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        if (out_) std::fclose(out_);
        out_ = nullptr;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
};

// A redis-server on a free loopback port, answering by the time Start returns.
class RedisProcess : public Process {
public:
    bool Start() {
        port = FreePort(SOCK_STREAM);
        if (!Process::Start({"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                             "--appendonly", "no", "--loglevel", "warning"}))
            return false;
        for (int i = 0; i < 200; ++i) {
            if (redisContext* c = Connect()) {
                redisFree(c);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
    // A connection of the test's own, for looking at what the servers wrote; null if Redis does not answer.
    redisContext* Connect() const {
        timeval tv{0, 500000};
        redisContext* c = redisConnectWithTimeout("127.0.0.1", port, tv);
        if (c && c->err) {
            redisFree(c);
            return nullptr;
        }
        if (c) redisSetTimeout(c, tv);
        return c;
    }
    // The key's time to live in milliseconds as Redis reports it (-2: no such key, -1: no expiry).
    long long Pttl(const std::string& key) const {
        redisContext* c = Connect();
        if (!c) return -3;
        auto* r = static_cast<redisReply*>(redisCommand(c, "PTTL %s", key.c_str()));
        long long v = r && r->type == REDIS_REPLY_INTEGER ? r->integer : -3;
        if (r) freeReplyObject(r);
        redisFree(c);
        return v;
    }
    std::uint16_t port = 0;
};

// The carrom-server program on a free loopback port; Start returns once it listens.
class ServerProcess : public Process {
public:
    bool Start(std::vector<std::string> extra = {}) {
        port = FreePort(SOCK_DGRAM);
        return Launch(extra);
    }
    // The cluster form: a node of the Redis at `redis`, reachable at its own port.
    bool StartNode(const RedisProcess& redis, std::vector<std::string> extra = {}) {
        port = FreePort(SOCK_DGRAM);
        std::vector<std::string> args{"--redis", redis.Address(), "--public-address", "127.0.0.1:" + std::to_string(port)};
        args.insert(args.end(), extra.begin(), extra.end());
        return Launch(args);
    }
    std::uint16_t port = 0;

private:
    bool Launch(const std::vector<std::string>& extra) {
        // CARROM_SERVER runs another build of the program against these tests (an older one, to see them fail).
        const char* bin = std::getenv("CARROM_SERVER");
        std::vector<std::string> args{bin && *bin ? bin : CARROM_SERVER_BIN, "--bind", "127.0.0.1", "--port", std::to_string(port)};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!Process::Start(args, true)) return false;
        // "carrom-server: listening on ports N ..."
        return ReadLine().find("listening on ports " + std::to_string(port)) != std::string::npos;
    }
};

}  // namespace carrom::testing
