// The message table: every message survives a round trip, and every malformed packet is refused with a reason,
// never read past its end.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/net/Messages.h"

namespace carrom::net {
namespace {

// A failed encode is recorded but does not stop the caller: the fatal ASSERT macros need a
// function returning void, and this one returns the bytes. The caller then goes on with whatever
// Encode left in the vector.
std::vector<std::uint8_t> Bytes(const Message& m) {
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_TRUE(Encode(m, out, &error)) << error;
    return out;
}

TEST(Protocol, EveryMessageRoundTrips) {
    // The second nickname has a letter outside ASCII, so four letters take five bytes in UTF-8 and
    // a length counted in letters would not survive the trip.
    RoomJoined joined{"node-1", 2, 1, "abc", true, {2, 60000, false, true, true},
                      {{1, "Guest1", true}, {2, "Gäst", false}}, {{3, 1}, {4, 2}}, "ABC234"};
    // One argument of each kind used here: flag, integer, text, list of texts and list of floats.
    // The spelled-out types settle which kind each value becomes.
    RpcArgs args{true, std::int32_t{-7}, std::string("white"), std::vector<std::string>{"Queen", "W1"},
                 std::vector<float>{1.5f, -2.25f}};
    std::vector<Message> all{
        Hello{kProtocolVersion, "carrom", "Guest42"}, CreateRoom{{2, 60000, true, true}}, JoinRandom{},
        JoinWithTicket{"r", "t"}, Rejoin{"r", "tok"}, LeaveRoom{}, SetRoomProps{false, true}, RegisterObject{7},
        TakeOwnership{9}, SendRpc{"QueenCover", 1, args}, PushPositions{{{1, {1, 2, 3}}, {2, {-4, 5, 6}}}},
        Welcome{kProtocolVersion, "n"}, Refused{2, "why"}, JoinFailed{0, 1, "no open room"}, joined,
        Redirect{"10.0.0.2:41207", "r", "t"}, PlayerEntered{{2, "x", true}, true}, PlayerLeft{2, true},
        OwnerChanged{2}, RoomPropsChanged{false, false}, ObjectOwner{{5, 2}}, RpcFrom{2, "Set_Mesh_On", {}},
        PositionsFrom{1, {{3, {0.5f, 0, -7}}}}, JoinOlderRoom{}, JoinByCode{"K7QX2P"}, ReleaseObjects{}};
    // Compares counts only, so a new message type needs exactly one sample in the list; a second
    // sample of a type already there would upset the count or hide a gap.
    ASSERT_EQ(all.size(), std::variant_size_v<Message>) << "a message of the table is not covered here";
    for (const Message& m : all) {
        Decoded d = Decode(Bytes(m));
        // Has to be fatal, because the next check dereferences the message. The first message that
        // fails to decode therefore ends the whole test.
        ASSERT_TRUE(d.message) << NameOf(m) << ": " << d.error;
        EXPECT_TRUE(*d.message == m) << NameOf(m);
    }
}

TEST(Protocol, EveryCutOfAMessageIsRefused) {
    SendRpc rpc{"TransferPieceLocations", 0,
                {std::vector<std::string>{"W1", "B1"}, std::vector<float>{1, 2}, std::vector<float>{3, 4}}};
    for (const Message& m : std::vector<Message>{rpc, RoomJoined{"r", 1, 1, "t", false, {}, {{1, "n", true}}, {}, "ABC234"}}) {
        auto bytes = Bytes(m);
        // Runs from the empty packet up to one byte short of the full one. As every prefix must
        // fail, a field that may be absent at the end of either message would break this test.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            // The bytes after the cut are still in the vector, so a decoder that ignored the
            // span's length could read the whole message and be caught here as having accepted it.
            Decoded d = Decode(std::span(bytes.data(), n));
            EXPECT_FALSE(d.message) << NameOf(m) << " cut at " << n;
            EXPECT_FALSE(d.error.empty());
        }
    }
}

// Hand-made packets that break one rule each, and the words the refusal must contain.
struct BadPacket {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
};

// Builds the packet by hand because Encode refuses bad nicknames itself. Lengths are two bytes,
// low byte first: "carrom" and "n" give the id, 1 0, 6 0, six letters, 1 0 and one letter, 14
// bytes in all.
std::vector<std::uint8_t> HelloWith(const std::string& appId, const std::string& nick) {
    std::vector<std::uint8_t> b{MessageId<Hello>(), 1, 0};
    b.push_back(static_cast<std::uint8_t>(appId.size()));
    // The high byte of the length is fixed at zero, so appId must stay under 256 bytes.
    b.push_back(0);
    b.insert(b.end(), appId.begin(), appId.end());
    b.push_back(static_cast<std::uint8_t>(nick.size()));
    b.push_back(static_cast<std::uint8_t>(nick.size() >> 8));
    b.insert(b.end(), nick.begin(), nick.end());
    return b;
}

TEST(Protocol, MalformedPacketsAreRefusedWithAReason) {
    auto trailing = HelloWith("carrom", "n");
    trailing.push_back(0);
    // Announces 65535 objects and then ends. The expected reason is the bound, not the packet's
    // end, so the count has to be checked before any object is read.
    std::vector<std::uint8_t> hugeList{MessageId<PushPositions>(), 0xFF, 0xFF};
    std::vector<std::uint8_t> overBound{MessageId<PushPositions>(), 65, 0};
    // Supplies all 65 objects as zeros, 14 bytes each: a two-byte id and three four-byte floats.
    // With 913 bytes present, the count is the only rule broken.
    overBound.resize(3 + 65 * 14);
    std::vector<std::uint8_t> nan{MessageId<PushPositions>(), 1, 0, 1, 0};
    float q = std::numeric_limits<float>::quiet_NaN();
    // Fills all three coordinates of the single object, so the packet has its full length and
    // cannot be refused as cut short.
    for (int i = 0; i < 3; ++i) {
        std::uint8_t f[4];
        std::memcpy(f, &q, 4);
        nan.insert(nan.end(), f, f + 4);
    }
    // After the id come the name length 1 0, the name, the target, the argument count 1 0 and the
    // tag 9. The next packet has the same layout, with target 7 and no arguments.
    std::vector<std::uint8_t> badTag{MessageId<SendRpc>(), 1, 0, 'x', 0, 1, 0, 9};
    std::vector<std::uint8_t> badTarget{MessageId<SendRpc>(), 1, 0, 'x', 7, 0, 0};
    std::vector<std::uint8_t> badBool{MessageId<SetRoomProps>(), 2, 1};
    std::vector<std::uint8_t> tooManyArgs{MessageId<SendRpc>(), 1, 0, 'x', 0, 17, 0};
    // Adds two bytes for each of the 17 announced arguments, so the list is not short and only its
    // count is wrong.
    for (int i = 0; i < 17; ++i) {
        tooManyArgs.push_back(0);
        tooManyArgs.push_back(1);
    }
    // The sizes 33, 65 and 17 are written out, so raising a bound to meet one of them makes its
    // case fail. The text of length 50 must stay within its own bound, or it would be refused for
    // that instead of for running past the end.
    std::vector<BadPacket> cases{
        {"empty", {}, "empty"},
        {"unknown id 0", {0}, "unknown message id"},
        {"unknown id past the table", {200}, "unknown message id"},
        {"bytes after the message", trailing, "left over"},
        {"a nickname over its bound", HelloWith("carrom", std::string(33, 'a')), "over its bound"},
        {"a nickname that is not UTF-8", HelloWith("carrom", "\xC3\x28"), "UTF-8"},
        {"an overlong UTF-8 form", HelloWith("carrom", "\xC0\xAF"), "UTF-8"},
        {"a UTF-8 surrogate", HelloWith("carrom", "\xED\xA0\x80"), "UTF-8"},
        {"a text longer than the packet", {MessageId<Rejoin>(), 50, 0, 'a'}, "past the end"},
        {"a list count the packet cannot hold", hugeList, "over its bound"},
        {"a list over its bound", overBound, "over its bound"},
        {"a float that is not a number", nan, "not finite"},
        {"an unknown argument type", badTag, "unknown argument type"},
        {"an unknown call target", badTarget, "unknown call target"},
        {"a flag that is not 0 or 1", badBool, "neither 0 nor 1"},
        {"too many call arguments", tooManyArgs, "over its bound"},
    };
    for (const auto& c : cases) {
        Decoded d = Decode(c.bytes);
        EXPECT_FALSE(d.message) << c.what;
        // Checking the reason as well keeps a case from passing because some other rule refused
        // the packet first.
        EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.what << ": " << d.error;
    }
}

TEST(Protocol, TheEncoderRefusesWhatTheDecoderWould) {
    // Sizes are the shared limits plus one, so these cases follow a change of limit by themselves.
    std::vector<std::pair<const char*, Message>> cases{
        {"a long nickname", Hello{1, "carrom", std::string(kMaxNicknameBytes + 1, 'n')}},
        {"bad UTF-8", Hello{1, "carrom", "\xFF"}},
        {"a long call text", SendRpc{"x", 0, {std::string(kMaxRpcTextBytes + 1, 't')}}},
        {"a long float array", SendRpc{"x", 0, {std::vector<float>(kMaxRpcArrayCount + 1)}}},
        {"too many objects", PushPositions{std::vector<ObjectState>(kMaxObjectsPerMessage + 1)}},
        {"an infinite position", PushPositions{{{1, {std::numeric_limits<float>::infinity(), 0, 0}}}}},
    };
    for (const auto& [what, m] : cases) {
        // Starts with three bytes so that the emptiness check proves a failed Encode clears old
        // content, leaving no partial packet to send.
        std::vector<std::uint8_t> out{1, 2, 3};
        std::string error;
        EXPECT_FALSE(Encode(m, out, &error)) << what;
        EXPECT_TRUE(out.empty()) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST(Protocol, Utf8Check) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The refused texts also include a sequence cut short, a continuation byte with no lead byte
    // and a five-byte form. Each text ends at its first zero byte, so an embedded zero cannot be
    // tried with this table.
    for (auto [text, valid] : std::vector<Case>{{"", true},            {"plain", true},       {"\xC3\xA4", true},
                                                {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
                                                {"\xF4\x90\x80\x80", false} /* above U+10FFFF */,
                                                {"\xE2\x82", false},   {"\x80", false},       {"\xF8\x88\x80\x80\x80", false}}) {
        EXPECT_EQ(IsValidUtf8(text), valid) << text;
    }
}

}  // namespace
}  // namespace carrom::net
