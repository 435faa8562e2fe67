// carrom-load: a bounded load test of carrom-server on loopback. It starts the server, fills N/2 rooms of two
// clients that speak the real protocol, and plays one of two traffic models. The worst case: each room's owner
// sends 20 position updates a second for 20 objects and one remote call a second, the other player one call a
// second, all the time. The match: what a real match sends: the players take turns; at its turn a player takes
// the pieces over (20 ownership changes), shoots after a second, sends the moving pieces' positions (the striker
// and five pieces, 20 a second) for the three seconds they roll and the turn's four calls; now and then a phrase.
// It reports clients held, relay latency (p50, p99, worst), messages lost, the server's CPU share and memory per
// room. Clients share ENet hosts (at most 4,000 peers each) on a few threads, so 10,000 clients need few sockets.
#include <CLI/CLI.hpp>
#include <enet/enet.h>

#include <fcntl.h>
#include <sched.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/Enet.h"
#include "engine/net/Messages.h"
#include "server/Server.h"

// POSIX leaves this declaration to the program; posix_spawn below hands it on, so the server runs
// with this tool's environment.
extern char** environ;

namespace {

using namespace carrom;
using namespace carrom::net;
using Clock = std::chrono::steady_clock;

// One zero point for all threads: a message stamped by one client's thread is timed by another's,
// and the difference is a latency only because both read this same clock.
const Clock::time_point kStart = Clock::now();
std::int64_t Micros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kStart).count();
}

// Ids run from 0 to 19; the owner registers them once on joining, and the sends below use the same
// ids.
constexpr int kObjects = 20;
constexpr int kPositionsPerSecond = 20;
// The match model's turn: a shot a turn, the turns alternate between the two players of a room.
constexpr std::int64_t kTurnUs = 6000000;
// With a turn starting at 10 s, positions go out from 11 s until just before 14 s, the calls
// follow at 14 s, and the turn ends at 16 s.
constexpr std::int64_t kAimUs = 1000000, kRollUs = 3000000;
constexpr int kMovingObjects = 6;
constexpr int kTurnCalls = 4;
constexpr std::int64_t kPhraseUs = 40000000;

enum class Model { Worst, Match };
// 2^24 microseconds is about 16.8 s. A float holds whole numbers up to there exactly, so a stamp
// must be reduced by this modulus before it goes into a coordinate.
constexpr std::int64_t kWrap = 1 << 24;  // send times ride in a float's exact integer range

// A client moves left to right: connected, welcomed, then joined to a room. Failed is final, and
// it is also what keeps a client from being counted as failed twice.
enum class Stage { Connecting, Hello, Joining, InRoom, Failed };

// Touched by one load thread only, so it needs no lock. ENet peers keep its address in their data
// field, so the vector that holds it must not grow after the first connect.
struct LoadClient {
    ENetPeer* peer = nullptr;
    bool owner = false;
    Stage stage = Stage::Connecting;
    bool paired = false;           // both players are in the room
    // Absolute times on the Micros() clock. A retryUs of 0 means that no new join request is
    // pending.
    std::int64_t nextPositionsUs = 0, nextCallUs = 0, retryUs = 0;
    std::int64_t turnStartUs = 0, nextPhraseUs = 0;  // the match model
    bool tookOver = false, turnCallsSent = false;
    // sentCalls numbers this client's own calls from 0; expectedCall is the next number due from
    // the other player. One counter is enough because a room has a single other sender.
    std::int32_t sentCalls = 0, expectedCall = 0;
};

// The main thread steers the workers through the flags. The received counts and the histograms are
// filled only when a worker ends, so they mean nothing before the workers are joined.
struct Shared {
    std::atomic<int> paired{0}, failed{0};
    // sending and stop are separate so that clients can go on receiving after they fall silent;
    // stopping at once would count messages still under way as lost.
    std::atomic<bool> measuring{false}, sending{true}, stop{false};
    std::atomic<std::uint64_t> callsSent{0}, callsReceived{0}, callsOutOfOrder{0};
    std::atomic<std::uint64_t> positionsSent{0}, positionsReceived{0};
    std::mutex histogramLock;
    server::LatencyHistogram callLatency, positionLatency;
};

