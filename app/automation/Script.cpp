// Parsing of automation scripts and the dump-path and comparison rules of `expect`.
#include "app/automation/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace carrom::app {

namespace {

// Turns script text into checked Steps, and supplies the path lookup and comparison that expect
// and await rest on. LoadScript reads a file up to a size limit and hands the text to ParseScript,
// which cuts it into lines and has ParseStep fill one Step from each. ParseStep draws words
// through NextToken, which moves a shared position along the line. Mistakes are gathered over the
// whole text, and a single one means no script is returned. The parts that ParseDumpPath stores in
// a step are the form ResolveDumpPath follows through a JSON tree, and CompareJson judges two JSON
// values.
struct Token {
    std::string text;
    size_t end = 0;  // offset just past the token in the line
};

// The carriage return counts as blank so that lines ending in CR LF parse like the others. The
// newline is absent because ParseScript has already split the text there.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

size_t SkipBlanks(std::string_view line, size_t pos) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    return pos;
}

// The next word from pos: "quoted" with escapes, or bare with [bracketed] parts that may hold blanks.
std::optional<Token> NextToken(std::string_view line, size_t& pos, std::string& error) {
    // An empty result has two meanings: at the end of the line error is left untouched, after a
    // mistake it is filled. Callers that allow a missing word must therefore look at error too.
    pos = SkipBlanks(line, pos);
    if (pos >= line.size()) return std::nullopt;
    Token t;
    if (line[pos] == '"') {
        size_t i = pos + 1;
        for (; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
            t.text += line[i];
        }
        if (i >= line.size()) {
            error = "unterminated quote";
            return std::nullopt;
        }
        t.end = pos = i + 1;
        return t;
    }
    // Depth counts open brackets, and blanks end the word only at depth 0: list[My Item].x stays
    // one word, brackets included. A ] with nothing open is an ordinary character.
    int depth = 0;
    size_t i = pos;
    for (; i < line.size(); ++i) {
        char c = line[i];
        if (c == '[') ++depth;
        else if (c == ']' && depth > 0) --depth;
        else if (IsBlank(c) && depth == 0) break;
        t.text += c;
    }
    if (depth > 0) {
        error = "unterminated [ in '" + t.text + "'";
        return std::nullopt;
    }
    t.end = pos = i;
    return t;
}

bool ParseNumber(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    // from_chars does not accept a leading plus sign, so it is stepped over first.
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    // from_chars reads "inf" and "nan" as valid doubles; isfinite refuses them, so later range
    // checks deal with ordinary numbers only.
    return ec == std::errc() && p == e && std::isfinite(out);
}

bool ParseInteger(const std::string& s, long long& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    // "3.0" fails here because reading stops at the dot. Negative values pass, so callers that
    // need 0 or more test for it themselves; ResolveDumpPath also uses this result to tell an
    // index from a name.
    return ec == std::errc() && p == e;
}

