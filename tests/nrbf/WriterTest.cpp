// Writer output against BinaryFormatter's own bytes (the dumps recorded from Mono) and its layout rules.
#include <gtest/gtest.h>

#include <memory>

#include "engine/nrbf/Writer.h"
#include "tests/nrbf/ByteBuilder.h"

using namespace engine::nrbf;
using nrbftest::ByteBuilder;
using nrbftest::FirstDifference;
using nrbftest::kFactsLibrary;

namespace {

// Builds object graphs by hand, passes them to WriteGraph and compares the result with bytes
// spelled out through ByteBuilder. The WriterMatchesMono tests compare whole files; the
// WriterLayout tests mainly check the end of the output or search it for a run of bytes, enough to
// show one rule. Ids run through the expected bytes: the root is 1 and a library record takes 2,
// so the next object is 3, or 2 where a list of strings or primitives needs no library. Numbers
// are little-endian, and 0B ends the message.
const TypeRef kBool = TypeRef::Primitive(PrimitiveType::Boolean);
const TypeRef kInt = TypeRef::Primitive(PrimitiveType::Int32);
const TypeRef kFloat = TypeRef::Primitive(PrimitiveType::Single);
const TypeRef kString = TypeRef::String();

LayoutPtr Layout(std::string name, std::vector<MemberInfo> members) {
    return std::make_shared<ClassLayout>(ClassLayout{std::move(name), std::move(members)});
}

std::vector<std::uint8_t> Write(const ObjectPtr& root, std::string_view library = kFactsLibrary) {
    return WriteGraph(root, WriterOptions{std::string(library)});
}

// One layout serves all positions; the writer spells out the member names only in the first record
// of a class.
const LayoutPtr kSPosition = Layout("SPosition", {{"x", kFloat}, {"y", kFloat}, {"z", kFloat}});

ObjectPtr Position(float x, float y, float z) {
    auto p = Object::NewClass(kSPosition);
    p->values = {x, y, z};
    return p;
}

TEST(WriterMatchesMono, VersionInfoWholeFile) {
    auto root = Object::NewClass(Layout("Version_info", {{"version_code", kInt}}));
    // NewClass has already sized values to the member count, so assigning by index works. The
    // explicit int32_t gives the value the type that the layout asks for.
    root->values[0] = std::int32_t{7};
    ByteBuilder want;
    want.Header()
        .Library(2, kFactsLibrary)
        .Hex("05 01000000")
        .Lps("Version_info")
        .Hex("01000000")
        .Lps("version_code")
        .Hex("00 08 02000000 07000000 0B");
    // Checks the hand-made bytes first, so a slip in them is not taken for a writer error: 17 for
    // the header, 76 for the library, 45 for the class and 1 for the end.
    ASSERT_EQ(want.bytes.size(), 139u);
    auto got = Write(root);
    EXPECT_EQ(got, want.bytes) << FirstDifference(got, want.bytes);
}

TEST(WriterMatchesMono, VolumeMemoryWholeFile) {
    const std::vector<MemberInfo> members = {{"zenmode", kBool},
                                             {"board_style", kInt},
                                             {"player1_displayname", kString},
                                             {"player2_displayname", kString},
                                             {"game_mode", kString},
                                             {"volume", kFloat},
                                             {"ai_difficulty", kInt},
                                             {"controls_reminder", kInt},
                                             {"ad_finished", kBool},
                                             {"ad_already_played_recently", kBool},
                                             {"games_played", kInt},
                                             {"games_won", kInt},
                                             {"asked_to_rate_game", kBool},
                                             {"game_rated", kBool},
                                             {"expert_games_won", kInt},
                                             {"medium_games_won", kInt},
                                             {"beginner_games_won", kInt},
                                             {"update_reset", kBool}};
    auto root = Object::NewClass(Layout("VolumeMemory", members));
    // Values follow the order of members. monostate is the null string, and 0x01020304 makes the
    // byte order visible.
    root->values = {true,
                    std::int32_t{2},
                    std::string("P1"),
                    std::monostate{},
                    std::string("classic"),
                    0.75f,
                    std::int32_t{1},
                    std::int32_t{-1},
                    false,
                    true,
                    std::int32_t{300},
                    std::int32_t{0x01020304},
                    false,
                    true,
                    std::int32_t{5},
                    std::int32_t{6},
                    std::int32_t{7},
                    true};
    ByteBuilder want;
    want.Header().Library(2, kFactsLibrary).Hex("05 01000000").Lps("VolumeMemory").Int32(18);
    for (const auto& m : members) want.Lps(m.name);
    // The first line has 18 kinds, 00 for primitive and 01 for string. The second has 15 type
    // codes, as the three strings have none: 01 Boolean, 08 Int32, 0B Single. Then come library id
    // 2 and the values; null is 0A and takes no id, so "P1" is 3 and "classic" is 4.
    want.Hex("00 00 01 01 01 00 00 00 00 00 00 00 00 00 00 00 00 00")
        .Hex("01 08 0B 08 08 01 01 08 08 01 01 08 08 08 01")
        .Hex("02000000")
        .Hex("01 02000000 06 03000000")
        .Lps("P1")
        .Hex("0A 06 04000000")
        .Lps("classic")
        .Hex("0000403F 01000000 FFFFFFFF 00 01 2C010000 04030201 00 01 05000000 06000000 07000000 01 0B");
    ASSERT_EQ(want.bytes.size(), 484u);
    auto got = Write(root);
    EXPECT_EQ(got, want.bytes) << FirstDifference(got, want.bytes);
}

TEST(WriterMatchesMono, ListOfStringsAfterFiveAddsAsRoot) {
    auto list = Object::NewList(kString);
    // Five adds grow the capacity from 0 to 4 to 8, so the array has length 8 with three nulls, 0D
    // 03, at its end. _size and _version are both 5 here.
    for (int i = 0; i < 5; ++i) list->values.push_back("s" + std::to_string(i));
    ByteBuilder want;
    want.Header()
        .Hex("04 01000000")
        .Lps(
            "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
            "PublicKeyToken=b77a5c561934e089]]")
        .Hex("03000000")
        .Lps("_items")
        .Lps("_size")
        .Lps("_version")
        .Hex("06 00 00 08 08")
        .Hex("09 02000000 05000000 05000000")
        .Hex("11 02000000 08000000");
    // No class from a library occurs, so no id goes to one: the list is 1, the array 2 and the
    // strings 3 to 7.
    for (int i = 0; i < 5; ++i) want.Hex("06").Int32(3 + i).Lps("s" + std::to_string(i));
    want.Hex("0D 03 0B");
    ASSERT_EQ(want.bytes.size(), 246u);
    auto got = Write(list);
    EXPECT_EQ(got, want.bytes) << FirstDifference(got, want.bytes);
}

TEST(WriterMatchesMono, ListOfClassUsesBinaryArrayAndClassWithId) {
    auto list = Object::NewList(TypeRef::Class("SPosition"));
    // Two entries in a capacity of 4 leave two nulls (0D 02). The array holds references 4 and 5
    // and the objects follow it: the first as record 05 with names and types, the second as 01,
    // pointing to id 4 for them.
    list->values = {Position(1, 2, 3), Position(4, 5, 6)};
    ByteBuilder want;
    want.Header()
        .Library(2, kFactsLibrary)
        .Hex("04 01000000")
        .Lps(
            "System.Collections.Generic.List`1[[SPosition, CarromGameLogic, Version=0.0.0.0, Culture=neutral, "
            "PublicKeyToken=null]]")
        .Hex("03000000")
        .Lps("_items")
        .Lps("_size")
        .Lps("_version")
        .Hex("04 00 00")
        .Lps("SPosition[]")
        .Hex("02000000 08 08")
        .Hex("09 03000000 02000000 02000000")
        .Hex("07 03000000 00 01000000 04000000 04")
        .Lps("SPosition")
        .Hex("02000000")
        .Hex("09 04000000 09 05000000 0D 02")
        .Hex("05 04000000")
        .Lps("SPosition")
        .Hex("03000000")
        .Lps("x")
        .Lps("y")
        .Lps("z")
        .Hex("00 00 00 0B 0B 0B 02000000 0000803F 00000040 00004040")
        .Hex("01 05000000 04000000 00008040 0000A040 0000C040 0B");
    ASSERT_EQ(want.bytes.size(), 387u);
    auto got = Write(list);
    EXPECT_EQ(got, want.bytes) << FirstDifference(got, want.bytes);
}

// Id rule: a re-reference uses up an id unless it repeats the previous look-up; equal strings are one object.
TEST(WriterLayout, IdsFollowBinaryFormattersCounter) {
    const LayoutPtr player = Layout("P", {{"n", kString}});
    const LayoutPtr holder = Layout("H", {{"s", kString},
                                          {"a", TypeRef::Class("P")},
                                          {"b", TypeRef::Class("P")},
                                          {"c", TypeRef::Class("P")},
                                          {"d", TypeRef::Class("P")},
                                          {"t", kString}});
    // The null n in each of these keeps further strings out of the count, so the ids come from the
    // look-ups of the holder alone.
    auto p1 = Object::NewClass(player), p2 = Object::NewClass(player), p3 = Object::NewClass(player);
    auto root = Object::NewClass(holder);
    root->values = {std::string("x"), p1, p2, p1, p3, std::string("x")};
    auto bytes = Write(root);
    ByteBuilder want;
    want.Header().Library(2, kFactsLibrary).Hex("05 01000000").Lps("H").Int32(6);
    for (auto n : {"s", "a", "b", "c", "d", "t"}) want.Lps(n);
    want.Hex("01 04 04 04 04 01")
        .Lps("P")
        .Hex("02000000")
        .Lps("P")
        .Hex("02000000")
        .Lps("P")
        .Hex("02000000")
        .Lps("P")
        .Hex("02000000")
        .Hex("02000000");
    // s new (3); a new (4); b new (5); c = a again after b: 6 is used up; d new (7); t = "x" again (8 used up).
    want.Hex("06 03000000").Lps("x").Hex("09 04000000 09 05000000 09 04000000 09 07000000 09 03000000");
    // These records come after the root in id order. The first has the member names and the others
    // refer to id 4 for them; no record has id 6, since that look-up only moved the counter.
    want.Hex("05 04000000").Lps("P").Hex("01000000").Lps("n").Hex("01 02000000 0A");
    want.Hex("01 05000000 04000000 0A");
    want.Hex("01 07000000 04000000 0A 0B");
    EXPECT_EQ(bytes, want.bytes) << FirstDifference(bytes, want.bytes);
}

TEST(WriterLayout, RepeatedReferenceToSameObjectKeepsCounter) {
    const LayoutPtr player = Layout("P", {{"n", kString}});
    const LayoutPtr holder =
        Layout("H", {{"a", TypeRef::Class("P")}, {"b", TypeRef::Class("P")}, {"c", TypeRef::Class("P")}});
    auto p1 = Object::NewClass(player), p2 = Object::NewClass(player);
    auto root = Object::NewClass(holder);
    // p1 stands twice in a row, unlike in the test above, where p2 comes between its two uses.
    root->values = {p1, p1, p2};
    auto bytes = Write(root);
    // a = 3, b = 3 (same as the previous look-up: no id used up), c = 4.
    ByteBuilder values;
    // The 05 record at the end pins the references to the end of the root, right before the first
    // object they point to.
    values.Hex("09 03000000 09 03000000 09 04000000 05 03000000");
    auto pos = std::search(bytes.begin(), bytes.end(), values.bytes.begin(), values.bytes.end());
    EXPECT_NE(pos, bytes.end());
}

// Entries {"a", null, null, "b", null} at capacity 8 give "a" 0D02 "b" 0D04; long runs use 0E.
TEST(WriterLayout, NullRunsInListArrays) {
    // runs is read by position: its first entry for a run between strings, its last for the run at
    // the end. Within one case, runs between strings must therefore all have the same length.
    struct Case {
        std::vector<const char*> entries;  // nullptr = null entry
        std::int32_t capacity;
        std::vector<std::string> runs;  // expected null-run records in order
    };
    const std::vector<Case> cases = {
        {{"a", nullptr, nullptr, "b", nullptr}, 8, {"0D02", "0D04"}},
        {{"a"}, 4, {"0D03"}},
        {{"a", "b", "c", nullptr}, 4, {"0A"}},
        {{"a", "b", "c", "d"}, 4, {}},
    };
    for (const Case& c : cases) {
        auto list = Object::NewList(kString);
        for (const char* e : c.entries) list->values.push_back(e ? Value{std::string(e)} : Value{});
        auto bytes = Write(list);
        ByteBuilder want;
        want.Hex("11 02000000").Int32(c.capacity);
        // The list is 1 and its array 2, so strings start at 3; nulls take no id.
        std::int32_t id = 3;
        std::size_t run = 0;
        for (const char* e : c.entries) {
            if (!e) {
                ++run;
                continue;
            }
            if (run) want.Hex(c.runs.front());
            run = 0;
            want.Hex("06").Int32(id++).Lps(e);
        }
        // The last run joins null entries with unused capacity: in the first case one null plus 8
        // - 5 = 3 free slots give 0D04. A full array has no such run.
        want.Hex(c.runs.empty() ? "" : c.runs.back()).Hex("0B");
        std::vector<std::uint8_t> tail(bytes.end() - static_cast<long>(want.bytes.size()), bytes.end());
        EXPECT_EQ(tail, want.bytes) << c.entries.size() << " entries: " << FirstDifference(tail, want.bytes);
    }

    // 300 nulls: capacity 512 and one ObjectNullMultiple run of 512.
    auto list = Object::NewList(kString);
    // resize adds default values, which are null. 300 nulls and 212 free slots make one run of
    // 512; 0D has a one-byte count, up to 255, so the writer needs 0E with its four-byte count
    // (00020000).
    list->values.resize(300);
    auto bytes = Write(list);
    ByteBuilder want;
    want.Hex("11 02000000 00020000 0E 00020000 0B");
    std::vector<std::uint8_t> tail(bytes.end() - static_cast<long>(want.bytes.size()), bytes.end());
    EXPECT_EQ(tail, want.bytes) << FirstDifference(tail, want.bytes);
}

TEST(WriterLayout, PrimitiveListPadsCapacityWithZeros) {
    auto bools = Object::NewList(kBool);
    // An array of primitives cannot hold null records, so free slots are written as zero values:
    // true, false, true and one 00 for a capacity of 4.
    bools->values = {true, false, true};
    auto bytes = Write(bools);
    ByteBuilder tail;
    tail.Hex("09 02000000 03000000 03000000 0F 02000000 04000000 01 01 00 01 00 0B");
    ASSERT_GE(bytes.size(), tail.bytes.size());
    EXPECT_TRUE(std::equal(tail.bytes.begin(), tail.bytes.end(), bytes.end() - static_cast<long>(tail.bytes.size())));

    auto ints = Object::NewList(kInt);
    ints->values = {std::int32_t{1}, std::int32_t{2}};
    bytes = Write(ints);
    ByteBuilder intTail;
    intTail.Hex("0F 02000000 04000000 08 01000000 02000000 00000000 00000000 0B");
    EXPECT_TRUE(
        std::equal(intTail.bytes.begin(), intTail.bytes.end(), bytes.end() - static_cast<long>(intTail.bytes.size())));
}

TEST(WriterLayout, EmptyListsOfOneTypeShareOneArrayAndSecondListUsesClassWithId) {
    const LayoutPtr holder = Layout("H", {{"a", TypeRef::ListOf(kString)}, {"b", TypeRef::ListOf(kString)}});
    auto root = Object::NewClass(holder);
    // Two list objects, yet one array, as in .NET a new List without elements points at a static
    // empty array for its type.
    root->values = {Object::NewList(kString), Object::NewList(kString)};
    auto bytes = Write(root);
    ByteBuilder want;
    // Root refs 3 and 4; list 3 full record -> array 5; list 4 ClassWithId meta 3 -> array 5 again (6 used up).
    want.Hex("09 03000000 09 04000000");
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), want.bytes.begin(), want.bytes.end()), bytes.end());
    ByteBuilder tail;
    // Both lists refer to array 5 with size and version 0; the array itself comes once, after the
    // two lists, with length 0.
    tail.Hex(
        "09 05000000 00000000 00000000 01 04000000 03000000 09 05000000 00000000 00000000 11 05000000 00000000 0B");
    EXPECT_TRUE(std::equal(tail.bytes.begin(), tail.bytes.end(), bytes.end() - static_cast<long>(tail.bytes.size())))
        << FirstDifference(std::vector<std::uint8_t>(bytes.end() - static_cast<long>(tail.bytes.size()), bytes.end()),
                           tail.bytes);
}

