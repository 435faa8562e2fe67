// The strict reader: what BinaryFormatter streams it accepts, and what it rejects with which offset and reason.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"
#include "tests/nrbf/ByteBuilder.h"

using namespace engine::nrbf;
using nrbftest::ByteBuilder;

namespace {

// Feeds hand-built streams to ReadGraph and checks the graph or the error that comes back.
// Registry holds the small classes these streams use, Begin and the record helpers write the parts
// they have in common, and ValidH joins them into one complete stream. The rejection cases pair a
// broken stream with the offset and text of its error; the acceptance tests write the same content
// in other forms. The last test damages the valid stream at random. Ids are chosen by hand, so
// parts joined into one stream must not use the same id twice.
const TypeRef kInt = TypeRef::Primitive(PrimitiveType::Int32);
const TypeRef kString = TypeRef::String();
const std::string kStringList =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
// The element is named with library L, the one Begin defines. Without a version part the name
// stays short, and the P in it must match the class in Registry.
const std::string kPList = "System.Collections.Generic.List`1[[P, L]]";

LayoutPtr Layout(std::string name, std::vector<MemberInfo> members) {
    return std::make_shared<ClassLayout>(ClassLayout{std::move(name), std::move(members)});
}

// V {v: Int32}; P {n: String}; H {p: P, s: String, l: List<String>}; N {next: N}; G {ps: List<P>}.
const TypeRegistry& Registry() {
    // Built once, on the first call, and then shared as const by the tests, so no test can change
    // the classes another one sees. A class may name itself, as N does, because members refer to
    // classes by name.
    static const TypeRegistry registry = [] {
        TypeRegistry r;
        r.Add(Layout("V", {{"v", kInt}}));
        r.Add(Layout("P", {{"n", kString}}));
        r.Add(Layout("H", {{"p", TypeRef::Class("P")}, {"s", kString}, {"l", TypeRef::ListOf(kString)}}));
        r.Add(Layout("N", {{"next", TypeRef::Class("N")}}));
        r.Add(Layout("G", {{"ps", TypeRef::ListOf(TypeRef::Class("P"))}}));
        return r;
    }();
    return registry;
}

// The header takes 17 bytes and the library record 7, so the next record starts at offset 24. The
// root id is 1, and id 2 now belongs to the library: objects in these streams need other ids.
ByteBuilder Begin() {
    ByteBuilder b;
    b.Header().Library(2, "L");
    return b;
}

// The class record header of H (id 1), up to its values.
ByteBuilder& HHeader(ByteBuilder& b, std::int32_t id = 1) {
    // After the three names come the three member types: 04 a class, 01 a string, 03 a system
    // class. Then follow the details of those types that need them, in member order: P with its
    // library id, the list's name without one, and nothing for the string. The last 2 is the
    // library of H itself. The caller must go on with values for p, s and l, in that order.
    return b.Hex("05")
        .Int32(id)
        .Lps("H")
        .Int32(3)
        .Lps("p")
        .Lps("s")
        .Lps("l")
        .Hex("04 01 03")
        .Lps("P")
        .Int32(2)
        .Lps(kStringList)
        .Int32(2);
}
ByteBuilder& PRecord(ByteBuilder& b, std::int32_t id, std::string_view n) {
    // The string inside gets the id plus 100, so PRecord(b, 3, "a") takes up ids 3 and 103. Both
    // must be free in the stream.
    return b.Hex("05").Int32(id).Lps("P").Int32(1).Lps("n").Hex("01").Int32(2).Hex("06").Int32(id + 100).Lps(n);
}
ByteBuilder& StringListRecord(ByteBuilder& b, std::int32_t id, std::int32_t itemsId, std::int32_t size) {
    // Writes the list object alone; _items is a reference to itemsId, and the caller must append
    // an array with that id. The size is not checked against the array, which lets the rejection
    // cases pass one that does not fit. It is also written as _version, the last member. System
    // classes name no library, so none follows the types.
    return b.Hex("04")
        .Int32(id)
        .Lps(kStringList)
        .Int32(3)
        .Lps("_items")
        .Lps("_size")
        .Lps("_version")
        .Hex("06 00 00 08 08")
        .Hex("09")
        .Int32(itemsId)
        .Int32(size)
        .Int32(size);
}

// A complete, valid H: p -> P("a"), s = "x", l -> ["e0", "e1"] with capacity 4.
ByteBuilder ValidH() {
    ByteBuilder b = Begin();
    // The references to 3 and 5 come before the objects they name, so the reader has to resolve
    // them later. The string with id 4 stands inline as the value of s.
    HHeader(b).Hex("09 03000000 06 04000000").Lps("x").Hex("09 05000000");
    PRecord(b, 3, "a");
    StringListRecord(b, 5, 6, 2);
    // The array declares four entries: e0, e1 and a run of two nulls (0D 02) for the spare
    // capacity. The final 0B ends the message and must stay the last byte, since MissingMessageEnd
    // removes it by popping one byte.
    b.Hex("11 06000000 04000000 06 07000000").Lps("e0").Hex("06 08000000").Lps("e1").Hex("0D 02 0B");
    return b;
}

Result<ObjectPtr> Read(const std::vector<std::uint8_t>& bytes, const ReaderLimits& limits = {}) {
    return ReadGraph(bytes, Registry(), limits);
}

TEST(Reader, ReadsAValidGraph) {
    auto graph = Read(ValidH().bytes);
    ASSERT_TRUE(graph.Ok()) << graph.Err().ToString();
    const Object& h = *graph.Value();
    EXPECT_EQ(h.layout->name, "H");
    // Member gives something to dereference, and std::get then throws if the value has another
    // type, so a wrong type fails the test as well.
    const auto& p = std::get<ObjectPtr>(*h.Member("p"));
    EXPECT_EQ(std::get<std::string>(*p->Member("n")), "a");
    EXPECT_EQ(std::get<std::string>(*h.Member("s")), "x");
    const auto& l = std::get<ObjectPtr>(*h.Member("l"));
    ASSERT_EQ(l->values.size(), 2u);  // entries only, not the spare capacity
    EXPECT_EQ(std::get<std::string>(l->values[1]), "e1");
}

// A broken stream with the error it must cause. The name becomes part of the gtest name, so it
// must be unique and made of letters, digits or underscores.
struct RejectCase {
    const char* name;
    std::function<ByteBuilder(std::size_t& offset)> build;  // sets offset to where the fault must be reported
    // Part of the message is enough, as the test searches for it.
    const char* reason;
    ReaderLimits limits = {};
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class ReaderRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(ReaderRejects, WithOffsetAndReason) {
    std::size_t offset = 0;
    // build also fills in offset, so it has to run before offset is compared.
    ByteBuilder b = GetParam().build(offset);
    auto graph = Read(b.bytes, GetParam().limits);
    ASSERT_FALSE(graph.Ok());
    EXPECT_NE(graph.Err().message.find(GetParam().reason), std::string::npos) << graph.Err().ToString();
    // Checked first with ASSERT, because the next line dereferences the offset.
    ASSERT_TRUE(graph.Err().offset.has_value());
    EXPECT_EQ(*graph.Err().offset, offset) << graph.Err().ToString();
}

// Starts from the default limits and changes what the case is about, so the rest cannot cause the
// error. StringCopiesOverBudget, for example, allows 10 bytes in total: "abcdef" takes 6, and a
// second reference to it brings the sum to 12, so the error is expected at that reference.
// TooManyEntriesInTotal allows 5 entries, and its second array of 3 would make 6.
ReaderLimits Limits(std::function<void(ReaderLimits&)> change) {
    ReaderLimits limits;
    change(limits);
    return limits;
}

// The builders take bytes.size() just before they append the part at fault, so the offset follows
// when the bytes before it change. Where the size is taken earlier, a small number is added:
// SelfCycle adds 1 to step over the record type to the id. Fixed offsets point into the header,
// with the root id at 1 and the major version at 9. In ArrayLongerThanData the length 00000100
// reads as 65536, and four bytes for each Int32 give the 262144 of the message.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ReaderRejects,
    ::testing::Values(
        RejectCase{"NotAStream", [](std::size_t& at) { at = 0; ByteBuilder b; b.Raw("PK\x03\x04"); return b; },
                   "not an MS-NRBF stream"},
        RejectCase{"Empty", [](std::size_t& at) { at = 0; return ByteBuilder{}; }, "unexpected end of data"},
        RejectCase{"MajorVersion2", [](std::size_t& at) { at = 9; ByteBuilder b; b.Hex("00 01000000 FFFFFFFF 02000000 00000000"); return b; },
                   "unsupported format version 2.0"},
        RejectCase{"UnknownRecordType", [](std::size_t& at) { ByteBuilder b = Begin(); at = b.bytes.size(); b.Hex("63"); return b; },
                   "unknown record type 99"},
        RejectCase{"MethodCallRecord", [](std::size_t& at) { ByteBuilder b = Begin(); at = b.bytes.size(); b.Hex("15"); return b; },
                   "MethodCall (21) record is not allowed"},
        RejectCase{"ClassWithoutTypes", [](std::size_t& at) { ByteBuilder b = Begin(); at = b.bytes.size(); b.Hex("03 01000000"); return b; },
                   "ClassWithMembers (3) record is not allowed"},
        RejectCase{"MissingMessageEnd", [](std::size_t& at) { ByteBuilder b = ValidH(); b.bytes.pop_back(); at = b.bytes.size(); return b; },
                   "unexpected end of data"},
        RejectCase{"TrailingBytes", [](std::size_t& at) { ByteBuilder b = ValidH(); at = b.bytes.size(); b.Hex("00 00"); return b; },
                   "2 bytes follow the MessageEnd record"},
        RejectCase{"UnknownClass", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("05 01000000"); at = b.bytes.size(); b.Lps("Evil").Int32(0).Int32(2).Hex("0B"); return b; },
                   "unknown class 'Evil'"},
        RejectCase{"WrongMemberCount", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("05 01000000").Lps("V"); at = b.bytes.size(); b.Int32(2).Lps("v").Lps("w").Hex("00 00 08 08").Int32(2).Int32(1).Int32(2).Hex("0B"); return b; },
                   "class V has 2 members, expected 1"},
        RejectCase{"WrongMemberName", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("05 01000000").Lps("V").Int32(1); at = b.bytes.size(); b.Lps("w").Hex("00 08").Int32(2).Int32(1).Hex("0B"); return b; },
                   "class V has no member 'w'"},
        RejectCase{"WrongMemberType", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("05 01000000").Lps("V").Int32(1).Lps("v"); at = b.bytes.size(); b.Hex("00 0B").Int32(2).Int32(1).Hex("0B"); return b; },
                   "member V.v has type Single, expected Int32"},
        RejectCase{"UndefinedLibrary", [](std::size_t& at) { ByteBuilder b; b.Header().Hex("05 01000000").Lps("V").Int32(1).Lps("v").Hex("00 08"); at = b.bytes.size(); b.Int32(2).Int32(1).Hex("0B"); return b; },
                   "library id 2 is not defined"},
        RejectCase{"DanglingReference", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b); at = b.bytes.size(); b.Hex("09 63000000 0A 0A 0B"); return b; },
                   "reference to undefined id 99"},
        RejectCase{"ReferenceOfWrongType", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A"); at = b.bytes.size(); b.Hex("09 01000000 0A 0B"); return b; },
                   "expected String, found class H"},
        RejectCase{"ReferenceToLibrary", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b); at = b.bytes.size(); b.Hex("09 02000000 0A 0A 0B"); return b; },
                   "expected P, found a library"},
        RejectCase{"InlineStringForClassMember", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b); at = b.bytes.size(); b.Hex("06 03000000").Lps("x").Hex("0A 0A 0B"); return b; },
                   "BinaryObjectString (6) record is not allowed as a value of type P"},
        RejectCase{"TypedPrimitiveAsValue", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A"); at = b.bytes.size(); b.Hex("08 08 01000000 0A 0B"); return b; },
                   "MemberPrimitiveTyped (8) record is not allowed"},
        RejectCase{"DuplicateId", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A 06"); at = b.bytes.size(); b.Int32(2).Lps("x").Hex("0A 0B"); return b; },
                   "id 2 is used twice"},
        RejectCase{"ListSizeBeyondArray", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A 0A 09 03000000"); at = b.bytes.size(); StringListRecord(b, 3, 4, 5).Hex("11 04000000 04000000 0D 04 0B"); return b; },
                   "List _size 5 exceeds its array length 4"},
        RejectCase{"ListItemsNull", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A 0A 09 03000000 04").Int32(3).Lps(kStringList).Int32(3).Lps("_items").Lps("_size").Lps("_version").Hex("06 00 00 08 08"); at = b.bytes.size(); b.Hex("0A 00000000 00000000 0B"); return b; },
                   "List _items is null"},
        RejectCase{"ListItemsWrongArray", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A 0A 09 03000000"); at = b.bytes.size(); StringListRecord(b, 3, 4, 1).Hex("0F 04000000 01000000 08 07000000 0B"); return b; },
                   "must be String[], found Int32[]"},
        RejectCase{"ListNegativeSize", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A 0A 09 03000000 04").Int32(3).Lps(kStringList).Int32(3).Lps("_items").Lps("_size").Lps("_version").Hex("06 00 00 08 08 09 04000000"); at = b.bytes.size(); b.Int32(-1).Int32(0).Hex("11 04000000 00000000 0B"); return b; },
                   "List _size -1 is negative"},
        RejectCase{"ListMemberRenamed", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A 0A 09 03000000 04").Int32(3).Lps(kStringList).Int32(3); at = b.bytes.size(); b.Lps("_items").Lps("_count").Lps("_version").Hex("06 00 00 08 08 09 04000000 00000000 00000000 11 04000000 00000000 0B"); return b; },
                   "List has no member '_count'"},
        RejectCase{"ListOfUnknownClass", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("04 01000000"); at = b.bytes.size(); b.Lps("System.Collections.Generic.List`1[[Evil, L]]"); return b; },
                   "List of unknown class 'Evil'"},
        RejectCase{"OtherSystemClass", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("04 01000000"); at = b.bytes.size(); b.Lps("System.Collections.Hashtable"); return b; },
                   "unsupported system class"},
        RejectCase{"NullRunTooLong", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A 0A 09 03000000"); StringListRecord(b, 3, 4, 0).Hex("11 04000000 03000000 0A"); at = b.bytes.size(); b.Hex("0D 05 0B"); return b; },
                   "null run of 5 does not fit the 2 entries left"},
        RejectCase{"NullRunOfZero", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A 0A 09 03000000"); StringListRecord(b, 3, 4, 0).Hex("11 04000000 03000000"); at = b.bytes.size(); b.Hex("0E 00000000 0B"); return b; },
                   "null run of 0"},
        RejectCase{"BadClassWithIdMetadata", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("01 01000000"); at = b.bytes.size(); b.Hex("07000000 0B"); return b; },
                   "ClassWithId refers to id 7"},
        RejectCase{"RootUndefined", [](std::size_t& at) { at = 1; ByteBuilder b; b.Header(9).Library(2, "L").Hex("05 01000000").Lps("V").Int32(1).Lps("v").Hex("00 08").Int32(2).Int32(1).Hex("0B"); return b; },
                   "the root id 9 is not defined"},
        RejectCase{"RootIsString", [](std::size_t& at) { at = 1; ByteBuilder b; b.Header(1).Hex("06 01000000").Lps("x").Hex("0B"); return b; },
                   "is a string, not an object"},
        RejectCase{"SelfCycle", [](std::size_t& at) { ByteBuilder b = Begin(); at = b.bytes.size() + 1; b.Hex("05 01000000").Lps("N").Int32(1).Lps("next").Hex("04").Lps("N").Int32(2).Int32(2).Hex("09 01000000 0B"); return b; },
                   "reference cycle through class N"},
        RejectCase{"InvalidUtf8", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A 06 03000000 02"); at = b.bytes.size(); b.Hex("C3 28 0A 0B"); return b; },
                   "string is not valid UTF-8"},
        RejectCase{"OverlongLengthPrefix", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A 06 03000000"); at = b.bytes.size(); b.Hex("FF FF FF FF 7F"); return b; },
                   "length prefix is out of range"},
        RejectCase{"StringLongerThanData", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A 06 03000000 A0 9C 01"); at = b.bytes.size(); b.Raw("short"); return b; },
                   "string needs 20000 bytes, 5 left"},
        RejectCase{"ArrayLongerThanData", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b).Hex("0A 0A 09 03000000"); StringListRecord(b, 3, 4, 0).Hex("0F 04000000 00000100 08"); at = b.bytes.size(); b.Hex("01000000 0B"); return b; },
                   "array values needs 262144 bytes"},
        RejectCase{"NegativeArrayLength", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("11 01000000"); at = b.bytes.size(); b.Int32(-5).Hex("0B"); return b; },
                   "array length -5 is out of range"},
        RejectCase{"JaggedArray", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("07 01000000"); at = b.bytes.size(); b.Hex("01 01000000 00000000 01 0B"); return b; },
                   "only single-dimension arrays"},
        RejectCase{"UnsupportedPrimitive", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("0F 01000000 01000000"); at = b.bytes.size(); b.Hex("0D 00 0B"); return b; },
                   "unsupported primitive type 13"},
        RejectCase{"ObjectMember", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("05 01000000").Lps("V").Int32(1).Lps("v"); at = b.bytes.size(); b.Hex("02").Int32(2).Hex("0B"); return b; },
                   "members of type Object are not supported"},
        RejectCase{"StringOverLimit", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("05 01000000").Lps("P").Int32(1).Lps("n").Hex("01").Int32(2).Hex("06 03000000"); at = b.bytes.size(); b.Lps("0123456789").Hex("0B"); return b; },
                   "10 bytes exceed the limit of 8", Limits([](ReaderLimits& l) { l.maxStringBytes = 8; })},
        RejectCase{"ArrayOverLimit", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("11 01000000"); at = b.bytes.size(); b.Int32(5).Hex("0D 05 0B"); return b; },
                   "array length 5 is out of range", Limits([](ReaderLimits& l) { l.maxArrayLength = 4; })},
        RejectCase{"TooManyObjects", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b); at = b.bytes.size() + 2; b.Hex("0A 06 03000000").Lps("x").Hex("0A 0B"); return b; },
                   "more than 2 objects", Limits([](ReaderLimits& l) { l.maxObjects = 2; })},
        RejectCase{"TooManyEntriesInTotal", [](std::size_t& at) { ByteBuilder b = Begin(); b.Hex("11 01000000 03000000 0D 03 11 05000000"); at = b.bytes.size(); b.Hex("03000000 0D 03 0B"); return b; },
                   "entries exceed the limit of 5", Limits([](ReaderLimits& l) { l.maxTotalEntries = 5; })},
        RejectCase{"StringCopiesOverBudget", [](std::size_t& at) { ByteBuilder b = Begin(); HHeader(b, 1).Hex("09 04000000 06 03000000").Lps("abcdef").Hex("0A 05 04000000").Lps("P").Int32(1).Lps("n").Hex("01").Int32(2); at = b.bytes.size(); b.Hex("09 03000000 0B"); return b; },
                   "strings exceed the limit of 10 bytes", Limits([](ReaderLimits& l) { l.maxTotalStringBytes = 10; })},
        RejectCase{"ReferencesTooDeep", [](std::size_t& at) {
                     ByteBuilder b = Begin();
                     // The root N spells out its class. Its reference 02000010 is 0x10000002 with
                     // the low byte first, which is the id of the first object in the loop.
                     b.Hex("05 01000000").Lps("N").Int32(1).Lps("next").Hex("04").Lps("N").Int32(2).Int32(2).Hex("09 02000010");
                     for (int i = 0; i < 5; ++i) {
                       // The loop writes objects 0x10000002 to 0x10000006, each referring to the
                       // next, and 0x10000007 ends the chain with null. Counting that last object
                       // as one, 0x10000003 is the fifth, one more than maxDepth allows. It is
                       // written when i is 1, and adding 1 steps over its record type to the id.
                       if (i == 1) at = b.bytes.size() + 1;  // the first object five levels above the end
                       // Record 01 takes its class description from an earlier object, here id 1,
                       // so no names or types are repeated and the single value follows at once.
                       b.Hex("01").Int32(0x10000002 + i).Int32(1);
                       b.Hex("09").Int32(0x10000003 + i);
                     }
                     b.Hex("01").Int32(0x10000007).Int32(1).Hex("0A 0B");
                     return b;
                   },
                   "references nest deeper than 4", Limits([](ReaderLimits& l) { l.maxDepth = 4; })},
        RejectCase{"InlineRecordsTooDeep", [](std::size_t& at) {
                     ByteBuilder b = Begin();
                     b.Hex("05 01000000").Lps("N").Int32(1).Lps("next").Hex("04").Lps("N").Int32(2).Int32(2);
                     // Each record is the value of next in the one before it, so all of them are
                     // open at the same time, with no references involved. With the root as the
                     // first level, the record for i = 3 is the fifth, where 4 are allowed. The
                     // expected offset is its record type byte, not its id as in the case above.
                     for (int i = 0; i < 4; ++i) {
                       if (i == 3) at = b.bytes.size();
                       b.Hex("01").Int32(10 + i).Int32(1);
                     }
                     // The null is the value of the innermost record. Since each of these classes
                     // has one member, it completes the whole nest, and 0B ends the message.
                     b.Hex("0A 0B");
                     return b;
                   },
                   "records nested deeper than 4", Limits([](ReaderLimits& l) { l.maxDepth = 4; })}),
    [](const ::testing::TestParamInfo<RejectCase>& test) { return std::string(test.param.name); });

