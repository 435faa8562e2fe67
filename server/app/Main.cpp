// carrom-server: the room service as a program. One server alone, or one node of a cluster sharing a Redis.
#include <CLI/CLI.hpp>

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "engine/net/Client.h"
#include "server/Server.h"

namespace {

// Turns the command line into a ServerConfig, checks the two addresses, then drives one Server on
// the main thread until a signal ends the loop. The signal handlers do nothing but set flags, and
// main reads those flags between rounds of ServiceOnce, so printing and shutdown run as ordinary
// code. The handlers are installed before Start, so a stop signal during start-up is remembered
// and ends the loop before its first round. A malformed address exits with 2, a failed start with
// 1, a requested stop with 0.
std::atomic<bool> stopRequested{false};
std::atomic<bool> figuresRequested{false};

// Runs in signal context, where printing, allocating or locking could deadlock, so it must stay a
// plain store to an atomic flag.
void OnStop(int) { stopRequested = true; }
void OnFigures(int) { figuresRequested = true; }

void Install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    // An empty mask leaves other signals deliverable while a handler runs.
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the wait returns at once and the loop sees the flag
    sigaction(signal, &action, nullptr);
}

constexpr const char* kFooter = R"(
One server (the game's default: this machine, port 41207):
  carrom-server
  carrom-server --port 41207 --bind 0.0.0.0 --max-rooms 5000 --max-clients 4000

A cluster: every node shares one Redis and says where clients reach it. A random join on any node finds an
open room on any node; the client is sent to the node that holds the room.
  redis-server --port 6379 --save '' --appendonly no
  carrom-server --port 41207 --redis 10.0.0.5:6379 --public-address 10.0.0.1:41207
  carrom-server --port 41207 --redis 10.0.0.5:6379 --public-address 10.0.0.2:41207

Signals: SIGUSR1 prints the load figures; SIGINT and SIGTERM stop the server, telling every client.)";

}  // namespace

int main(int argc, char** argv) {
    using namespace carrom;
    // The field initialisers of ServerConfig are the program's defaults: each option writes into
    // its field only when given, and capture_default_str copies the current value into the help
    // text.
    server::ServerConfig config;
    CLI::App app{"carrom-server: rooms, matchmaking and relay for online carrom"};
    app.footer(kFooter);
    app.add_option("--port", config.port, "UDP port of the first host (0: any free port)")->capture_default_str();
    app.add_option("--bind", config.bind, "address to listen on (default: every address of this machine)");
    app.add_option("--max-rooms", config.service.maxRooms, "most rooms at once")
        ->capture_default_str()->check(CLI::Range(1, 1000000));
    app.add_option("--max-clients", config.service.maxClients, "most clients at once")
        ->capture_default_str()->check(CLI::Range(1, 1000000));
    // No default is captured here because the field's 0 means a computed number of hosts, which
    // the help text puts in words.
    app.add_option("--hosts", config.hosts,
                   "ENet hosts (ports PORT, PORT+1, ...); default: one per 4,000 clients")->check(CLI::Range(0, 64));
    app.add_option("--app-id", config.service.appId, "the application id clients must present")->capture_default_str();
    app.add_option("--batched-io", config.batchedIo,
                   "read and write many datagrams a system call (false: one each, as ENet alone does)")
        ->capture_default_str();
    // By the rule in the help text, 3,500 clients under -1 give 0.4 x 2,500 = 1,000 us between
    // rounds, and the 2,000 us cap is reached at 6,000 clients.
    app.add_option("--min-round-us", config.minRoundUs,
                   "start a round of service at most this often: with thousands of clients, fewer and fuller rounds "
                   "cost less (0: at once; -1: 0.4 us a client above 1,000, at most 2000)")
        ->capture_default_str()->check(CLI::Range(-1, 20000));
    app.add_option("--peer-timeout-ms", config.peerTimeoutMs, "a silent client counts as dropped after this long")
        ->capture_default_str()->check(CLI::Range(200, 120000));
    app.add_option("--handshake-timeout-ms", config.handshakeTimeoutMs,
                   "a connection whose handshake is not finished in this long is dropped")
        ->capture_default_str()->check(CLI::Range(200, 60000));
    // The upper bound equals ENet's peer limit for one host; a larger number could not restrict
    // anything.
    app.add_option("--max-per-address", config.maxPerAddress,
                   "connections from one address on one port, handshakes included (0: no limit)")
        ->capture_default_str()->check(CLI::Range(0, 4095));
    app.add_option("--message-rate", config.service.messageRate, "messages a second one client may send")
        ->capture_default_str()->check(CLI::Range(1.0, 100000.0));
    app.add_option("--message-burst", config.service.messageBurst, "messages one client may send at once")
        ->capture_default_str()->check(CLI::Range(1.0, 100000.0));
    app.add_option("--redis", config.redis, "HOST:PORT of the cluster's Redis (omit for a single server)");
    app.add_option("--public-address", config.publicAddress, "HOST:PORT where clients reach this node (cluster)");
    app.add_option("--node-ttl-ms", config.nodeTtlMs, "a node that stops renewing leaves the directory after this")
        ->capture_default_str()->check(CLI::Range(300, 600000));
    app.set_version_flag("--version", "carrom-server " CARROM_VERSION, "print the version and exit");
    // The macro returns from main by itself on --help, --version or a parse error, with CLI11's
    // own exit code, before any server exists.
    CLI11_PARSE(app, argc, argv);

    // Scratch outputs for both checks: only the success of the parse matters here, and config
    // keeps the original text. An empty option skips its check, since empty is a valid setting.
    std::string host;
    std::uint16_t port = 0;
    if (!config.redis.empty() && !net::ParseAddress(config.redis, host, port)) {
        std::fprintf(stderr, "carrom-server: --redis: not HOST:PORT: %s\n", config.redis.c_str());
        return 2;
    }
    if (!config.publicAddress.empty() && !net::ParseAddress(config.publicAddress, host, port)) {
        std::fprintf(stderr, "carrom-server: --public-address: not HOST:PORT: %s\n", config.publicAddress.c_str());
        return 2;
    }

    Install(SIGINT, OnStop);
    Install(SIGTERM, OnStop);
    Install(SIGUSR1, OnFigures);
    // With the default action, writing to a socket or pipe whose other end has closed would kill
    // the process; ignored, the write fails with an error instead.
    signal(SIGPIPE, SIG_IGN);

    server::Server server(config);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "carrom-server: %s\n", error.c_str());
        return 1;
    }
    // The first line on standard output names the ports, for scripts that start us on free ones.
    std::printf("carrom-server: listening on ports");
    for (auto p : server.ports()) std::printf(" %u", p);
    std::printf("\n");
    // Standard output is block-buffered when it goes to a pipe, so without the flush a waiting
    // script would not see the ports.
    std::fflush(stdout);
    while (!stopRequested) {
        // The short wait bounds how long a flag goes unnoticed: a signal that lands just after the
        // loop's test is still seen once this round is over, even without traffic.
        server.ServiceOnce(5);
        // Reading and clearing in one step keeps a signal that arrives during the printing for the
        // next round. Several signals before one check give a single line.
        if (figuresRequested.exchange(false)) {
            std::printf("carrom-server: %s\n", server.Figures().c_str());
            std::fflush(stdout);
        }
    }
    // Taken before Stop, so the last figures describe the server before it says goodbye to its
    // clients.
    std::printf("carrom-server: %s\n", server.Figures().c_str());
    server.Stop();
    return 0;
}