TEST(WriterLayout, LengthPrefixesCountUtf8Bytes) {
    // Seven bits per byte, lowest first, with the high bit set if more follow: 20000 = 32 + 28*128
    // + 1*16384 gives A0 9C 01. Bytes count, not characters: the last entry is one character of 4
    // bytes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "00"},
        {"x", "01"},
        {std::string(127, 'a'), "7F"},
        {std::string(128, 'a'), "8001"},
        {std::string(130, 'a'), "8201"},
        {std::string(20000, 'b'), "A09C01"},
        {"\xC3\xA9", "02"},
        {"J\xC3\xB6rg \xE6\x97\xA5\xE6\x9C\xAC \xE2\x9C\x93", "10"},
        {"\xF0\x9F\x98\x80", "04"}};
    const LayoutPtr layout = Layout("S", {{"s", kString}});
    for (const auto& [text, prefix] : cases) {
        auto root = Object::NewClass(layout);
        root->values[0] = text;
        auto bytes = Write(root);
        ByteBuilder want;
        // The prefix is given by hand and Raw adds the text after it. An empty string is still an
        // object with id 3, not a null.
        want.Hex("06 03000000").Hex(prefix).Raw(text).Hex("0B");
        std::vector<std::uint8_t> tail(bytes.end() - static_cast<long>(want.bytes.size()), bytes.end());
        EXPECT_EQ(tail, want.bytes) << text.size() << " bytes";
    }
}

TEST(WriterLayout, RejectsValuesThatDoNotMatchTheirType) {
    const LayoutPtr layout = Layout("S", {{"i", kInt}, {"p", TypeRef::Class("S")}});
    auto root = Object::NewClass(layout);
    root->values[0] = 1.5f;
    EXPECT_THROW(Write(root), std::invalid_argument);
    // With a valid first member, the next throw can only come from the list in a class slot.
    root->values[0] = std::int32_t{1};
    root->values[1] = Object::NewList(kInt);
    EXPECT_THROW(Write(root), std::invalid_argument);
    EXPECT_THROW(Write(nullptr), std::invalid_argument);
}

TEST(WriterLayout, ListCapacityGrowsLikeAdd) {
    // Capacity starts at 4 and doubles: 19 entries pass through 4, 8 and 16 to reach 32. It
    // matters because the file stores the array at its capacity, not at the number of entries.
    const std::vector<std::pair<std::size_t, std::int32_t>> cases = {{0, 0},   {1, 4},   {4, 4},    {5, 8},
                                                                     {19, 32}, {40, 64}, {301, 512}};
    for (auto [size, capacity] : cases) EXPECT_EQ(ListCapacityAfterAdds(size), capacity) << size;
}

}  // namespace