// Deepest nesting of [ and { in a JSON text, outside its strings.
int JsonDepth(std::string_view text) {
    // For {"a":[1,"["]} the answer is 2, since the bracket inside the string does not count. The
    // text need not be valid JSON: this is a plain scan without recursion, so it can run ahead of
    // the parser on input of great depth.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// One row ties a script word to its kind and to the form quoted in error messages. A new step
// needs a row here and a case in ParseStep's switch, or its word is either unknown or never
// accepted.
struct Usage {
    const char* word;
    StepKind kind;
    const char* form;  // for messages
};

constexpr Usage kUsages[] = {
    {"wait", StepKind::Wait, "wait SECONDS"},
    {"frames", StepKind::Frames, "frames N"},
    {"click", StepKind::Click, "click BUTTON"},
    {"select", StepKind::Select, "select DROPDOWN INDEX"},
    {"toggle", StepKind::Toggle, "toggle TOGGLE on|off"},
    {"slide", StepKind::Slide, "slide SLIDER VALUE"},
    {"type", StepKind::Type, "type FIELD TEXT"},
    {"key", StepKind::Key, "key NAME"},
    {"pointer", StepKind::Pointer, "pointer down|move|up X Y, or pointer down|move|up at OBJECT [DX DZ]"},
    {"dump", StepKind::Dump, "dump FILE"},
    {"expect", StepKind::Expect, "expect PATH OP VALUE"},
    {"screenshot", StepKind::Screenshot, "screenshot FILE"},
    {"quit", StepKind::Quit, "quit"},
    {"await", StepKind::Await, "await PATH OP VALUE SECONDS"},
    {"net", StepKind::Net, "net drop SHARE | net delay MS | net cut on|off | net clear"},
    {"place", StepKind::Place, "place OBJECT X Z"},
    {"waitfile", StepKind::WaitFile, "waitfile FILE SECONDS"},
};

// Parses one non-comment line into a step; false with the reason on a mistake.
bool ParseStep(std::string_view line, Step& step, std::string& error) {
    size_t pos = 0;
    auto word = NextToken(line, pos, error);
    // ParseScript has already dropped blank lines, so a missing first word means a mistake such as
    // an open quote, and error is filled.
    if (!word) return false;
    const Usage* usage = nullptr;
    for (const auto& u : kUsages) {
        if (word->text == u.word) usage = &u;
    }
    if (!usage) {
        error = "unknown step '" + word->text + "'";
        return false;
    }
    step.kind = usage->kind;
    step.word = usage->word;
    // Returns false so that a case can report and leave in one statement. It reads step.kind and
    // usage, so both must be set before it is called. The added hint fits the likely slip: click
    // Play Now arrives as two arguments, not one.
    auto countError = [&](size_t got) {
        error = "wrong argument count for " + step.word + " (" + std::to_string(got) + " given): use " + usage->form;
        if (step.kind == StepKind::Click || step.kind == StepKind::Dump || step.kind == StepKind::Screenshot) {
            error += "; quote a name with spaces";
        }
        return false;
    };

    // TEXT of type and VALUE of expect run to the end of the line: take only the words before them.
    const size_t wordsBeforeRest = step.kind == StepKind::Type ? 1 : step.kind == StepKind::Expect || step.kind == StepKind::Await ? 2 : SIZE_MAX;
    std::vector<Token> args;
    // For type Name Ann Lee the loop stops after Name, leaving "Ann Lee" for rest. The other kinds
    // have no limit and read words until the line ends.
    while (args.size() < wordsBeforeRest) {
        std::string tokenError;
        auto t = NextToken(line, pos, tokenError);
        if (!t) {
            if (!tokenError.empty()) {
                error = tokenError;
                return false;
            }
            break;
        }
        args.push_back(std::move(*t));
    }
    // The rest is taken raw, without NextToken's handling of quotes and escapes, so quotes around
    // the TEXT of type are typed too. It is empty for the kinds that read every word.
    std::string rest(TrimRight(line.substr(std::min(SkipBlanks(line, pos), line.size()))));

    auto number = [&](const std::string& s, double& out) {
        if (ParseNumber(s, out)) return true;
        error = "malformed number '" + s + "' in " + step.word;
        return false;
    };
    // The parameter what is the argument's name in the usage form, such as N or INDEX, so the
    // message says which one is wrong.
    auto integer = [&](const std::string& s, long long& out, const char* what) {
        if (ParseInteger(s, out) && out >= 0) return true;
        error = "malformed number '" + s + "' in " + step.word + ": " + what + " must be a whole number, 0 or more";
        return false;
    };

    switch (step.kind) {
    case StepKind::Wait:
        if (args.size() != 1) return countError(args.size());
        if (!number(args[0].text, step.x)) return false;
        if (step.x < 0) {
            error = "wait: SECONDS must be 0 or more, got " + args[0].text;
            return false;
        }
        if (step.x > kMaxWaitSeconds) {
            error = "wait: SECONDS must be at most " + std::to_string(static_cast<int>(kMaxWaitSeconds)) + ", got " +
                    args[0].text;
            return false;
        }
        return true;
    case StepKind::Frames:
        if (args.size() != 1) return countError(args.size());
        if (!integer(args[0].text, step.count, "N")) return false;
        if (step.count > kMaxFrames) {
            error = "frames: N must be at most " + std::to_string(kMaxFrames) + ", got " + args[0].text;
            return false;
        }
        return true;
    case StepKind::Click:
    case StepKind::Dump:
    case StepKind::Screenshot:
        if (args.size() != 1) return countError(args.size());
        step.target = args[0].text;
        // A quoted pair with nothing inside counts as one argument, so the count check lets it
        // through and the empty name has to be caught here.
        if (step.target.empty()) {
            error = step.word + ": the name is empty";
            return false;
        }
        return true;
    case StepKind::Select:
        if (args.size() != 2) return countError(args.size());
        step.target = args[0].text;
        return integer(args[1].text, step.count, "INDEX");
    case StepKind::Toggle:
        if (args.size() != 2) return countError(args.size());
        step.target = args[0].text;
        if (args[1].text != "on" && args[1].text != "off") {
            error = "toggle: expected on or off, got '" + args[1].text + "'";
            return false;
        }
        step.on = args[1].text == "on";
        return true;
    case StepKind::Slide:
        if (args.size() != 2) return countError(args.size());
        step.target = args[0].text;
        return number(args[1].text, step.x);
    case StepKind::Type:
        // The remaining text counts as one argument in the message, however many words it has:
        // type Name alone reports 1 given.
        if (args.size() != 1 || rest.empty()) return countError(args.size() + (rest.empty() ? 0 : 1));
        step.target = args[0].text;
        step.text = rest;
        return true;
    case StepKind::Key: {
        if (args.size() != 1) return countError(args.size());
        auto key = KeyFromName(args[0].text);
        if (!key) {
            error = "unknown key '" + args[0].text + "' (escape, x, z, left, right, up, down, space, return)";
            return false;
        }
        step.key = *key;
        step.target = args[0].text;
        return true;
    }
    case StepKind::Pointer: {
        if (args.empty()) return countError(0);
        const std::string& action = args[0].text;
        if (action == "down") step.pointer = PointerAction::Down;
        else if (action == "move") step.pointer = PointerAction::Move;
        else if (action == "up") step.pointer = PointerAction::Up;
        else {
            error = "pointer: expected down, move or up, got '" + action + "'";
            return false;
        }
        // The object form has three words, or five with both offsets; four would give DX without
        // DZ and is refused. The offsets share x and y with the plain form, so pointer move at
        // Coin 0.5 -1 stores x 0.5 and y -1, and atObject tells how to read them.
        if (args.size() >= 2 && args[1].text == "at") {
            if (args.size() != 3 && args.size() != 5) return countError(args.size());
            step.atObject = true;
            step.target = args[2].text;
            if (args.size() == 5) return number(args[3].text, step.x) && number(args[4].text, step.y);
            return true;
        }
        if (args.size() != 3) return countError(args.size());
        return number(args[1].text, step.x) && number(args[2].text, step.y);
    }
    case StepKind::Place:
        if (args.size() != 3) return countError(args.size());
        step.target = args[0].text;
        // The table's Z coordinate travels in step.y, as the DZ of a pointer step does.
        return number(args[1].text, step.x) && number(args[2].text, step.y);
    case StepKind::WaitFile:
        if (args.size() != 2) return countError(args.size());
        step.target = args[0].text;
        if (step.target.empty()) {
            error = "waitfile: the name is empty";
            return false;
        }
        if (!number(args[1].text, step.timeout)) return false;
        if (step.timeout < 0 || step.timeout > kMaxWaitSeconds) {
            error = "waitfile: SECONDS must be from 0 to " + std::to_string(static_cast<int>(kMaxWaitSeconds)) +
                    ", got " + args[1].text;
            return false;
        }
        return true;
    case StepKind::Net: {
        if (args.empty()) return countError(0);
        const std::string& what = args[0].text;
        // clear is the one fault without an argument, so it must be handled before the two-word
        // count below.
        if (what == "clear") {
            if (args.size() != 1) return countError(args.size());
            step.fault = NetFault::Clear;
            return true;
        }
        if (args.size() != 2) return countError(args.size());
        if (what == "cut") {
            step.fault = NetFault::Cut;
            if (args[1].text != "on" && args[1].text != "off") {
                error = "net cut: expected on or off, got '" + args[1].text + "'";
                return false;
            }
            step.on = args[1].text == "on";
            return true;
        }
        if (what == "drop" || what == "delay") {
            step.fault = what == "drop" ? NetFault::Drop : NetFault::Delay;
            if (!number(args[1].text, step.x)) return false;
            // The upper bound depends on the fault: net drop 5 is refused because a share ends at
            // 1, while net delay 5 is accepted. Both ends of each range are allowed.
            const double high = what == "drop" ? 1.0 : 10000.0;
            if (step.x < 0 || step.x > high) {
                error = "net " + what + ": must be from 0 to " + (what == "drop" ? std::string("1") : "10000") +
                        ", got " + args[1].text;
                return false;
            }
            return true;
        }
        error = "net: expected drop, delay, cut or clear, got '" + what + "'";
        return false;
    }
    case StepKind::Await: {
        // The last word is the time-out; the value is what lies between the comparison and it.
        const size_t cut = rest.find_last_of(" \t");
        // With await score == 10 5 the rest is "10 5": the last blank splits it into the value 10
        // and a time-out of 5. A value may hold blanks itself, so Ann Lee 5 gives "Ann Lee". With
        // no blank, one of the two is missing.
        if (args.size() != 2 || rest.empty() || cut == std::string::npos)
            return countError(args.size() + (rest.empty() ? 0 : 1));
        const std::string seconds = rest.substr(cut + 1);
        if (!number(seconds, step.timeout)) return false;
        if (step.timeout < 0 || step.timeout > kMaxWaitSeconds) {
            error = "await: SECONDS must be from 0 to " + std::to_string(static_cast<int>(kMaxWaitSeconds)) +
                    ", got " + seconds;
            return false;
        }
        rest = std::string(TrimRight(rest.substr(0, cut)));
        if (rest.empty()) return countError(args.size() + 1);
    }
        // With the time-out cut off, rest holds just the value, so await shares the path,
        // comparison and value checks of expect. Messages there use step.word to name the right
        // step.
        [[fallthrough]];
    case StepKind::Expect: {
        if (args.size() != 2 || rest.empty()) return countError(args.size() + (rest.empty() ? 0 : 1));
        step.target = args[0].text;
        std::string pathError;
        // The path is parsed while the script loads, so a malformed one is reported with its line
        // before the first step runs.
        if (!ParseDumpPath(step.target, step.path, pathError)) {
            error = step.word + ": malformed path '" + step.target + "': " + pathError;
            return false;
        }
        static constexpr std::pair<const char*, CompareOp> kOps[] = {
            {"==", CompareOp::Equal}, {"!=", CompareOp::NotEqual}, {"<", CompareOp::Less},
            {">", CompareOp::Greater}, {"<=", CompareOp::LessEqual}, {">=", CompareOp::GreaterEqual}};
        bool found = false;
        for (auto& [text, op] : kOps) {
            if (args[1].text == text) {
                step.op = op;
                found = true;
            }
        }
        if (!found) {
            error = step.word + ": unknown comparison '" + args[1].text + "' (==, !=, <, >, <=, >=)";
            return false;
        }
        step.opText = args[1].text;
        // A JSON literal, else the words themselves as a string. Deep nesting is refused before parsing: the value
        // is built, printed and destroyed by recursion.
        if (JsonDepth(rest) > kMaxValueDepth) {
            error = step.word + ": VALUE nests deeper than " + std::to_string(kMaxValueDepth) + " levels";
            return false;
        }
        // With exceptions turned off, text that is not JSON comes back as a discarded value. So 10
        // becomes a number, true a boolean, "10" in quotes a string, and the bare words Ann Lee a
        // string as they stand.
        Json value = Json::parse(rest, nullptr, false);
        step.expected = value.is_discarded() ? Json(rest) : std::move(value);
        return true;
    }
    case StepKind::Quit:
        if (!args.empty()) return countError(args.size());
        return true;
    }
    return false;
}

}  // namespace

