// Strict MS-NRBF reader. Parses every record in one pass, resolving references afterwards (they may
// point forward), then checks the graph for cycles and depth. Internal failures are thrown as Failure and
// turned into an Error at the single entry point, so no exception leaves ReadGraph.
#include "engine/nrbf/Reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/nrbf/Wire.h"

#include "engine/text/Utf8.h"

namespace engine::nrbf {
namespace {

// Turns a .NET binary stream into a graph of shared Objects, or into one Error. ReadGraph builds a
// Parser for a single Run, which reads the header and then record after record, entering each
// library, string and object in one id table. References and List contents are only noted on the
// way, because their targets may come later; Finish fills them in once MessageEnd is reached, then
// checks the linked graph. Every parsing step shares the cursor pos, and a fault at any depth
// throws Failure with the byte offset to report.
struct Failure {
    std::size_t offset;
    std::string message;
};

using engine::text::IsValidUtf8;

// Gives error texts a readable type, such as "class Foo". A Class object must already have its
// layout here.
std::string Describe(const Object& object) {
    switch (object.kind) {
    case Object::Kind::Class: return "class " + object.layout->name;
    case Object::Kind::List: return "List<" + object.element.ToString() + ">";
    case Object::Kind::Array: return object.element.ToString() + "[]";
    }
    return "object";
}

class Parser {
public:
    Parser(std::span<const std::uint8_t> bytes, const TypeRegistry& types, const ReaderLimits& bounds)
        : data(bytes), registry(types), limits(bounds) {}

    // The id table still holds a reference to each registered object while the links are cut, so
    // clearing one object's values does not set off a chain of nested destructors.
    ~Parser() {
        // Objects may refer to each other in a cycle; on failure cut every link so nothing leaks.
        if (!succeeded)
            for (auto& [id, entry] : ids)
                if (entry.object) entry.object->values.clear();
    }

    // Reads top-level records until MessageEnd; a stream that stops earlier fails in U8. Class and
    // array records start at depth 1, and class records nested inside them count up from there.
    ObjectPtr Run() {
        const std::int32_t rootId = ParseHeader();
        for (;;) {
            const std::size_t at = pos;
            const std::uint8_t code = U8("record type");
            switch (static_cast<RecordType>(code)) {
            case RecordType::MessageEnd: return Finish(rootId);
            case RecordType::BinaryLibrary: ParseLibrary(); break;
            case RecordType::ClassWithId:
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::SystemClassWithMembersAndTypes: ParseClassRecord(code, at, 1); break;
            case RecordType::BinaryObjectString: ParseStringRecord(at); break;
            case RecordType::ArraySingleString:
            case RecordType::ArraySinglePrimitive:
            case RecordType::BinaryArray: ParseArrayRecord(code, at, 1); break;
            // A null or a reference is refused here as well: those records mean something only as
            // a member value or an array entry.
            default: Fail(at, Unexpected(code, "between records"));
            }
        }
    }

private:
    // What a later ClassWithId record reuses from an earlier class record. It is shared and const,
    // since many objects may be built from one description.
    struct Metadata {
        bool isList = false;
        TypeRef listElement;
        LayoutPtr layout;  // the members in file order
    };
    // One row of the id table. Only class and List objects carry metadata, which is how
    // ParseClassRecord tells them from libraries, strings and arrays.
    struct Entry {
        enum class Kind { Library, String, Object } kind;
        std::string text;  // a library's name or a string's value
        ObjectPtr object;
        std::shared_ptr<const Metadata> metadata;  // class and List objects
        std::size_t offset;
    };
    // A slot waiting for its reference to be resolved. The raw owner pointer stays valid because
    // the id table keeps the object alive, and a slot index is kept rather than a Value pointer.
    struct Fixup {
        Object* owner;
        std::size_t index;
        std::int32_t target;
        TypeRef expected;
        std::size_t offset;
    };
    // A List whose contents are still to be copied out of its backing array, which may not have
    // been read when the List was.
    struct PendingList {
        Object* list;
        std::int32_t itemsId;
        std::int32_t size;
        std::size_t offset;
    };

    [[noreturn]] static void Fail(std::size_t at, std::string message) { throw Failure{at, std::move(message)}; }

    // RecordTypeName gives the same text for every code it does not know, so that case is caught
    // to put the number into the message.
    static std::string Unexpected(std::uint8_t code, const std::string& where) {
        std::string_view name = RecordTypeName(code);
        if (name == "unknown record type") return "unknown record type " + std::to_string(code);
        return std::string(name) + " record is not allowed " + where;
    }

    // The cursor never passes the end of data, so the subtraction cannot wrap, while adding count
    // to pos could overflow for a huge count. Callers run this before they index data or move pos.
    void Need(std::size_t count, const char* what) {
        if (data.size() - pos < count)
            Fail(pos, std::string("unexpected end of data: ") + what + " needs " + std::to_string(count) + " bytes, " +
                          std::to_string(data.size() - pos) + " left");
    }

    std::uint8_t U8(const char* what) {
        Need(1, what);
        return data[pos++];
    }