// True means that ENet has queued the message, not that it arrived. Callers count a message as
// sent only on true.
bool SendMessage(ENetPeer* peer, const Message& m) {
    std::vector<std::uint8_t> bytes;
    if (!Encode(m, bytes)) return false;
    bool reliable = ChannelOf(m) == Channel::Reliable;
    // ENet copies the bytes here, so the local buffer may go when the function returns.
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(peer, static_cast<enet_uint8>(ChannelOf(m)), p) != 0) {
        // ENet takes the packet over only when the send succeeds; after a failure it still belongs
        // to this function and would leak.
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

// One load thread: its share of the clients on its own ENet hosts.
void RunThread(Shared& shared, Model model, std::vector<std::uint16_t> ports, int firstClient, int clients,
               int total, std::int64_t connectStartUs, double connectsPerSecond) {
    // The client at index i of this thread uses host i / 4000, so client 4100 sits on the second
    // host. The loop below and the connect call must keep the same figure.
    std::vector<ENetHost*> hosts;
    std::vector<LoadClient> all(static_cast<std::size_t>(clients));
    for (int made = 0; made < clients; made += 4000) {
        hosts.push_back(enet_host_create(nullptr, static_cast<std::size_t>(std::min(4000, clients - made)),
                                         kChannelCount, 0, 0));
        // Thousands of clients share this one socket, so a burst needs room in the kernel; 4 << 20
        // asks for 4 MiB each way, which the system may cap.
        enet_socket_set_option(hosts.back()->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
        enet_socket_set_option(hosts.back()->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
    }
    int started = 0;
    // Kept local so that the receive path does not contend for shared counters with the other
    // threads.
    std::uint64_t localCalls = 0, localPositions = 0;
    server::LatencyHistogram callLat, posLat;  // this thread's, merged at the end

    // A pass starts the connections that are due, drains arrived packets, sends what each client's
    // timers call for, flushes, and then waits at most a millisecond.
    while (!shared.stop) {
        std::int64_t now = Micros();
        // Connect at a steady pace: owners (even global numbers) first, so the others find open rooms.
        while (started < clients) {
            int global = firstClient + started;
            bool owner = global % 2 == 0;
            int order = owner ? global / 2 : total / 2 + global / 2;
            if (now < connectStartUs + static_cast<std::int64_t>(order * 1e6 / connectsPerSecond)) break;
            LoadClient& c = all[static_cast<std::size_t>(started)];
            c.owner = owner;
            ENetAddress address{};
            enet_address_set_host(&address, "127.0.0.1");
            address.port = ports[static_cast<std::size_t>(global) % ports.size()];
            c.peer = enet_host_connect(hosts[static_cast<std::size_t>(started) / 4000], &address, kChannelCount, 0);
            if (c.peer) {
                // The event loop finds the client again through this pointer.
                c.peer->data = &c;
                // The 0 keeps ENet's default for the retry limit; a peer that stops acknowledging
                // is given up between 10 and 20 s and then shows up as a disconnect event.
                enet_peer_timeout(c.peer, 0, 10000, 20000);
            } else {
                // Counted at once, so that the main thread's wait for full rooms does not hang on
                // a client that cannot come. Its peer stays null, and the stage keeps the send
                // loop away from it.
                c.stage = Stage::Failed;
                ++shared.failed;
            }
            ++started;
        }
        for (ENetHost* host : hosts) {
            ENetEvent ev;
            // A timeout of 0 takes what is there without blocking; the only wait of a pass is the
            // poll at its end.
            while (enet_host_service(host, &ev, 0) > 0) {
                auto* c = static_cast<LoadClient*>(ev.peer->data);
                if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                    KeepFullRate(c->peer);
                    c->stage = Stage::Hello;
                    SendMessage(c->peer, Hello{kProtocolVersion, "carrom", c->owner ? "Owner" : "Guest"});
                } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                    // A paired client that drops moves from one count to the other, so paired plus
                    // failed still adds up to the clients that are settled.
                    if (c && c->stage != Stage::Failed) {
                        c->stage = Stage::Failed;
                        ++shared.failed;
                        if (c->paired) --shared.paired;  // no longer held
                    }
                } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                    Decoded d = Decode(std::span<const std::uint8_t>(ev.packet->data, ev.packet->dataLength));
                    // The packet's memory goes here while the decoded message is still used below,
                    // so the message must own its contents.
                    enet_packet_destroy(ev.packet);
                    // An undecodable packet is not counted as received, so a call or update that
                    // arrives so is reported as lost.
                    if (!d.message) continue;
                    // This is when the thread gets round to the packet, not when the kernel
                    // received it; a busy load thread therefore raises the measured latency.
                    std::int64_t at = Micros();
                    std::visit(
                        [&](const auto& m) {
                            using M = std::decay_t<decltype(m)>;
                            if constexpr (std::is_same_v<M, Welcome>) {
                                c->stage = Stage::Joining;
                                if (c->owner) SendMessage(c->peer, CreateRoom{{2, 60000, true, true}});
                                else SendMessage(c->peer, JoinRandom{});
                            } else if constexpr (std::is_same_v<M, JoinFailed>) {
                                // The stage stays Joining; the timer loop below sends the new
                                // request once 100 ms have passed.
                                c->retryUs = at + 100000;  // no open room yet: ask again shortly
                            } else if constexpr (std::is_same_v<M, RoomJoined>) {
                                c->stage = Stage::InRoom;
                                if (c->owner) {
                                    for (std::uint16_t id = 0; id < kObjects; ++id) SendMessage(c->peer, RegisterObject{id});
                                } else {
                                    // A guest joins a room that its owner already holds, so it is
                                    // paired at once. The owner learns of it later, from
                                    // PlayerEntered.
                                    c->paired = true;
                                    ++shared.paired;
                                }
                                // Spread the sends over the second, so the clients do not beat in step.
                                c->nextPositionsUs = at + (reinterpret_cast<std::uintptr_t>(c) / 64) % 50000;
                                c->nextCallUs = at + (reinterpret_cast<std::uintptr_t>(c) / 64) % 1000000;
                                // The match: the owner's turns first, the other's a turn later; rooms spread out.
                                std::int64_t spread = static_cast<std::int64_t>((reinterpret_cast<std::uintptr_t>(c) / 64) % 997) * kTurnUs / 997;
                                // The first turn comes half a second after joining plus a spread
                                // below 6 s, in steps of about 6 ms (6,000,000 / 997); a guest
                                // adds one whole turn.
                                c->turnStartUs = at + 500000 + spread + (c->owner ? 0 : kTurnUs);
                                // The product is taken modulo 40 s before it is added: a spread of
                                // 5.9 s gives 41.3 s, which wraps to 1.3 s. Seven times the spread
                                // covers the whole phrase period.
                                c->nextPhraseUs = at + spread * 7 % kPhraseUs;
                            } else if constexpr (std::is_same_v<M, PlayerEntered>) {
                                // The check keeps the client from being added to the shared count
                                // twice.
                                if (!c->paired) {
                                    c->paired = true;
                                    ++shared.paired;
                                }
                            } else if constexpr (std::is_same_v<M, RpcFrom>) {
                                // The load's calls carry two 32-bit integers, the send time and
                                // the sequence number; a call of another length is left out of the
                                // figures.
                                if (m.args.size() == 2) {
                                    auto sent = std::get<std::int32_t>(m.args[0]);
                                    auto seq = std::get<std::int32_t>(m.args[1]);
                                    // The expectation restarts from what arrived, so a gap counts
                                    // once: expecting 5 and getting 7 adds one, and 8 is then in
                                    // order.
                                    if (seq != c->expectedCall) ++shared.callsOutOfOrder;
                                    c->expectedCall = seq + 1;
                                    ++localCalls;
                                    // The arrival decides: a call sent just before the window
                                    // opens and received inside it is measured.
                                    if (shared.measuring) callLat.Add(at - sent);
                                }
                            } else if constexpr (std::is_same_v<M, PositionsFrom>) {
                                ++localPositions;
                                if (shared.measuring && !m.objects.empty()) {
                                    auto sent = static_cast<std::int64_t>(m.objects[0].position.x);
                                    // Adding kWrap before the last modulus covers a stamp taken
                                    // just before the wrap: sent at 16,777,000 and received at
                                    // 16,777,500, which reads as 284, gives 284 - 16,777,000 +
                                    // 16,777,216 = 500 microseconds.
                                    posLat.Add(((at % kWrap) - sent + kWrap) % kWrap);
                                }
                            }
                        },
                        *d.message);
                }
            }
        }
        // Read again because draining may have taken a while. All sends of this pass carry this
        // one time, so the work for clients earlier in the list counts in the latency of later
        // ones.
        now = Micros();
        for (LoadClient& c : all) {
            if (c.stage == Stage::Joining && c.retryUs && now >= c.retryUs) {
                c.retryUs = 0;
                SendMessage(c.peer, JoinRandom{});
            }
            // An owner alone in its room sends nothing: there would be nobody to receive it, and
            // it would be reported as lost.
            if (c.stage != Stage::InRoom || !c.paired || !shared.sending) continue;
            if (model == Model::Match) {
                auto call = [&](const char* name) {
                    // The number advances only when the send succeeds, so a call that never left
                    // does not look like a gap to the receiver. Turn calls and phrases share this
                    // one sequence.
                    if (SendMessage(c.peer, SendRpc{name, 0, {static_cast<std::int32_t>(now), c.sentCalls}})) {
                        ++c.sentCalls;
                        ++shared.callsSent;
                    }
                };
                if (now >= c.turnStartUs && !c.tookOver) {
                    // The turn comes over: every piece and the striker become this player's.
                    for (std::uint16_t id = 0; id < kObjects; ++id) SendMessage(c.peer, TakeOwnership{id});
                    c.tookOver = true;
                    // Counted from the planned start of the turn, not from now, so a late pass
                    // does not shift the roll.
                    c.nextPositionsUs = c.turnStartUs + kAimUs;
                }
                if (c.tookOver && now >= c.nextPositionsUs && now < c.turnStartUs + kAimUs + kRollUs) {
                    // Steps of 50 ms, which makes 60 updates in the 3 s of rolling.
                    c.nextPositionsUs += 1000000 / kPositionsPerSecond;
                    PushPositions p;
                    for (std::uint16_t id = 0; id < kMovingObjects; ++id) {
                        // The x coordinate is the send time, and the receiver reads it from the
                        // first object, so it must come through the relay unchanged; the other two
                        // values are mere filler.
                        p.objects.push_back({id, {static_cast<float>(now % kWrap), 0.1f * id, -1.0f}});
                    }
                    if (SendMessage(c.peer, p)) ++shared.positionsSent;
                }
                if (c.tookOver && !c.turnCallsSent && now >= c.turnStartUs + kAimUs + kRollUs) {
                    for (int i = 0; i < kTurnCalls; ++i) call("Turn");
                    c.turnCallsSent = true;
                }
                // The next start lies two turns on, 12 s later, because the turn between belongs
                // to the other player. Clearing both flags lets the takeover and the calls happen
                // again.
                if (c.turnCallsSent && now >= c.turnStartUs + kTurnUs) {
                    c.turnStartUs += 2 * kTurnUs;
                    c.tookOver = c.turnCallsSent = false;
                }
                if (now >= c.nextPhraseUs) {
                    c.nextPhraseUs += kPhraseUs;
                    call("Phrase");
                }
                // The match model ends here; what follows is the worst case only.
                continue;
            }
            if (c.owner && now >= c.nextPositionsUs) {
                // The due time moves by a fixed step, so a thread that fell behind catches up with
                // one update a pass and the average rate holds.
                c.nextPositionsUs += 1000000 / kPositionsPerSecond;
                PushPositions p;
                for (std::uint16_t id = 0; id < kObjects; ++id) {
                    p.objects.push_back({id, {static_cast<float>(now % kWrap), 0.1f * id, -1.0f}});
                }
                if (SendMessage(c.peer, p)) ++shared.positionsSent;
            }
            if (now >= c.nextCallUs) {
                c.nextCallUs += 1000000;
                if (SendMessage(c.peer, SendRpc{"Load", 0, {static_cast<std::int32_t>(now), c.sentCalls}})) {
                    ++c.sentCalls;
                    ++shared.callsSent;
                }
            }
        }
        // enet_peer_send only queues; without the flush the messages would wait for the next pass
        // and the wait would be measured as latency.
        for (ENetHost* host : hosts) enet_host_flush(host);
        // An arriving packet ends the wait early; otherwise the 1 ms limit sets how late a timed
        // send can be noticed on an idle thread.
        std::vector<pollfd> fds;
        for (ENetHost* host : hosts) fds.push_back({host->socket, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 1);
    }
    shared.callsReceived += localCalls;
    shared.positionsReceived += localPositions;
    {
        // The workers end at about the same time, and the histograms, unlike the counters, are not
        // atomic.
        std::lock_guard<std::mutex> lock(shared.histogramLock);
        shared.callLatency.Merge(callLat);
        shared.positionLatency.Merge(posLat);
    }
    for (ENetHost* host : hosts) enet_host_destroy(host);
}

// The two times are totals since the process began, so only the difference of two readings says
// anything about the window; the memory is the value of the moment.
struct ProcStat {
    double cpuSeconds = 0;
    double waitSeconds = 0;  // runnable but not running: the machine had no core free for it
    long rssKb = 0;
};

// Seconds this process's threads were runnable but waiting for a core: load clients that wait add their wait to
// the latency they measure.
double OwnThreadsWaitSeconds() {
    double total = 0;
    // With an error code the iterator does not throw when the folder cannot be opened; the loop is
    // skipped and the result is 0.
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream sched(task.path() / "schedstat");
        unsigned long long ranNs = 0, waitedNs = 0;
        // The kernel gives nanoseconds run, then nanoseconds waited. A thread that has ended no
        // longer has an entry, so both readings must be taken while the workers live.
        if (sched >> ranNs >> waitedNs) total += static_cast<double>(waitedNs) / 1e9;
    }
    return total;
}