// Makes text fit for a one-line message: control characters become \x and two hex digits, so a tab
// prints as \x09, and whole UTF-8 characters are copied. Backslashes already in the text are not
// doubled, so the result cannot be turned back with certainty.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto escape = [&](unsigned char b) {
        static const char* kHex = "0123456789abcdef";
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    };
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7f) escape(b);
            else out += static_cast<char>(b);
            ++i;
            continue;
        }
        // A whole UTF-8 sequence passes (names may be in any script); a broken one, or a C1 control, is escaped.
        size_t n = b >= 0xf0 && b <= 0xf4 ? 4 : b >= 0xe0 ? 3 : b >= 0xc2 && b < 0xe0 ? 2 : 0;
        // n is 0 for a byte that cannot begin a sequence, such as a lone 0x80. The length test
        // comes before the loop, which then cannot read past the end of the text.
        bool valid = n != 0 && i + n <= text.size();
        for (size_t k = 1; valid && k < n; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        if (valid && n == 3) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            // E0 followed by a byte under A0 would encode a value that fits in two bytes, and ED
            // A0 80 would be the surrogate U+D800.
            valid = !(b == 0xe0 && b1 < 0xa0) && !(b == 0xed && b1 >= 0xa0);  // overlong, surrogate
        }
        if (valid && n == 4) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            // After F0 a second byte under 90 would encode a value that needs only three bytes;
            // after F4 one of 90 or more would pass U+10FFFF, the end of Unicode.
            valid = !(b == 0xf0 && b1 < 0x90) && !(b == 0xf4 && b1 >= 0x90);
        }
        if (valid && n == 2 && b == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) valid = false;  // C1
        // Only the first byte is escaped and the scan moves on by one, so the bytes after it are
        // judged afresh: C3 41 prints as \xc3A, and the A is not lost.
        if (!valid) {
            escape(b);
            ++i;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

// Names match exactly, in lower case. The message for an unknown key in ParseStep lists the same
// names by hand, so a key added here belongs there too.
std::optional<engine::KeyCode> KeyFromName(std::string_view name) {
    using engine::KeyCode;
    static constexpr std::pair<std::string_view, KeyCode> kKeys[] = {
        {"escape", KeyCode::Escape},   {"x", KeyCode::X},           {"z", KeyCode::Z},
        {"left", KeyCode::LeftArrow},  {"right", KeyCode::RightArrow}, {"up", KeyCode::UpArrow},
        {"down", KeyCode::DownArrow},  {"space", KeyCode::Space},   {"return", KeyCode::Return},
    };
    for (auto& [n, k] : kKeys) {
        if (n == name) return k;
    }
    return std::nullopt;
}

std::optional<Script> ParseScript(std::string_view text, const std::string& file, std::string& error) {
    Script script;
    script.file = file;
    // An empty error serves below as the sign that no line failed, so text left by an earlier call
    // must be cleared first.
    error.clear();
    int lineNumber = 0;
    size_t start = 0;
    // start may equal the size, which stands for the piece after a final newline; "quit\n" gives
    // quit and then an empty line that is skipped. After the last piece start becomes size + 1,
    // which ends the loop.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        start = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        // Counted before blank and comment lines are skipped, so the numbers match the file as an
        // editor shows it.
        ++lineNumber;
        size_t first = SkipBlanks(line, 0);
        // A # starts a comment only as the first character that is not blank; later in a line it
        // belongs to the arguments.
        if (first >= line.size() || line[first] == '#') continue;
        Step step;
        step.line = lineNumber;
        std::string reason;
        if (ParseStep(line, step, reason)) {
            script.steps.push_back(std::move(step));
        } else {
            // Parsing goes on after a mistake, so one run reports all bad lines, one message to a
            // line. The reason may quote script text, hence Printable.
            if (!error.empty()) error += "\n";
            error += Printable(file) + ":" + std::to_string(lineNumber) + ": " + Printable(reason);
        }
    }
    // A text of comments alone is no mistake: it gives a script with no steps.
    if (!error.empty()) return std::nullopt;
    return script;
}