// Forms BinaryFormatter itself accepts and that other writers produce.
TEST(Reader, AcceptsEquivalentForms) {
    // Builds one form of the same H: p holding "a", s equal to "x" and a list of e0 and e1.
    struct Case {
        const char* name;
        std::function<ByteBuilder()> build;
    };
    const std::vector<Case> cases = {
        {"MembersInAnotherOrder",
         [] {
             // The members come as l, s, p, while the layout has p, s, l. Types, type details and
             // values all follow the order in the stream, so the reader has to match them by name.
             // The array has two entries and no spare capacity.
             ByteBuilder b = Begin();
             b.Hex("05 01000000")
                 .Lps("H")
                 .Int32(3)
                 .Lps("l")
                 .Lps("s")
                 .Lps("p")
                 .Hex("03 01 04")
                 .Lps(kStringList)
                 .Lps("P")
                 .Int32(2)
                 .Int32(2)
                 .Hex("09 05000000 06 04000000")
                 .Lps("x")
                 .Hex("09 03000000");
             PRecord(b, 3, "a");
             StringListRecord(b, 5, 6, 2);
             b.Hex("11 06000000 02000000 06 07000000").Lps("e0").Hex("06 08000000").Lps("e1").Hex("0B");
             return b;
         }},
        {"NonMinimalLengthPrefixAndInlineRecord",
         [] {
             ByteBuilder b = Begin();
             HHeader(b);
             PRecord(b, 3, "a");  // inline instead of a reference
             // The length 1 is written as 81 00: the first byte holds the value and says that
             // another follows, and the second adds nothing. The shortest form would be 01.
             b.Hex("06 04000000 81 00").Raw("x").Hex("09 05000000");
             StringListRecord(b, 5, 6, 2);
             b.Hex("11 06000000 02000000 06 07000000").Lps("e0").Hex("06 08000000").Lps("e1").Hex("0B");
             return b;
         }},
        {"NegativeIdInlineRecordAndLibraryBetweenRecords",
         [] {
             ByteBuilder b = Begin();
             HHeader(b);
             // The object has the negative id -3 and stands directly where a reference could be.
             // Nothing refers to it, yet its id still has to be accepted.
             b.Hex("05").Int32(-3).Lps("P").Int32(1).Lps("n").Hex("01").Int32(2).Hex("06").Int32(103).Lps("a");
             b.Hex("06 04000000").Lps("x").Hex("09 05000000");
             // No class here uses library 9; it stands between two object records to show that a
             // library may be defined there.
             b.Library(9, "Another, Version=1.0.0.0");
             StringListRecord(b, 5, 6, 2);
             // The two spare entries are two single nulls (0A 0A) in place of a run.
             b.Hex("11 06000000 04000000 06 07000000").Lps("e0").Hex("06 08000000").Lps("e1").Hex("0A 0A 0B");
             return b;
         }},
        {"NullRunsAsLongForm",
         [] {
             ByteBuilder b = Begin();
             HHeader(b).Hex("09 03000000 06 04000000").Lps("x").Hex("09 05000000");
             PRecord(b, 3, "a");
             StringListRecord(b, 5, 6, 2);
             // Five entries in total: two strings, a run of one (0D 01) with a one-byte count, and
             // a run of two (0E 02000000) with a four-byte count.
             b.Hex("11 06000000 05000000 06 07000000")
                 .Lps("e0")
                 .Hex("06 08000000")
                 .Lps("e1")
                 .Hex("0D 01 0E 02000000 0B");
             return b;
         }},
    };
    // All forms have to pass the same checks. An ASSERT that fails ends the whole test, so forms
    // after it are not tried; the name in the message tells which one it was.
    for (const Case& c : cases) {
        auto graph = Read(c.build().bytes);
        ASSERT_TRUE(graph.Ok()) << c.name << ": " << graph.Err().ToString();
        const Object& h = *graph.Value();
        EXPECT_EQ(std::get<std::string>(*std::get<ObjectPtr>(*h.Member("p"))->Member("n")), "a") << c.name;
        EXPECT_EQ(std::get<std::string>(*h.Member("s")), "x") << c.name;
        const auto& l = std::get<ObjectPtr>(*h.Member("l"));
        ASSERT_EQ(l->values.size(), 2u) << c.name;
        EXPECT_EQ(std::get<std::string>(l->values[0]), "e0") << c.name;
    }
}