ProcStat ReadProc(pid_t pid) {
    ProcStat s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program name stands in parentheses and may itself hold blanks or brackets, so fields are
    // counted only from the last closing one.
    auto close = line.rfind(')');
    if (close != std::string::npos) {
        std::istringstream in(line.substr(close + 2));
        std::string field;
        unsigned long utime = 0, stime = 0;
        // The text after the name starts at field 3, the state; fields 14 and 15 are user and
        // system time in clock ticks. At 100 ticks a second, 250 ticks are 2.5 s.
        for (int i = 3; i <= 15 && in >> field; ++i) {
            if (i == 14) utime = std::stoul(field);
            if (i == 15) stime = std::stoul(field);
        }
        s.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long ranNs = 0, waitedNs = 0;
    if (sched >> ranNs >> waitedNs) s.waitSeconds = static_cast<double>(waitedNs) / 1e9;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line)) {
        // The number follows the label after blanks, which stol skips, and it stops at the unit,
        // kB.
        if (line.rfind("VmRSS:", 0) == 0) s.rssKb = std::stol(line.substr(6));
    }
    return s;
}

std::string ExeFolder() {
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string s(path, static_cast<std::size_t>(n));
    return s.substr(0, s.rfind('/'));
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 1000, seconds = 20, threads = 3, serverCpu = -1;
    Model model = Model::Worst;
    bool batchedIo = true;
    // Kept as text because it is only passed on to the server's command line.
    std::string minRoundUs = "-1";
    double connectRate = 2000;
    std::string serverBin = ExeFolder() + "/carrom-server", serverLog = "/dev/null";
    CLI::App app{"carrom-load: N clients in N/2 rooms against carrom-server on loopback, with the figures"};
    app.add_option("--clients", clients, "clients (even; two a room)")->capture_default_str()->check(CLI::Range(2, 20000));
    app.add_option("--seconds", seconds, "how long to measure once every room is full")
        ->capture_default_str()->check(CLI::Range(1, 300));
    app.add_option("--threads", threads, "load threads (the server has one)")->capture_default_str()->check(CLI::Range(1, 8));
    app.add_option("--model", model, "traffic: worst (positions and calls all the time) or match (turns, shots, phrases)")
        ->transform(CLI::CheckedTransformer(std::map<std::string, Model>{{"worst", Model::Worst}, {"match", Model::Match}},
                                            CLI::ignore_case))
        ->capture_default_str();
    app.add_option("--connect-rate", connectRate, "new connections a second")->capture_default_str()
        ->check(CLI::Range(10.0, 100000.0));
    app.add_option("--server-cpu", serverCpu,
                   "pin the server to this core (-1: anywhere); pin the load itself with taskset, on other cores")
        ->capture_default_str()->check(CLI::Range(-1, 1023));
    app.add_option("--batched-io", batchedIo, "the server's --batched-io")->capture_default_str();
    app.add_option("--min-round-us", minRoundUs, "the server's --min-round-us")->capture_default_str();
    app.add_option("--server-bin", serverBin, "the carrom-server program")->capture_default_str();
    app.add_option("--server-log", serverLog, "where the server's log goes")->capture_default_str();
    app.set_version_flag("--version", "carrom-load " CARROM_VERSION, "print the version and exit");
    CLI11_PARSE(app, argc, argv);
    // Owners and guests are told apart by even and odd numbers, so an odd total would leave an
    // owner without a partner.
    if (clients % 2) {
        std::fprintf(stderr, "carrom-load: --clients must be even (two a room)\n");
        return 2;
    }
    // Every ENet host is one socket, but leave room anyway.
    rlimit fdLimit{};
    // Raises the soft limit to the hard one, which needs no privilege. The server started below
    // inherits this limit, and also the ignored SIGPIPE.
    getrlimit(RLIMIT_NOFILE, &fdLimit);
    fdLimit.rlim_cur = fdLimit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &fdLimit);
    signal(SIGPIPE, SIG_IGN);

    // The server, on free ports of the loopback only, its log to /dev/null, its first line read for the ports.
    int out[2];
    if (::pipe(out) != 0) return 1;
    std::string maxClients = std::to_string(clients + 16), maxRooms = std::to_string(clients / 2 + 16);
    // The pointers lead into strings that must live until posix_spawn returns, and the null marks
    // the end. Port 0 lets the system choose; 16 spare clients and rooms stand above what the load
    // needs.
    const char* serverArgv[] = {serverBin.c_str(), "--port", "0", "--bind", "127.0.0.1", "--max-clients",
                                maxClients.c_str(), "--max-rooms", maxRooms.c_str(), "--peer-timeout-ms", "20000",
                                // every simulated client comes from 127.0.0.1
                                "--max-per-address", "0",
                                batchedIo ? "--batched-io=true" : "--batched-io=false", "--min-round-us",
                                minRoundUs.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server's standard output becomes the pipe, from which its ports are read now and its
    // closing figures at the end.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, serverLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, and it takes the path as given, without
    // searching PATH.
    if (posix_spawn(&pid, serverBin.c_str(), &actions, nullptr, const_cast<char**>(serverArgv), environ) != 0) {
        std::fprintf(stderr, "carrom-load: cannot start %s\n", serverBin.c_str());
        return 1;
    }
    ::close(out[1]);
    if (serverCpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(serverCpu, &set);
        if (sched_setaffinity(pid, sizeof set, &set) != 0) std::fprintf(stderr, "carrom-load: cannot pin the server to core %d\n", serverCpu);
    }
    // This process has closed its own copy of the write end; otherwise the read loop after the
    // shutdown would never see the end of the output.
    FILE* serverOut = ::fdopen(out[0], "r");
    char line[512] = {0};
    // Blocks until the server prints a line or exits. The prefix is 33 characters long, so the
    // port list starts at line + 33; the zeroed buffer keeps the error message printable if
    // nothing came.
    if (!std::fgets(line, sizeof line, serverOut) || std::strncmp(line, "carrom-server: listening on ports", 33) != 0) {
        std::fprintf(stderr, "carrom-load: the server did not start: %s\n", line);
        return 1;
    }
    std::vector<std::uint16_t> ports;
    {
        std::istringstream in(line + 33);
        unsigned p;
        while (in >> p) ports.push_back(static_cast<std::uint16_t>(p));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The memory baseline, taken before any client connects; the memory per room is worked out
    // from it.
    ProcStat idle = ReadProc(pid);

    // Done once here, before several threads create hosts.
    net::EnsureEnet();
    Shared shared;
    std::vector<std::thread> workers;
    // Rounded up, then to an even number, so that each thread starts at an even client: 1000
    // clients on 3 threads give 334, 334 and 332. Small loads may use fewer threads: 10 clients on
    // 4 give 4, 4 and 2.
    int per = (clients + threads - 1) / threads;
    per += per % 2;
    std::int64_t connectStart = Micros();
    for (int t = 0, first = 0; first < clients; ++t, first += per) {
        int count = std::min(per, clients - first);
        workers.emplace_back(RunThread, std::ref(shared), model, ports, first, count, clients, connectStart, connectRate);
    }
    // Fill the rooms (bounded), then measure.
    auto fillUntil = Clock::now() + std::chrono::seconds(30 + static_cast<int>(clients / connectRate) * 2);
    // Ends once each client is either paired or failed. The limit grows with the load: 10,000
    // clients at 2,000 a second get 30 + 2 x 5 = 40 s.
    while (shared.paired + shared.failed < clients && Clock::now() < fillUntil) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    double fillSeconds = static_cast<double>(Micros() - connectStart) / 1e6;
    std::this_thread::sleep_for(std::chrono::seconds(1));  // let the first second of traffic settle
    ProcStat before = ReadProc(pid);
    rusage selfBefore{};
    getrusage(RUSAGE_SELF, &selfBefore);
    double selfWaitBefore = OwnThreadsWaitSeconds();
    double loadAt0[3] = {0, 0, 0};
    getloadavg(loadAt0, 3);
    auto t0 = Clock::now();
    shared.measuring = true;
    // Clients have been sending since their rooms filled, so the window's traffic is the
    // difference from these values.
    std::uint64_t callsAt0 = shared.callsSent, positionsAt0 = shared.positionsSent;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    shared.measuring = false;
    // Measured, not assumed, since a sleep may overrun; the rates and CPU shares below divide by
    // it.
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    ProcStat after = ReadProc(pid);
    rusage selfAfter{};
    getrusage(RUSAGE_SELF, &selfAfter);
    // Must come before the workers are joined, as their wait times vanish with them.
    double selfWaitAfter = OwnThreadsWaitSeconds();
    std::uint64_t callsInWindow = shared.callsSent - callsAt0, positionsInWindow = shared.positionsSent - positionsAt0;
    int held = shared.paired;
    // Stop sending, let what is in flight arrive, then count.
    shared.sending = false;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    shared.stop = true;
    for (auto& w : workers) w.join();

    ::kill(pid, SIGINT);
    // Keeps the last line the server prints. Reading to the end before waiting for the process
    // also keeps the server from blocking on a full pipe.
    std::string serverFigures;
    while (std::fgets(line, sizeof line, serverOut)) serverFigures = line;
    ::waitpid(pid, nullptr, 0);

    // Covers the whole run, not just the window. The min keeps the unsigned difference from
    // wrapping below zero.
    std::uint64_t callsLost = shared.callsSent - std::min(shared.callsSent.load(), shared.callsReceived.load());
    std::uint64_t positionsLost =
        shared.positionsSent - std::min(shared.positionsSent.load(), shared.positionsReceived.load());
    std::printf("carrom-load: %d clients, %d rooms, %zu server ports, %d load threads, %d s measured, the %s model\n",
                clients, clients / 2, ports.size(), threads, seconds, model == Model::Match ? "match" : "worst-case");
    std::printf("  clients held in rooms       %d of %d at the end of the window (links lost or refused %d), filled in %.1f s\n", held, clients,
                shared.failed.load(), fillSeconds);
    std::printf("  calls relayed               %llu sent in the window (%.0f/s), %llu not arrived 2 s after the sends stopped, %llu out of order (reliable)\n",
                static_cast<unsigned long long>(callsInWindow), static_cast<double>(callsInWindow) / wall,
                static_cast<unsigned long long>(callsLost), static_cast<unsigned long long>(shared.callsOutOfOrder.load()));
    std::printf("  call relay latency          p50 %.2f ms, p99 %.2f ms, worst %.2f ms\n",
                static_cast<double>(shared.callLatency.Percentile(0.5)) / 1000,
                static_cast<double>(shared.callLatency.Percentile(0.99)) / 1000,
                static_cast<double>(shared.callLatency.Max()) / 1000);
    std::printf("  position updates            %llu sent in the window (%.0f/s, %d objects each), %llu of %llu dropped (unreliable, newest wins)\n",
                static_cast<unsigned long long>(positionsInWindow), static_cast<double>(positionsInWindow) / wall, kObjects,
                static_cast<unsigned long long>(positionsLost), static_cast<unsigned long long>(shared.positionsSent.load()));
    std::printf("  position relay latency      p50 %.2f ms, p99 %.2f ms, worst %.2f ms\n",
                static_cast<double>(shared.positionLatency.Percentile(0.5)) / 1000,
                static_cast<double>(shared.positionLatency.Percentile(0.99)) / 1000,
                static_cast<double>(shared.positionLatency.Max()) / 1000);
    std::printf("  server CPU                  %.0f %% of one core, and %.0f %% more waiting for a free core\n",
                100.0 * (after.cpuSeconds - before.cpuSeconds) / wall,
                100.0 * (after.waitSeconds - before.waitSeconds) / wall);
    auto cpuOf = [](const rusage& r) {
        return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
               static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    std::printf("  load clients' CPU           %.0f %% of one core over %d threads, and %.0f %% more waiting for free cores "
                "(the clients must not be what limits)\n",
                100.0 * (cpuOf(selfAfter) - cpuOf(selfBefore)) / wall, threads,
                100.0 * (selfWaitAfter - selfWaitBefore) / wall);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("  machine                     %ld cores, load average %.1f at the start, %.1f at the end\n",
                sysconf(_SC_NPROCESSORS_ONLN), loadAt0[0], load[0]);
    std::printf("  server memory               %.1f MB resident (%.1f MB idle, ENet's peer tables included), %.1f KB a room above idle\n",
                static_cast<double>(after.rssKb) / 1024, static_cast<double>(idle.rssKb) / 1024,
                static_cast<double>(after.rssKb - idle.rssKb) / std::max(1, clients / 2));
    std::printf("  server's own figures        %s", serverFigures.c_str());
    // Success needs all clients still in their rooms at the window's end and no call lost; dropped
    // position updates, calls out of order and high latency are reported but do not change the
    // exit code.
    return held == clients && callsLost == 0 ? 0 : 1;
}