std::optional<Script> LoadScript(const std::string& path, std::string& error) {
    // Scripts are short; a huge file is a mistake (a wrong path), not a script.
    constexpr std::streamoff kMaxSize = 4 << 20;
    if (path.empty()) {
        error = "the script's file name is empty";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = Printable(path) + ": cannot open the script";
        return std::nullopt;
    }
    std::ostringstream text;
    char buf[65536];
    std::streamoff total = 0;
    // The last read usually comes up short and fails although it delivered bytes, so gcount is
    // tested as well or the tail would be lost. A file of 70000 bytes arrives as 65536 and then
    // 4464.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        total += in.gcount();
        // The total is checked before the block is stored, so memory stays bounded even where the
        // size is not known ahead.
        if (total > kMaxSize) {
            error = Printable(path) + ": the script is too large (over 4 MiB)";
            return std::nullopt;
        }
        text.write(buf, in.gcount());
    }
    // The end of the file also stops the loop; bad() singles out a real read error, after which a
    // partial text could otherwise run as if it were the whole script.
    if (in.bad()) {
        error = Printable(path) + ": cannot read the script";
        return std::nullopt;
    }
    return ParseScript(text.str(), path, error);
}

// Splits a path into fields and selectors: ui[Main Menu].items[2] gives the field ui, the selector
// Main Menu, the field items and the selector 2. After a failure out may hold the parts read so
// far.
bool ParseDumpPath(std::string_view text, std::vector<PathPart>& out, std::string& error) {
    out.clear();
    size_t i = 0;
    bool needField = true;  // at the start and after a dot a field name (or a selector) must follow
    while (i < text.size()) {
        char c = text[i];
        if (c == '[') {
            // The first ] closes the selector, so a key in brackets may hold dots, blanks and
            // slashes but no ].
            size_t close = text.find(']', i + 1);
            if (close == std::string_view::npos) {
                error = "unterminated [";
                return false;
            }
            if (close == i + 1) {
                error = "empty []";
                return false;
            }
            out.push_back({true, std::string(text.substr(i + 1, close - i - 1))});
            i = close + 1;
            needField = false;
        } else if (c == '.') {
            if (needField) {
                error = "a name is missing before '.'";
                return false;
            }
            needField = true;
            ++i;
        } else if (c == ']') {
            error = "unexpected ]";
            return false;
        } else {
            // Two parts may not touch without a dot or bracket between them: a[0]b is refused at
            // b.
            if (!needField) {
                error = "expected '.' or '[' at '" + std::string(text.substr(i)) + "'";
                return false;
            }
            size_t end = text.find_first_of(".[]", i);
            if (end == std::string_view::npos) end = text.size();
            out.push_back({false, std::string(text.substr(i, end - i))});
            i = end;
            needField = false;
        }
    }
    // needField is still true here when the text ended just after a dot, as in "a.".
    if (out.empty() || needField) {
        error = out.empty() ? "the path is empty" : "the path ends with '.'";
        return false;
    }
    return true;
}