    // The value is assembled byte by byte, so the result does not depend on the byte order of the
    // machine: FE FF FF FF gives -2.
    std::int32_t I32(const char* what) {
        Need(4, what);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data[pos + i]) << (8 * i);
        pos += 4;
        return static_cast<std::int32_t>(v);
    }

    // Reads a string with a length prefix of seven bits per byte, lowest bits first, where the top
    // bit says another byte follows. The bytes 80 01 give 0 + (1 << 7) = 128.
    std::string Lps(const char* what) {
        const std::size_t at = pos;
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            const std::uint8_t b = U8(what);
            // The fifth byte may supply only three bits, for positions 28 to 30, so lengths stop
            // at 2147483647. The mask also covers the continuation bit, which ends the loop after
            // five bytes at the latest.
            if (i == 4 && (b & 0xF8)) Fail(at, std::string(what) + ": length prefix is out of range");
            length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // The limit and the bytes left are both checked before the string is built, so a false
        // length cannot cause a large allocation.
        if (length > limits.maxStringBytes)
            Fail(at, std::string(what) + ": " + std::to_string(length) + " bytes exceed the limit of " +
                         std::to_string(limits.maxStringBytes));
        Need(length, what);
        std::string text(reinterpret_cast<const char*>(data.data() + pos), length);
        if (!IsValidUtf8(text)) Fail(pos, std::string(what) + " is not valid UTF-8");
        pos += length;
        return text;
    }

