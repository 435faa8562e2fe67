// carrom-save: prints a settings or saved-match file as JSON, or says exactly why it is not a good one.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "core/records/Records.h"
#include "engine/nrbf/Reader.h"
#include "tools/save/JsonDump.h"

namespace {

constexpr int kBadInput = 2;
constexpr std::size_t kMaxJsonBytes = 256u << 20;

constexpr const char* kUsage =
    "usage: carrom-save dump FILE   print the file's root record as JSON\n"
    "       carrom-save check FILE  print \"ok\", or the reason the file is bad\n"
    "       carrom-save --version   print the version\n";

// A bad command line: one line saying what is wrong, then the usage, as every program of the game does.
int BadCommandLine(const std::string& reason) {
    std::fprintf(stderr, "carrom-save: %s\n%s", reason.c_str(), kUsage);
    return kBadInput;
}

int Fail(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "carrom-save: %s: %s\n", file.c_str(), reason.c_str());
    return kBadInput;
}

// Also builds the typed record, so "ok" means the game itself can load the file.
std::optional<engine::nrbf::Error> CheckTyped(const std::string& className, std::span<const std::uint8_t> bytes) {
    auto error = [](const auto& result) -> std::optional<engine::nrbf::Error> {
        if (result) return std::nullopt;
        return result.Err();
    };
    if (className == carrom::Persistant::kClassName) {
        auto match = carrom::DecodeRecord<carrom::Persistant>(bytes);
        if (!match) return match.Err();
        // The game sets aside a match it cannot play, however well-formed.
        if (auto why = carrom::CheckSavedMatch(*match.Value())) return engine::nrbf::Error{std::nullopt, *why};
        return std::nullopt;
    }
    if (className == carrom::VolumeMemory::kClassName) return error(carrom::DecodeRecord<carrom::VolumeMemory>(bytes));
    return error(carrom::DecodeRecord<carrom::Version_info>(bytes));
}

}  // namespace

int main(int argc, char** argv) {
    // The command line through CLI11: one command and its file. --help keeps the text above; a bad command line
    // gets one line saying what is wrong, and status 2.
    CLI::App app{"carrom-save"};
    app.set_help_flag();
    bool help = false, version = false;
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    std::string command, file;
    app.add_option("command", command)->check(CLI::IsMember({"dump", "check"}));
    app.add_option("file", file);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) { return BadCommandLine(e.what()); }
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (version) {
        std::puts("carrom-save " CARROM_VERSION);
        return 0;
    }
    if (command.empty()) return BadCommandLine("a command is needed: dump FILE or check FILE");
    if (file.empty()) return BadCommandLine("the command needs a FILE");

    auto bytes = carrom::ReadFileBytes(file);
    if (!bytes) return Fail(file, bytes.Err().ToString());
    auto graph = engine::nrbf::ReadGraph(bytes.Value(), carrom::GameRecordRegistry());
    if (!graph) return Fail(file, graph.Err().ToString());
    const std::string rootClass =
        graph.Value()->kind == engine::nrbf::Object::Kind::Class ? graph.Value()->layout->name : "";
    if (!carrom::IsFileRootClass(rootClass))
        return Fail(file, "the root object is not a Persistant, Version_info or VolumeMemory record");
    if (auto error = CheckTyped(rootClass, bytes.Value())) return Fail(file, error->ToString());

    if (command == "check") {
        std::puts("ok");
        return 0;
    }
    auto json = carromsave::DumpJson(graph.Value(), kMaxJsonBytes);
    if (!json)
        return Fail(file, "its records would print as more than " + std::to_string(kMaxJsonBytes) + " bytes of JSON");
    std::fwrite(json->data(), 1, json->size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