TEST(Reader, RestoresSharingAndAnyNonZeroBoolIsTrue) {
    // G.ps = [p, p]: one object twice; ClassWithId pointing at a List's metadata.
    ByteBuilder b = Begin();
    // G has the single member ps, declared as a system class by its full list name. Its value
    // refers to the list object 3, written next.
    b.Hex("05 01000000").Lps("G").Int32(1).Lps("ps").Hex("03").Lps(kPList).Int32(2).Hex("09 03000000");
    // The types 04 00 00 come first for all three members, then their details in the same order:
    // class P[] with library 2, then 08 for each Int32. The values are a reference to array 4,
    // size 2 and version 0.
    b.Hex("04 03000000")
        .Lps(kPList)
        .Int32(3)
        .Lps("_items")
        .Lps("_size")
        .Lps("_version")
        .Hex("04 00 00")
        .Lps("P[]")
        .Int32(2)
        .Hex("08 08")
        .Hex("09 04000000 02000000 00000000");
    // An array of class P: one dimension, length 2, and both entries referring to object 5, which
    // is written after it.
    b.Hex("07 04000000 00 01000000 02000000 04").Lps("P").Int32(2).Hex("09 05000000 09 05000000");
    PRecord(b, 5, "shared");
    b.Hex("0B");
    auto graph = Read(b.bytes);
    ASSERT_TRUE(graph.Ok()) << graph.Err().ToString();
    const auto& ps = std::get<ObjectPtr>(*graph.Value()->Member("ps"));
    ASSERT_EQ(ps->values.size(), 2u);
    // Compares the pointers: two separate objects with equal text would fail.
    EXPECT_EQ(std::get<ObjectPtr>(ps->values[0]), std::get<ObjectPtr>(ps->values[1]));

    // A registry of its own, because the shared one has no class with a Boolean member.
    TypeRegistry bools;
    bools.Add(Layout("B", {{"b", TypeRef::Primitive(PrimitiveType::Boolean)}}));
    ByteBuilder bb = Begin();
    // The value byte is 02, neither of the usual 00 and 01.
    bb.Hex("05 01000000").Lps("B").Int32(1).Lps("b").Hex("00 01").Int32(2).Hex("02 0B");
    auto flag = ReadGraph(bb.bytes, bools);
    ASSERT_TRUE(flag.Ok()) << flag.Err().ToString();
    EXPECT_EQ(std::get<bool>(flag.Value()->values[0]), true);
}