    // Consumes the 17 header bytes: the record code, then four 32-bit numbers. The root id is only
    // remembered here, as the object it names has not been read yet; Finish looks it up.
    std::int32_t ParseHeader() {
        const std::uint8_t code = U8("header");
        if (code != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader))
            Fail(0, "not an MS-NRBF stream: first record is " + std::to_string(code) + ", expected the header (0)");
        const std::int32_t rootId = I32("header root id");
        I32("header id");  // BinaryFormatter writes -1; readers ignore it
        const std::size_t versionAt = pos;
        const std::int32_t major = I32("header major version");
        const std::int32_t minor = I32("header minor version");
        if (major != 1 || minor != 0)
            Fail(versionAt, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor) +
                                ", expected 1.0");
        return rootId;
    }

    // Enters a record in the id table. Libraries, strings and objects share one id space, so a
    // string cannot reuse a library's id. The returned reference survives later insertions,
    // because an unordered_map does not move its elements when it grows.
    Entry& Register(std::int32_t id, std::size_t at, Entry entry) {
        if (id == 0) Fail(at, "object id 0 is not allowed");
        // Libraries and strings count against maxObjects too, since the table holds all three
        // kinds.
        if (ids.size() >= limits.maxObjects) Fail(at, "more than " + std::to_string(limits.maxObjects) + " objects");
        // The offset is set here for every entry, which is why callers can pass 0 for it.
        entry.offset = at;
        auto [it, inserted] = ids.try_emplace(id, std::move(entry));
        if (!inserted) Fail(at, "id " + std::to_string(id) + " is used twice");
        // CheckCyclesAndDepth walks from object to object and never sees an id, so it needs a way
        // from the pointer back to a byte offset.
        if (it->second.object) objectOffsets.emplace(it->second.object.get(), at);
        return it->second;
    }

    void ParseLibrary() {
        const std::size_t at = pos;
        const std::int32_t id = I32("library id");
        std::string name = Lps("library name");
        Register(id, at, Entry{Entry::Kind::Library, std::move(name), nullptr, nullptr, 0});
    }

    // Unlike object references, a library id must already be known when it is used; an id that
    // belongs to a string or an object is refused as well.
    void RequireLibrary(std::int32_t id, std::size_t at) {
        auto it = ids.find(id);
        if (it == ids.end() || it->second.kind != Entry::Kind::Library)
            Fail(at, "library id " + std::to_string(id) + " is not defined before its use");
    }

    // Keeps a running total over the whole stream, so many arrays that each respect maxArrayLength
    // still cannot add up without bound. Finish charges the entries it copies into Lists here too.
    void AddEntries(std::size_t count, std::size_t at) {
        totalEntries += count;
        if (totalEntries > limits.maxTotalEntries)
            Fail(at, "array and List entries exceed the limit of " + std::to_string(limits.maxTotalEntries));
    }

    // Counts string text across the whole stream, both when a string record is read and when
    // Finish copies its text elsewhere.
    void AddStringBytes(std::size_t count, std::size_t at) {
        totalStringBytes += count;
        if (totalStringBytes > limits.maxTotalStringBytes)
            Fail(at, "strings exceed the limit of " + std::to_string(limits.maxTotalStringBytes) + " bytes in total");
    }

    // The caller has already consumed the record code, and at points to it. The result refers to
    // the text in the id table, so a caller that keeps it stores a copy.
    const std::string& ParseStringRecord(std::size_t at) {
        const std::size_t idAt = pos;
        const std::int32_t id = I32("string id");
        std::string text = Lps("string");
        AddStringBytes(text.size(), at);
        return Register(id, idAt, Entry{Entry::Kind::String, std::move(text), nullptr, nullptr, 0}).text;
    }

    // Refusing unsupported codes at this point means that ReadPrimitive is not given a type from
    // the stream that it cannot size.
    PrimitiveType ReadPrimitiveType(const char* what) {
        const std::size_t at = pos;
        const std::uint8_t code = U8(what);
        const auto type = static_cast<PrimitiveType>(code);
        if (!IsSupportedPrimitive(type)) Fail(at, "unsupported primitive type " + std::to_string(code));
        return type;
    }

    // Collects the bytes little-endian into 64 bits and narrows afterwards, which restores the
    // sign: an Int16 stored as FE FF becomes 0xFFFE and then -2. Floating-point values take their
    // bit pattern unchanged.
    Value ReadPrimitive(PrimitiveType type) {
        const std::size_t size = PrimitiveSize(type);
        Need(size, "primitive value");
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < size; ++i) bits |= static_cast<std::uint64_t>(data[pos + i]) << (8 * i);
        pos += size;
        switch (type) {
        case PrimitiveType::Boolean: return bits != 0;  // .NET takes any non-zero byte as true
        case PrimitiveType::Byte: return static_cast<std::uint8_t>(bits);
        case PrimitiveType::SByte: return static_cast<std::int8_t>(bits);
        case PrimitiveType::Int16: return static_cast<std::int16_t>(bits);
        case PrimitiveType::UInt16: return static_cast<std::uint16_t>(bits);
        case PrimitiveType::Int32: return static_cast<std::int32_t>(bits);
        case PrimitiveType::UInt32: return static_cast<std::uint32_t>(bits);
        case PrimitiveType::Int64: return static_cast<std::int64_t>(bits);
        case PrimitiveType::UInt64: return bits;
        case PrimitiveType::Single: return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        case PrimitiveType::Double: return std::bit_cast<double>(bits);
        default: return std::monostate{};
        }
    }

    // The element type of "System.Collections.Generic.List`1[[Name, Library]]"; the library is not checked.
    TypeRef ParseListTypeName(const std::string& name, std::size_t at) {
        std::string_view view(name);
        if (!view.starts_with(kListTypePrefix) || !view.ends_with("]]"))
            Fail(at, "unsupported system class '" + name + "'");
        // Drops the prefix and the closing brackets. For a List of ints this leaves "System.Int32,
        // mscorlib", and the part before the comma is the element's name.
        view = view.substr(kListTypePrefix.size(), view.size() - kListTypePrefix.size() - 2);
        const std::size_t comma = view.find(',');
        // A bracket inside the argument would mean an array or another generic type as the
        // element, and neither is accepted.
        if (comma == std::string_view::npos || view.find_first_of("[]") != std::string_view::npos)
            Fail(at, "unsupported system class '" + name + "'");
        const std::string_view argument = view.substr(0, comma);
        if (argument == "System.String") return TypeRef::ListOf(TypeRef::String());
        // Finds the primitive by comparing .NET names, trying the codes from 1 to 18. String and
        // the primitives are matched before the registry is asked, so a registered class cannot
        // take over one of their names.
        for (int code = 1; code <= 18; ++code) {
            const auto type = static_cast<PrimitiveType>(code);
            if (IsSupportedPrimitive(type) && PrimitiveSystemName(type) == argument)
                return TypeRef::ListOf(TypeRef::Primitive(type));
        }
        if (!registry.Find(argument)) Fail(at, "List of unknown class '" + std::string(argument) + "'");
        return TypeRef::ListOf(TypeRef::Class(std::string(argument)));
    }

    // Maps a class name to a type, where "Foo[]" becomes an array of Foo. Only one pair of
    // brackets is removed, so "Foo[][]" would look up a class called "Foo[]".
    TypeRef ClassTypeFromName(const std::string& name, std::size_t at) {
        std::string_view view(name);
        if (view.ends_with("[]")) {
            view.remove_suffix(2);
            if (!registry.Find(view)) Fail(at, "array of unknown class '" + std::string(view) + "'");
            return TypeRef::ArrayOf(TypeRef::Class(std::string(view)));
        }
        if (!registry.Find(view)) Fail(at, "unknown class '" + name + "'");
        return TypeRef::Class(name);
    }

    // MemberTypeInfo: all BinaryType bytes, then the additional infos of the members that have one.
    std::vector<TypeRef> ParseMemberTypes(std::size_t count) {
        // The count has passed MemberCount, so these vectors stay within maxMembers even though
        // Need runs after them.
        std::vector<std::uint8_t> binaryTypes(count);
        std::vector<std::size_t> offsets(count);
        Need(count, "member types");
        // The type codes come first as one block. For members Primitive, String, Primitive the
        // stream holds three type codes and then two primitive codes, as a String has no
        // additional info. The offsets are kept so that a bad code found in the second loop is
        // reported where it stands.
        for (std::size_t i = 0; i < count; ++i) {
            offsets[i] = pos;
            binaryTypes[i] = data[pos++];
        }
        std::vector<TypeRef> types;
        types.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = pos;
            switch (static_cast<BinaryType>(binaryTypes[i])) {
            case BinaryType::Primitive:
                types.push_back(TypeRef::Primitive(ReadPrimitiveType("member primitive type")));
                break;
            case BinaryType::String: types.push_back(TypeRef::String()); break;
            case BinaryType::SystemClass: types.push_back(ParseListTypeName(Lps("system class name"), at)); break;
            case BinaryType::Class: {
                std::string name = Lps("class name");
                const std::size_t libraryAt = pos;
                // The library id has to be consumed and must exist, but the class itself is found
                // by name alone.
                RequireLibrary(I32("library id"), libraryAt);
                types.push_back(ClassTypeFromName(name, at));
                break;
            }
            case BinaryType::StringArray: types.push_back(TypeRef::ArrayOf(TypeRef::String())); break;
            case BinaryType::PrimitiveArray:
                types.push_back(TypeRef::ArrayOf(TypeRef::Primitive(ReadPrimitiveType("array primitive type"))));
                break;
            // Fail throws, so these cases need no break and do not run on into the default.
            case BinaryType::Object:
            case BinaryType::ObjectArray: Fail(offsets[i], "members of type Object are not supported");
            default: Fail(offsets[i], "unknown binary type " + std::to_string(binaryTypes[i]));
            }
        }
        return types;
    }

    // Both bounds are checked before the count sizes a vector or drives a loop.
    std::int32_t MemberCount(const char* what) {
        const std::size_t at = pos;
        const std::int32_t count = I32(what);
        if (count < 0 || static_cast<std::size_t>(count) > limits.maxMembers)
            Fail(at, "member count " + std::to_string(count) + " is out of range");
        return count;
    }

    std::vector<std::string> MemberNames(std::size_t count) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < count; ++i) names.push_back(Lps("member name"));
        return names;
    }

    // Reads the whole class description first and compares it with the registry afterwards. The
    // class name is the exception: an unknown class stops the parse before its members are read.
    // The positions noted between the reads let each mismatch point at the part that caused it.
    std::shared_ptr<const Metadata> ParseClassMetadata(std::size_t at) {
        const std::size_t nameAt = pos;
        std::string name = Lps("class name");
        const LayoutPtr* schema = registry.Find(name);
        if (!schema) Fail(nameAt, "unknown class '" + name + "'");
        const std::size_t countAt = pos;
        const std::int32_t count = MemberCount("member count");
        const std::size_t namesAt = pos;
        std::vector<std::string> names = MemberNames(count);
        const std::size_t typesAt = pos;
        std::vector<TypeRef> types = ParseMemberTypes(count);
        const std::size_t libraryAt = pos;
        RequireLibrary(I32("library id"), libraryAt);
        const ClassLayout& expected = **schema;
        // With equal counts, no unknown name and no name listed twice, every expected member must
        // be present, so no separate test for missing members is needed.
        if (static_cast<std::size_t>(count) != expected.members.size())
            Fail(countAt, "class " + name + " has " + std::to_string(count) + " members, expected " +
                              std::to_string(expected.members.size()));
        auto layout = std::make_shared<ClassLayout>();
        layout->name = name;
        std::vector<bool> seen(expected.members.size());
        // Members are matched by name, so the file may list them in another order than the
        // registry. The new layout records the file's order, because the values follow in that
        // order.
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int index = expected.IndexOf(names[i]);
            if (index < 0) Fail(namesAt, "class " + name + " has no member '" + names[i] + "'");
            if (seen[index]) Fail(namesAt, "class " + name + " lists member '" + names[i] + "' twice");
            seen[index] = true;
            if (types[i] != expected.members[index].type)
                Fail(typesAt, "member " + name + "." + names[i] + " has type " + types[i].ToString() + ", expected " +
                                  expected.members[index].type.ToString());
            layout->members.push_back({names[i], types[i]});
        }
        auto metadata = std::make_shared<Metadata>();
        // When the layouts are equal, objects share the registry's own layout; otherwise they keep
        // the one built here. An object's values line up with its own layout, so a registry index
        // may not fit them.
        metadata->layout = *layout == expected ? *schema : std::move(layout);
        (void)at;
        return metadata;
    }

    // Does for a List what ParseClassMetadata does for a class, against three fixed members
    // instead of a registry entry. This record form ends without a library id.
    std::shared_ptr<const Metadata> ParseListMetadata(std::size_t at) {
        const std::size_t nameAt = pos;
        std::string name = Lps("system class name");
        const TypeRef listType = ParseListTypeName(name, nameAt);
        const std::size_t countAt = pos;
        const std::int32_t count = MemberCount("member count");
        const std::size_t namesAt = pos;
        std::vector<std::string> names = MemberNames(count);
        const std::size_t typesAt = pos;
        std::vector<TypeRef> types = ParseMemberTypes(count);
        // The loop below indexes names and types up to 3, so the count has to be settled before
        // it.
        if (count != 3) Fail(countAt, "List has " + std::to_string(count) + " members, expected 3");
        const TypeRef expectedItems = TypeRef::ArrayOf(listType.Element());
        const TypeRef int32 = TypeRef::Primitive(PrimitiveType::Int32);
        auto layout = std::make_shared<ClassLayout>();
        layout->name = name;
        std::vector<bool> seen(3);
        for (std::size_t i = 0; i < 3; ++i) {
            // The three members may come in any order. Each name is turned into a role number so
            // that a repeated one shows up in seen, and three distinct roles mean that all are
            // present.
            int role = names[i] == "_items" ? 0 : names[i] == "_size" ? 1 : names[i] == "_version" ? 2 : -1;
            if (role < 0) Fail(namesAt, "List has no member '" + names[i] + "'");
            if (seen[role]) Fail(namesAt, "List lists member '" + names[i] + "' twice");
            seen[role] = true;
            const TypeRef& want = role == 0 ? expectedItems : int32;
            if (types[i] != want)
                Fail(typesAt,
                     "List member " + names[i] + " has type " + types[i].ToString() + ", expected " + want.ToString());
            layout->members.push_back({names[i], types[i]});
        }
        auto metadata = std::make_shared<Metadata>();
        metadata->isList = true;
        metadata->listElement = listType.Element();
        // This layout only tells ParseListValues in which order the members come; ParseClassRecord
        // does not hand it to the List object.
        metadata->layout = std::move(layout);
        (void)at;
        return metadata;
    }

    // Reads one class or List record whose code has been consumed, with all records nested inside
    // it. Depth grows by one for each nested class record, so the check stops the recursion before
    // the call stack grows too far.
    ObjectPtr ParseClassRecord(std::uint8_t code, std::size_t at, std::size_t depth) {
        if (depth > limits.maxDepth) Fail(at, "records nested deeper than " + std::to_string(limits.maxDepth));
        const std::size_t idAt = pos;
        const std::int32_t id = I32("object id");
        std::shared_ptr<const Metadata> metadata;
        switch (static_cast<RecordType>(code)) {
        case RecordType::ClassWithMembersAndTypes: metadata = ParseClassMetadata(at); break;
        case RecordType::SystemClassWithMembersAndTypes: metadata = ParseListMetadata(at); break;
        default: {
            const std::size_t metaAt = pos;
            const std::int32_t metadataId = I32("metadata id");
            auto it = ids.find(metadataId);
            // Metadata is missing for libraries, strings and arrays, so referring to one of them
            // fails like an unknown id. An object that was itself made by ClassWithId does have
            // metadata and can serve as the source.
            if (it == ids.end() || !it->second.metadata)
                Fail(metaAt,
                     "ClassWithId refers to id " + std::to_string(metadataId) + ", which is no earlier class record");
            metadata = it->second.metadata;
        }
        }
        ObjectPtr object = metadata->isList ? Object::NewList(metadata->listElement) : std::make_shared<Object>();
        if (!metadata->isList) {
            object->kind = Object::Kind::Class;
            object->layout = metadata->layout;
            // The slots must exist before any member is read, because values are written and
            // references noted by index.
            object->values.resize(metadata->layout->members.size());
        }
        // Registration comes before the values, so a nested ClassWithId can already use this
        // record's metadata, as when a Node holds another Node. It also lets the destructor reach
        // the object if a value fails.
        Register(id, idAt, Entry{Entry::Kind::Object, {}, object, metadata, 0});
        if (metadata->isList) {
            ParseListValues(*object, *metadata->layout, at);
        } else {
            for (std::size_t i = 0; i < metadata->layout->members.size(); ++i)
                ParseMemberValue(metadata->layout->members[i].type, *object, i, depth);
        }
        return object;
    }

    // Reads the three members in file order but leaves the List empty. The backing array is known
    // only by id at this stage, so the List is queued for Finish.
    void ParseListValues(Object& list, const ClassLayout& layout, std::size_t at) {
        PendingList pending{&list, 0, 0, at};
        for (const MemberInfo& member : layout.members) {
            const std::size_t valueAt = pos;
            if (member.name == "_items") {
                std::uint8_t code = U8("List _items");
                // Library records may stand in front of the value; each is registered and the next
                // code is read in its place.
                while (code == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
                    ParseLibrary();
                    code = U8("List _items");
                }
                if (code == static_cast<std::uint8_t>(RecordType::ObjectNull)) Fail(valueAt, "List _items is null");
                // The array has to be a record of its own that is referred to by id; an array
                // written in place is refused.
                if (code != static_cast<std::uint8_t>(RecordType::MemberReference))
                    Fail(valueAt, "List _items must be a reference to an array record, found " +
                                      std::string(RecordTypeName(code)));
                pending.itemsId = I32("List _items reference");
            } else if (member.name == "_size") {
                pending.size = I32("List _size");
                // With negatives ruled out here, Finish can cast the size to an unsigned type and
                // compare it with the array's length.
                if (pending.size < 0) Fail(valueAt, "List _size " + std::to_string(pending.size) + " is negative");
            } else {
                I32("List _version");  // a change counter; any value is fine
            }
        }
        lists.push_back(pending);
    }

    // Checks that object may stand where a value of type expected is declared.
    void CheckObjectType(const Object& object, const TypeRef& expected, std::size_t at) {
        bool ok = false;
        switch (expected.kind) {
        case TypeKind::Class:
            // Names are compared, not layouts, since two objects of one class can have different
            // layouts when their members were stored in different orders.
            ok = object.kind == Object::Kind::Class && object.layout->name == expected.className;
            break;
        case TypeKind::List: ok = object.kind == Object::Kind::List && object.element == expected.Element(); break;
        case TypeKind::Array: ok = object.kind == Object::Kind::Array && object.element == expected.Element(); break;
        // Primitives and strings are not Objects, so for those types ok stays false and the check
        // fails.
        default: break;
        }
        if (!ok) Fail(at, "expected " + expected.ToString() + ", found " + Describe(object));
    }

    // Fills one slot of owner. A primitive is stored as bare bytes without a record code, so the
    // declared type alone decides how it is read; other types start with a record.
    void ParseMemberValue(const TypeRef& type, Object& owner, std::size_t index, std::size_t depth) {
        if (type.kind == TypeKind::Primitive) {
            owner.values[index] = ReadPrimitive(type.primitive);
            return;
        }
        // Inside the switch, continue goes on to the next record after a library, while break
        // leads to the Fail below. A record of the wrong kind for the type therefore ends in the
        // same error as an unknown one.
        for (;;) {
            const std::size_t at = pos;
            const std::uint8_t code = U8("member value");
            switch (static_cast<RecordType>(code)) {
            case RecordType::BinaryLibrary: ParseLibrary(); continue;
            case RecordType::ObjectNull: owner.values[index] = std::monostate{}; return;
            // The slot stays unfilled until Finish; the expected type travels along because the
            // target can only be checked then.
            case RecordType::MemberReference: fixups.push_back({&owner, index, I32("reference id"), type, at}); return;
            case RecordType::BinaryObjectString:
                if (type.kind != TypeKind::String) break;
                owner.values[index] = ParseStringRecord(at);
                return;
            case RecordType::ClassWithId:
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::SystemClassWithMembersAndTypes: {
                if (type.kind != TypeKind::Class && type.kind != TypeKind::List) break;
                ObjectPtr inner = ParseClassRecord(code, at, depth + 1);
                // The record names its own class, so its type is known only after it has been
                // parsed, and is compared with the declared one before the object is stored.
                CheckObjectType(*inner, type, at);
                owner.values[index] = std::move(inner);
                return;
            }
            // Array records end up here too: a member that holds an array gets it through a
            // MemberReference.
            default: break;
            }
            Fail(at, Unexpected(code, "as a value of type " + type.ToString()));
        }
    }

    // Handles the three array forms, which share an id and a length. BinaryArray puts its array
    // type and rank before the length, and the element type follows the length, so the fields must
    // be read in exactly this order.
    void ParseArrayRecord(std::uint8_t code, std::size_t at, std::size_t depth) {
        const std::size_t idAt = pos;
        const std::int32_t id = I32("array id");
        TypeRef element;
        if (code == static_cast<std::uint8_t>(RecordType::BinaryArray)) {
            const std::size_t typeAt = pos;
            const std::uint8_t arrayType = U8("array type");
            if (arrayType != static_cast<std::uint8_t>(BinaryArrayType::Single))
                Fail(typeAt,
                     "only single-dimension arrays are supported, found array type " + std::to_string(arrayType));
            const std::size_t rankAt = pos;
            const std::int32_t rank = I32("array rank");
            if (rank != 1) Fail(rankAt, "array rank " + std::to_string(rank) + " is not supported");
        }
        const std::size_t lengthAt = pos;
        const std::int32_t length = I32("array length");
        if (length < 0 || static_cast<std::size_t>(length) > limits.maxArrayLength)
            Fail(lengthAt, "array length " + std::to_string(length) + " is out of range");
        switch (static_cast<RecordType>(code)) {
        case RecordType::ArraySingleString: element = TypeRef::String(); break;
        case RecordType::ArraySinglePrimitive:
            element = TypeRef::Primitive(ReadPrimitiveType("array primitive type"));
            break;
        default: {
            const std::size_t typeAt = pos;
            const std::uint8_t binaryType = U8("array element type");
            switch (static_cast<BinaryType>(binaryType)) {
            case BinaryType::Primitive: element = TypeRef::Primitive(ReadPrimitiveType("array primitive type")); break;
            case BinaryType::String: element = TypeRef::String(); break;
            case BinaryType::Class: {
                std::string name = Lps("array element class");
                const std::size_t libraryAt = pos;
                RequireLibrary(I32("library id"), libraryAt);
                // This test has to precede ClassTypeFromName, which would accept the name and
                // return an array type as the element.
                if (name.ends_with("[]")) Fail(typeAt, "arrays of arrays are not supported");
                element = ClassTypeFromName(name, typeAt);
                break;
            }
            default: Fail(typeAt, "unsupported array element type " + std::to_string(binaryType));
            }
        }
        }
        // Primitive entries have a fixed size, so the whole block can be checked before anything
        // is allocated: 1000 Int32 entries need 4000 bytes. Other entries cannot be checked this
        // way, as one null run may cover many of them; AddEntries bounds those.
        if (element.kind == TypeKind::Primitive)
            Need(static_cast<std::size_t>(length) * PrimitiveSize(element.primitive), "array values");
        AddEntries(static_cast<std::size_t>(length), lengthAt);
        ObjectPtr array = Object::NewArray(element);
        array->values.resize(static_cast<std::size_t>(length));
        // Registered before its entries are read, so that the destructor can cut its links if an
        // entry fails.
        Register(id, idAt, Entry{Entry::Kind::Object, {}, array, nullptr, 0});
        ParseArrayEntries(*array, depth);
        (void)at;
    }

    // Fills the slots from the front; i moves by one entry or by a whole null run. The number of
    // records read can therefore be smaller than count, or larger when library records stand in
    // between.
    void ParseArrayEntries(Object& array, std::size_t depth) {
        const TypeRef& element = array.element;
        const std::size_t count = array.values.size();
        std::size_t i = 0;
        while (i < count) {
            if (element.kind == TypeKind::Primitive) {
                array.values[i++] = ReadPrimitive(element.primitive);
                continue;
            }
            const std::size_t at = pos;
            const std::uint8_t code = U8("array entry");
            switch (static_cast<RecordType>(code)) {
            // A library takes no slot, so i stays where it is.
            case RecordType::BinaryLibrary: ParseLibrary(); continue;
            // Null entries are skipped and keep the value that resize gave them.
            case RecordType::ObjectNull: ++i; continue;
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple: {
                const std::int64_t run = code == static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256)
                                             ? U8("null run length")
                                             : I32("null run length");
                // With 10 entries and i at 4, a run of 6 just fits and a run of 7 fails. A run of
                // zero is refused as well.
                if (run <= 0 || static_cast<std::uint64_t>(run) > count - i)
                    Fail(at, "null run of " + std::to_string(run) + " does not fit the " + std::to_string(count - i) +
                                 " entries left");
                i += static_cast<std::size_t>(run);
                continue;
            }
            case RecordType::MemberReference:
                fixups.push_back({&array, i, I32("reference id"), element, at});
                ++i;
                continue;
            case RecordType::BinaryObjectString:
                if (element.kind != TypeKind::String) break;
                array.values[i++] = ParseStringRecord(at);
                continue;
            case RecordType::ClassWithId:
            case RecordType::ClassWithMembersAndTypes: {
                if (element.kind != TypeKind::Class) break;
                ObjectPtr inner = ParseClassRecord(code, at, depth + 1);
                // ClassWithId can name the metadata of a List or of another class, so the finished
                // object still has to be compared with the element type.
                CheckObjectType(*inner, element, at);
                array.values[i++] = std::move(inner);
                continue;
            }
            default: break;
            }
            Fail(at, Unexpected(code, "as an array entry of type " + element.ToString()));
        }
    }

    // Links the graph after the last record. The order matters: references are filled first, then
    // Lists copy their arrays, and the cycle check runs last because both earlier steps add links.
    ObjectPtr Finish(std::int32_t rootId) {
        if (pos != data.size()) Fail(pos, std::to_string(data.size() - pos) + " bytes follow the MessageEnd record");
        for (const Fixup& fixup : fixups) {
            auto it = ids.find(fixup.target);
            if (it == ids.end()) Fail(fixup.offset, "reference to undefined id " + std::to_string(fixup.target));
            const Entry& target = it->second;
            if (fixup.expected.kind == TypeKind::String) {
                if (target.kind != Entry::Kind::String)
                    Fail(fixup.offset, "reference to id " + std::to_string(fixup.target) + ": expected String, found " +
                                           DescribeEntry(target));
                // The text is copied into the slot, so each reference is charged again. A 10-byte
                // string referred to by three members counts 10 for its record and 30 for the
                // copies.
                AddStringBytes(target.text.size(), fixup.offset);
                fixup.owner->values[fixup.index] = target.text;
            } else {
                if (target.kind != Entry::Kind::Object)
                    Fail(fixup.offset, "reference to id " + std::to_string(fixup.target) + ": expected " +
                                           fixup.expected.ToString() + ", found " + DescribeEntry(target));
                CheckObjectType(*target.object, fixup.expected, fixup.offset);
                // Objects are shared rather than copied, so two references to one id lead to the
                // same Object.
                fixup.owner->values[fixup.index] = target.object;
            }
        }
        // The arrays have their references filled in by now; copying earlier would have put empty
        // slots into the Lists.
        for (const PendingList& list : lists) {
            auto it = ids.find(list.itemsId);
            if (it == ids.end())
                Fail(list.offset, "List _items refers to undefined id " + std::to_string(list.itemsId));
            const Entry& target = it->second;
            const TypeRef itemsType = TypeRef::ArrayOf(list.list->element);
            if (target.kind != Entry::Kind::Object || target.object->kind != Object::Kind::Array ||
                target.object->element != list.list->element)
                Fail(list.offset, "List _items (id " + std::to_string(list.itemsId) + ") must be " +
                                      itemsType.ToString() + ", found " + DescribeEntry(target));
            const std::vector<Value>& items = target.object->values;
            // The array may be longer than the List, since .NET keeps spare capacity. A size of 3
            // over an array of 4 takes the first three entries, and a size of 5 fails.
            if (static_cast<std::size_t>(list.size) > items.size())
                Fail(list.offset, "List _size " + std::to_string(list.size) + " exceeds its array length " +
                                      std::to_string(items.size()));
            // Each List gets its own copy, so its entries count on top of the array's. Without
            // this, many Lists pointing at one large array could grow far beyond the input.
            AddEntries(static_cast<std::size_t>(list.size), list.offset);
            if (list.list->element.kind == TypeKind::String)
                for (std::int32_t i = 0; i < list.size; ++i)
                    if (const auto* text = std::get_if<std::string>(&items[i]))
                        AddStringBytes(text->size(), list.offset);
            list.list->values.assign(items.begin(), items.begin() + list.size);
        }
        auto root = ids.find(rootId);
        // Offset 1 is where the root id stands in the header, right after the one-byte record
        // code.
        if (root == ids.end()) Fail(1, "the root id " + std::to_string(rootId) + " is not defined");
        if (root->second.kind != Entry::Kind::Object)
            Fail(1, "the root id " + std::to_string(rootId) + " is " + DescribeEntry(root->second) + ", not an object");
        CheckCyclesAndDepth();
        // Set only after the last check, so a throw anywhere before it makes the destructor cut
        // the links. From here on the links must stay, as the caller receives them.
        succeeded = true;
        // The returned pointer keeps the root and what it reaches alive; objects that the root
        // does not reach are freed with the parser.
        return root->second.object;
    }

    static std::string DescribeEntry(const Entry& entry) {
        switch (entry.kind) {
        case Entry::Kind::Library: return "a library";
        case Entry::Kind::String: return "a string";
        case Entry::Kind::Object: return Describe(*entry.object);
        }
        return "?";
    }

    // Rejects reference cycles (shared pointers could not free them, and no game record nests itself)
    // and paths of references longer than maxDepth, so later recursive walks stay bounded.
    void CheckCyclesAndDepth() {
        // Walks depth first with its own stack, so long reference chains cannot exhaust the call
        // stack. Every object gets a height, with 1 for one without children: in A to B to C, C
        // has 1, B has 2 and A has 3, so a maxDepth of 2 fails at A.
        constexpr std::size_t kInProgress = 0;
        std::unordered_map<const Object*, std::size_t> height;  // 0 while on the stack, else 1 + deepest child
        struct Frame {
            const Object* object;
            std::size_t next;
            std::size_t deepest;
        };
        std::vector<Frame> stack;
        // The walk starts from every registered object and not just the root, because a cycle the
        // root cannot reach would also never be freed.
        for (const auto& [id, entry] : ids) {
            if (!entry.object || height.count(entry.object.get())) continue;
            height[entry.object.get()] = kInProgress;
            stack.push_back({entry.object.get(), 0, 0});
            while (!stack.empty()) {
                Frame& frame = stack.back();
                if (frame.next < frame.object->values.size()) {
                    // The frame's next index advances before a child is pushed, so the walk
                    // resumes with the following value when it returns to this frame.
                    const auto* child = std::get_if<ObjectPtr>(&frame.object->values[frame.next++]);
                    if (!child || !*child) continue;
                    // One lookup sorts the child into three cases: new and to be walked, still on
                    // the stack and so part of a cycle, or finished with a known height.
                    auto [it, inserted] = height.try_emplace(child->get(), kInProgress);
                    if (inserted) {
                        // Pushing may move the frames in memory, so the frame reference must not
                        // be used after this; the loop fetches it again at its top.
                        stack.push_back({child->get(), 0, 0});
                    } else if (it->second == kInProgress) {
                        Fail(objectOffsets[child->get()], "reference cycle through " + Describe(**child));
                    } else {
                        // A finished child contributes its stored height without being walked
                        // again, so widely shared objects do not multiply the work.
                        frame.deepest = std::max(frame.deepest, it->second);
                    }
                    continue;
                }
                const std::size_t h = frame.deepest + 1;
                if (h > limits.maxDepth)
                    Fail(objectOffsets[frame.object], "references nest deeper than " + std::to_string(limits.maxDepth));
                height[frame.object] = h;
                stack.pop_back();
                // Hands the finished height to the parent, which is now on top of the stack.
                if (!stack.empty()) stack.back().deepest = std::max(stack.back().deepest, h);
            }
        }
    }

    // The bytes and the registry are only referred to and must outlive the parser, while the
    // limits are copied.
    std::span<const std::uint8_t> data;
    const TypeRegistry& registry;
    const ReaderLimits limits;
    std::size_t pos = 0;
    // Owns every registered object during the parse; the raw pointers in objectOffsets, fixups and
    // lists rely on it, so entries are not removed.
    std::unordered_map<std::int32_t, Entry> ids;
    std::unordered_map<const Object*, std::size_t> objectOffsets;
    std::vector<Fixup> fixups;
    std::vector<PendingList> lists;
    std::size_t totalEntries = 0;
    std::size_t totalStringBytes = 0;
    // Tells the destructor whether the graph is being handed over or has to be taken apart.
    bool succeeded = false;
};

}  // namespace

// Runs one parse and returns the root object or an Error. Offsets come only from Failure; running
// out of memory has no position in the input.
Result<ObjectPtr> ReadGraph(std::span<const std::uint8_t> data, const TypeRegistry& registry,
                            const ReaderLimits& limits) {
    try {
        // The parser lives inside the try block, so when something throws, its destructor has cut
        // the links before a handler builds the Error.
        Parser parser(data, registry, limits);
        return parser.Run();
    } catch (const Failure& failure) { return Error{failure.offset, failure.message}; } catch (const std::bad_alloc&) {
        return Error{std::nullopt, "out of memory while reading"};
    } catch (const std::exception& e) { return Error{std::nullopt, std::string("unexpected failure: ") + e.what()}; }
}

}  // namespace engine::nrbf