static std::string PartText(const PathPart& p) { return p.selector ? "[" + p.key + "]" : "." + p.key; }

// Follows the parts one level at a time from root. The pointer returned leads into root itself, so
// it holds only while that tree lives unchanged. On null, why names the path up to the part that
// was not found.
const Json* ResolveDumpPath(const Json& root, const std::vector<PathPart>& path, std::string& why) {
    const Json* at = &root;
    std::string walked;
    for (const PathPart& part : path) {
        const Json* next = nullptr;
        // An object takes a field or a selector alike, so a key that contains a dot can be reached
        // as [a.b]. An array takes selectors only, and a part that meets a plain value finds
        // nothing.
        if (at->is_object()) {
            auto it = at->find(part.key);
            if (it != at->end()) next = &*it;
        } else if (at->is_array() && part.selector) {
            long long index = 0;
            // A selector that reads as a whole number is an index counted from 0, not a name; a
            // negative index or one past the end finds nothing.
            if (ParseInteger(part.key, index)) {
                if (index >= 0 && static_cast<size_t>(index) < at->size()) next = &(*at)[static_cast<size_t>(index)];
            } else {
                // An element by its path, else by its name, else by the last name of its path (interface entries).
                auto field = [](const Json& e, const char* k) -> const Json* {
                    // Elements that are not objects, and entries that are not strings, give null,
                    // so the string access in the passes below cannot throw.
                    if (!e.is_object()) return nullptr;
                    auto it = e.find(k);
                    return it != e.end() && it->is_string() ? &*it : nullptr;
                };
                // Each pass covers the whole array before a looser rule is tried, so an exact path
                // late in the array wins over a matching name early on. Within one pass the first
                // element wins.
                for (int pass = 0; pass < 3 && !next; ++pass) {
                    for (const Json& e : *at) {
                        const Json* p = field(e, "path");
                        const Json* n = field(e, "name");
                        bool match = false;
                        if (pass == 0) match = p && p->get_ref<const std::string&>() == part.key;
                        else if (pass == 1) match = n && n->get_ref<const std::string&>() == part.key;
                        else if (p) {
                            const std::string& s = p->get_ref<const std::string&>();
                            // Play matches Canvas/Play, while play does not match Canvas/Replay,
                            // because the character before the match must be a slash. The size
                            // test comes first so that this character exists.
                            match = s.size() > part.key.size() && s.ends_with(part.key) &&
                                    s[s.size() - part.key.size() - 1] == '/';
                        }
                        if (match) {
                            next = &e;
                            break;
                        }
                    }
                }
            }
        }
        // Builds the readable path for the message: a field at the very start has no dot before
        // it, later ones do, as in ui[Main Menu].items.
        std::string here = walked + (walked.empty() && !part.selector ? part.key : PartText(part));
        if (!next) {
            why = "no value at " + here;
            return nullptr;
        }
        walked = std::move(here);
        at = next;
    }
    return at;
}