// Whatever the bytes, the reader returns; with sanitizers on this also checks memory safety.
TEST(Reader, RandomCorruptionNeverCrashes) {
    const std::vector<std::uint8_t> valid = ValidH().bytes;
    // The fixed seed repeats the same edits on each run, so a failure can be reproduced. The
    // numbers are reduced with % rather than a standard distribution, whose results may differ
    // between libraries.
    std::mt19937 random(12345);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::uint8_t> bytes = valid;
        // One to four edits, each changing, removing or inserting a byte. The edits build on one
        // another, and every round starts again from the valid stream.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0: bytes[at] = static_cast<std::uint8_t>(random()); break;
            case 1: bytes.erase(bytes.begin() + static_cast<long>(at)); break;
            default: bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<std::uint8_t>(random())); break;
            }
            // Keeps the vector from being empty, as the next edit takes a remainder by its size.
            if (bytes.empty()) bytes.push_back(0);
        }
        auto graph = Read(bytes);
        // Some damage leaves a valid stream, for instance another letter inside a string, so
        // acceptance is no failure in itself. Such a graph must then survive being written and
        // read again.
        if (graph.Ok()) {
            ++accepted;
            // Whatever is accepted writes and reads back.
            auto again = Read(WriteGraph(graph.Value(), {"L"}));
            ASSERT_TRUE(again.Ok()) << again.Err().ToString();
        } else {
            ASSERT_TRUE(graph.Err().offset.has_value());
            // An offset equal to the size is allowed: that is where the end of the data is
            // reported when a byte is missing.
            ASSERT_LE(*graph.Err().offset, bytes.size());
        }
    }
    // Fails if no round at all was rejected, which would mean that the damage goes unnoticed.
    EXPECT_LT(accepted, 20000);
}

}  // namespace