// The return value says whether the two could be compared at all; the verdict is in result, which
// is left unset on false.
bool CompareJson(const Json& actual, CompareOp op, const Json& expected, bool& result, std::string& why) {
    if (op == CompareOp::Equal || op == CompareOp::NotEqual) {
        // Two numbers are compared as doubles, so 3 equals 3.0. Other pairs follow the JSON
        // library: the string "3" is not equal to the number 3, which makes != true instead of an
        // error.
        bool equal = actual.is_number() && expected.is_number() ? actual.get<double>() == expected.get<double>()
                                                                : actual == expected;
        // One line serves both operators: for != with different values both sides are false, so
        // the result is true.
        result = (op == CompareOp::Equal) == equal;
        return true;
    }
    int order = 0;
    if (actual.is_number() && expected.is_number()) {
        double a = actual.get<double>(), b = expected.get<double>();
        order = a < b ? -1 : (a > b ? 1 : 0);
    } else if (actual.is_string() && expected.is_string()) {
        // Strings are ordered byte by byte, not by numeric value, so "10" comes before "9".
        order = actual.get_ref<const std::string&>().compare(expected.get_ref<const std::string&>());
        order = order < 0 ? -1 : (order > 0 ? 1 : 0);
    } else {
        // Booleans, nulls, arrays, objects and mixed kinds have no order here: true < 1 fails with
        // "cannot order a boolean against a number".
        why = "cannot order a " + std::string(actual.type_name()) + " against a " + expected.type_name();
        return false;
    }
    switch (op) {
    case CompareOp::Less: result = order < 0; break;
    case CompareOp::Greater: result = order > 0; break;
    case CompareOp::LessEqual: result = order <= 0; break;
    case CompareOp::GreaterEqual: result = order >= 0; break;
    default: result = false; break;
    }
    return true;
}

}  // namespace carrom::app
