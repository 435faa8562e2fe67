// MS-NRBF writer. The id and ordering rules copy BinaryFormatter's so that our files match its files
// exactly, which keeps the interop tests byte-exact and the files familiar to any .NET reader.
#include "engine/nrbf/Writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "engine/nrbf/Wire.h"

namespace engine::nrbf {

// Turns an object graph into one byte vector, breadth first: Run gives the root its id, queues it
// and drains the queue, and a record being written queues the objects and List arrays it is the
// first to refer to. Lookup hands out the ids, so the order of its calls fixes both the numbering
// and the order of the records; moving a call changes the bytes. The metadata tables remember
// which class or List type has been described, so that later instances only point back at it.
std::string_view RecordTypeName(std::uint8_t code) {
    switch (code) {
    case 0: return "SerializedStreamHeader (0)";
    case 1: return "ClassWithId (1)";
    case 2: return "SystemClassWithMembers (2)";
    case 3: return "ClassWithMembers (3)";
    case 4: return "SystemClassWithMembersAndTypes (4)";
    case 5: return "ClassWithMembersAndTypes (5)";
    case 6: return "BinaryObjectString (6)";
    case 7: return "BinaryArray (7)";
    case 8: return "MemberPrimitiveTyped (8)";
    case 9: return "MemberReference (9)";
    case 10: return "ObjectNull (10)";
    case 11: return "MessageEnd (11)";
    case 12: return "BinaryLibrary (12)";
    case 13: return "ObjectNullMultiple256 (13)";
    case 14: return "ObjectNullMultiple (14)";
    case 15: return "ArraySinglePrimitive (15)";
    case 16: return "ArraySingleObject (16)";
    case 17: return "ArraySingleString (17)";
    case 21: return "MethodCall (21)";
    case 22: return "MethodReturn (22)";
    default: return "unknown record type";
    }
}

// Doubles from 4 until the entries fit: 3 entries give 4, 5 give 8, 9 give 16. WriteItemsRecord
// relies on the result never being below size when it works out the padding.
std::int32_t ListCapacityAfterAdds(std::size_t size) {
    if (size == 0) return 0;
    // Up to 2^30 entries the doubling ends at 2^30 at most, which fits the signed 32-bit length;
    // one entry more would need 2^31.
    if (size > (std::size_t{1} << 30)) throw std::invalid_argument("list too long");
    std::size_t capacity = 4;
    while (capacity < size) capacity *= 2;
    return static_cast<std::int32_t>(capacity);
}

namespace {

// Holds the state of one stream and serves a single Run: ids, queue and type tables refer to
// records already written, and Run moves the buffer out at the end.
class Writer {
public:
    explicit Writer(const WriterOptions& chosen) : options(chosen) {}

    std::vector<std::uint8_t> Run(const ObjectPtr& root) {
        if (!root) throw std::invalid_argument("root is null");
        bool isNew = false;
        std::int32_t rootId = Lookup({KeyTag::Object, root.get()}, isNew);
        // Stream header: record code, root id, header id -1, then format version 1.0 as major and
        // minor.
        Byte(0);
        Int32(rootId);
        Int32(-1);
        Int32(1);
        Int32(0);
        queue.push_back({Pending::Kind::Object, root.get(), rootId, nullptr});
        while (!queue.empty()) {
            Pending next = queue.front();
            queue.pop_front();
            switch (next.kind) {
            case Pending::Kind::Object: WriteObjectRecord(*next.object, next.id); break;
            case Pending::Kind::ListItems:
                WriteItemsRecord(next.object->element, next.object->values, next.id, true);
                break;
            case Pending::Kind::EmptyItems: WriteItemsRecord(*next.emptyElement, {}, next.id, true); break;
            }
        }
        Byte(static_cast<std::uint8_t>(RecordType::MessageEnd));
        return std::move(out);
    }

private:
    // What an id stands for. Object identity is the pointer; a List's array is its own object; the shared
    // empty array of an entry type is one token per type; strings are keyed by value.
    enum class KeyTag : std::uint8_t { Object, ListItems, EmptyItems, String, Library };
    // The tag belongs to the identity because one address can stand for two things: a List's own
    // record and its array both use the List's pointer.
    struct Key {
        KeyTag tag;
        const void* ptr;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.ptr) * 31 + static_cast<std::size_t>(k.tag);
        }
    };
    // A record still to be written under an id already given out. The pointers own nothing: the
    // caller's root keeps the objects alive, and emptyElement points into emptyArrayTokens.
    struct Pending {
        enum class Kind { Object, ListItems, EmptyItems } kind;
        const Object* object;
        std::int32_t id;
        const TypeRef* emptyElement;
    };

    // BinaryFormatter's id rule: every look-up advances the counter, unless it repeats the previous one.
    std::int32_t Lookup(Key key, bool& isNew) {
        isNew = false;
        if (havePrevious && key == previousKey) return previousId;
        // The number is spent even when the key is already known. With the counter at 3, look-ups
        // of A, A, B, A, C return 3, 3, 4, 3, 6: the second A repeats its predecessor and costs
        // nothing, the third uses up 5.
        std::int32_t candidate = counter++;
        auto [it, inserted] = ids.try_emplace(key, candidate);
        isNew = inserted;
        previousKey = key;
        previousId = it->second;
        havePrevious = true;
        return it->second;
    }

    std::int32_t EnsureLibrary() {
        // 0 means not yet written; no id can be 0, as the counter starts at 1. The record goes
        // straight to the output, so callers must come here before the first byte of their own
        // record.
        if (libraryId == 0) {
            bool isNew = false;
            // A library look-up is always of a fresh object in BinaryFormatter, so it takes a new id.
            libraryId = Lookup({KeyTag::Library, &libraryId}, isNew);
            Byte(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
            Int32(libraryId);
            String(options.libraryName);
        }
        return libraryId;
    }

    static bool NeedsLibrary(const TypeRef& type) {
        return type.kind == TypeKind::Class || (type.kind != TypeKind::Primitive && type.kind != TypeKind::String &&
                                                type.elementKind == TypeKind::Class);
    }

    void WriteObjectRecord(const Object& object, std::int32_t id) {
        switch (object.kind) {
        case Object::Kind::Class: WriteClassRecord(object, id); break;
        case Object::Kind::List: WriteListRecord(object, id); break;
        case Object::Kind::Array: WriteItemsRecord(object.element, object.values, id, false); break;
        }
    }

    void WriteClassRecord(const Object& object, std::int32_t id) {
        if (!object.layout) throw std::invalid_argument("class object without layout");
        const ClassLayout& layout = *object.layout;
        if (object.values.size() != layout.members.size())
            throw std::invalid_argument("class " + layout.name + ": value count differs from member count");
        std::int32_t library = EnsureLibrary();
        std::int32_t metadataId = FindClassMetadata(object.layout);
        if (metadataId != 0) {
            // An earlier record described this class, so a reader takes the member names and types
            // from there and needs only the two ids.
            Byte(static_cast<std::uint8_t>(RecordType::ClassWithId));
            Int32(id);
            Int32(metadataId);
        } else {
            // Later ClassWithId records name the object that carried the description, so this
            // object's own id is what gets stored.
            classMetadata.emplace_back(object.layout, id);
            Byte(static_cast<std::uint8_t>(RecordType::ClassWithMembersAndTypes));
            Int32(id);
            String(layout.name);
            WriteMemberTypes(layout.members);
            Int32(library);
        }
        // The values carry no names, so they must follow in the same order in which
        // WriteMemberTypes listed the members.
        for (std::size_t i = 0; i < layout.members.size(); ++i)
            WriteMemberValue(layout.members[i].type, object.values[i], layout.name, layout.members[i].name);
    }

    std::int32_t FindClassMetadata(const LayoutPtr& layout) {
        // The pointer test is the quick path; comparing contents lets equal layouts that were
        // built separately share one description.
        for (const auto& [known, knownId] : classMetadata)
            if (known == layout || *known == *layout) return knownId;
        return 0;
    }

    void WriteMemberTypes(const std::vector<MemberInfo>& members) {
        Int32(static_cast<std::int32_t>(members.size()));
        // The format wants all names, then all type codes, then all details, so these loops cannot
        // be merged.
        for (const MemberInfo& member : members) String(member.name);
        for (const MemberInfo& member : members) Byte(static_cast<std::uint8_t>(WireBinaryType(member.type)));
        for (const MemberInfo& member : members) WriteAdditionalInfo(member.type);
    }

    // The code tells a reader which details follow, so it must agree with WriteAdditionalInfo: a
    // primitive code after PrimitiveArray, a name and library id after Class, nothing after String
    // or StringArray.
    static BinaryType WireBinaryType(const TypeRef& type) {
        switch (type.kind) {
        case TypeKind::Primitive: return BinaryType::Primitive;
        case TypeKind::String: return BinaryType::String;
        case TypeKind::Class: return BinaryType::Class;
        case TypeKind::List: return BinaryType::SystemClass;
        case TypeKind::Array:
            switch (type.elementKind) {
            case TypeKind::String: return BinaryType::StringArray;
            case TypeKind::Primitive: return BinaryType::PrimitiveArray;
            default: return BinaryType::Class;  // "T[]" of the game library
            }
        }
        throw std::invalid_argument("bad type");
    }

    void WriteAdditionalInfo(const TypeRef& type) {
        switch (type.kind) {
        case TypeKind::Primitive: Byte(static_cast<std::uint8_t>(type.primitive)); break;
        case TypeKind::String: break;
        case TypeKind::Class:
            String(type.className);
            Int32(EnsureLibraryId());
            break;
        case TypeKind::List: String(ListTypeName(type.Element(), options.libraryName)); break;
        case TypeKind::Array:
            if (type.elementKind == TypeKind::Primitive) Byte(static_cast<std::uint8_t>(type.primitive));
            if (type.elementKind == TypeKind::Class) {
                String(type.className + "[]");
                Int32(EnsureLibraryId());
            }
            break;
        }
    }

    // Member type infos may only name a library already written; records write it before their header.
    std::int32_t EnsureLibraryId() {
        // Writing the library at this point would drop a whole record into the middle of an
        // unfinished header.
        if (libraryId == 0) throw std::logic_error("library record not yet written");
        return libraryId;
    }

    void WriteListRecord(const Object& list, std::int32_t id) {
        const TypeRef itemsType = TypeRef::ArrayOf(list.element);
        // Only a List of a class needs the library, because its _items member is described as an
        // array of that class.
        if (NeedsLibrary(itemsType)) EnsureLibrary();
        std::string typeName = ListTypeName(list.element, options.libraryName);
        auto known = listMetadata.find(typeName);
        if (known != listMetadata.end()) {
            Byte(static_cast<std::uint8_t>(RecordType::ClassWithId));
            Int32(id);
            Int32(known->second);
        } else {
            Byte(static_cast<std::uint8_t>(RecordType::SystemClassWithMembersAndTypes));
            Int32(id);
            String(typeName);
            WriteMemberTypes({{"_items", itemsType},
                              {"_size", TypeRef::Primitive(PrimitiveType::Int32)},
                              {"_version", TypeRef::Primitive(PrimitiveType::Int32)}});
            listMetadata.emplace(std::move(typeName), id);
        }
        for (const Value& entry : list.values)
            if (!ValueMatchesType(entry, list.element))
                throw std::invalid_argument("list entry does not match " + list.element.ToString());
        bool isNew = false;
        std::int32_t itemsId;
        if (list.values.empty()) {
            // Every empty List of one entry type shares the type's one empty array.
            auto [slot, inserted] = emptyArrayTokens.try_emplace(list.element.ToString(), list.element);
            // The token's address is the identity and is queued as well; std::map never moves its
            // nodes, so both uses stay valid as more entry types are added.
            itemsId = Lookup({KeyTag::EmptyItems, &slot->second}, isNew);
            if (isNew) queue.push_back({Pending::Kind::EmptyItems, nullptr, itemsId, &slot->second});
        } else {
            itemsId = Lookup({KeyTag::ListItems, &list}, isNew);
            if (isNew) queue.push_back({Pending::Kind::ListItems, &list, itemsId, nullptr});
        }
        Byte(static_cast<std::uint8_t>(RecordType::MemberReference));
        Int32(itemsId);
        // The true entry count, which can be below the array's length: 5 entries sit in an array
        // of 8.
        Int32(static_cast<std::int32_t>(list.values.size()));
        Int32(static_cast<std::int32_t>(list.values.size()));  // _version: one change per Add
    }

    // An array record; a List's array is padded to the List's capacity.
    void WriteItemsRecord(const TypeRef& element, const std::vector<Value>& values, std::int32_t id, bool asListItems) {
        const std::size_t length =
            asListItems ? static_cast<std::size_t>(ListCapacityAfterAdds(values.size())) : values.size();
        if (length > 0x7FFFFFFF) throw std::invalid_argument("array too long");
        switch (element.kind) {
        case TypeKind::Primitive: {
            Byte(static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive));
            Int32(id);
            Int32(static_cast<std::int32_t>(length));
            Byte(static_cast<std::uint8_t>(element.primitive));
            for (const Value& value : values) WritePrimitive(element.primitive, value, "array entry");
            // A primitive array has no null records, so its free slots are written out as zeros: 3
            // of them for a List of 5 entries.
            const Value zero = ZeroValue(element.primitive);
            for (std::size_t i = values.size(); i < length; ++i) WritePrimitive(element.primitive, zero, "array entry");
            return;
        }
        case TypeKind::String:
            Byte(static_cast<std::uint8_t>(RecordType::ArraySingleString));
            Int32(id);
            Int32(static_cast<std::int32_t>(length));
            break;
        case TypeKind::Class: {
            std::int32_t library = EnsureLibrary();
            Byte(static_cast<std::uint8_t>(RecordType::BinaryArray));
            Int32(id);
            Byte(static_cast<std::uint8_t>(BinaryArrayType::Single));
            Int32(1);  // rank
            Int32(static_cast<std::int32_t>(length));
            Byte(static_cast<std::uint8_t>(BinaryType::Class));
            String(element.className);  // the element's own name, without "[]"
            Int32(library);
            break;
        }
        default: throw std::invalid_argument("arrays hold primitives, strings or classes only");
        }
        // Nulls are only counted here and go out as one run just before the next non-null value.
        std::size_t nullRun = 0;
        for (const Value& value : values) {
            if (IsNull(value)) {
                ++nullRun;
                continue;
            }
            WriteNullRun(nullRun);
            nullRun = 0;
            WriteReferenceValue(element, value, "array", "entry");
        }
        // Trailing nulls and padding merge into one run: 5 strings with a null last have capacity
        // 8, so 1 + 3 = 4 nulls become a single record.
        WriteNullRun(nullRun + (length - values.size()));
    }

    // Picks the shortest form: one byte for a single null, two bytes for 2 to 255, five from 256
    // up. A run of zero writes nothing, so callers need no test.
    void WriteNullRun(std::size_t count) {
        if (count == 0) return;
        if (count == 1) {
            Byte(static_cast<std::uint8_t>(RecordType::ObjectNull));
        } else if (count < 256) {
            Byte(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256));
            Byte(static_cast<std::uint8_t>(count));
        } else {
            Byte(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple));
            Int32(static_cast<std::int32_t>(count));
        }
    }

    void WriteMemberValue(const TypeRef& type, const Value& value, const std::string& owner,
                          const std::string& member) {
        if (type.kind == TypeKind::Primitive) {
            // WritePrimitive makes the same test, but only here can the message name the class and
            // the member.
            if (ZeroValue(type.primitive).index() != value.index())
                throw std::invalid_argument(owner + "." + member + ": value does not match " + type.ToString());
            WritePrimitive(type.primitive, value, "member");
            return;
        }
        // Unlike array entries, null members are not gathered into runs; each gets its own record.
        if (IsNull(value)) {
            Byte(static_cast<std::uint8_t>(RecordType::ObjectNull));
            return;
        }
        WriteReferenceValue(type, value, owner, member);
    }

    // A non-null string (inline the first time) or object (always a reference; its record comes later).
    void WriteReferenceValue(const TypeRef& type, const Value& value, std::string_view owner, std::string_view member) {
        // Stops a mismatch before the value takes an id or writes a byte.
        if (!ValueMatchesType(value, type))
            throw std::invalid_argument(std::string(owner) + "." + std::string(member) + ": value does not match " +
                                        type.ToString());
        bool isNew = false;
        if (type.kind == TypeKind::String) {
            const std::string& text = std::get<std::string>(value);
            // Equal texts share one map node, and the address of its key is their identity. A
            // rehash does not move the nodes of an unordered_map, so the pointer stays good.
            auto [it, inserted] = strings.try_emplace(text, 0);
            std::int32_t id = Lookup({KeyTag::String, &it->first}, isNew);
            if (isNew) {
                Byte(static_cast<std::uint8_t>(RecordType::BinaryObjectString));
                Int32(id);
                String(text);
            } else {
                Byte(static_cast<std::uint8_t>(RecordType::MemberReference));
                Int32(id);
            }
            return;
        }
        const Object* object = std::get<ObjectPtr>(value).get();
        std::int32_t id = Lookup({KeyTag::Object, object}, isNew);
        // Only the first look-up queues the object, so a shared one is written once and cycles
        // end: if A holds B and B holds A, B's member just repeats A's id.
        if (isNew) queue.push_back({Pending::Kind::Object, object, id, nullptr});
        Byte(static_cast<std::uint8_t>(RecordType::MemberReference));
        Int32(id);
    }

    void WritePrimitive(PrimitiveType type, const Value& value, const char* where) {
        if (ZeroValue(type).index() != value.index())
            throw std::invalid_argument(std::string(where) + ": value does not match primitive type");
        std::visit(
            [this](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool>) {
                    Byte(v ? 1 : 0);
                } else if constexpr (std::is_arithmetic_v<V>) {
                    unsigned char bytes[sizeof(V)];
                    std::memcpy(bytes, &v, sizeof(V));
                    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(V));
                    out.insert(out.end(), bytes, bytes + sizeof(V));
                }
            },
            value);
    }

    void Byte(std::uint8_t b) { out.push_back(b); }
    void Int32(std::int32_t v) {
        std::uint32_t u = static_cast<std::uint32_t>(v);
        // Shifting puts the low byte first whatever the host's byte order; -1 becomes four 0xFF
        // bytes.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    // LengthPrefixedString: the UTF-8 byte count, seven bits per byte, low group first.
    void String(std::string_view text) {
        if (text.size() > 0x7FFFFFFF) throw std::invalid_argument("string too long");
        std::uint32_t n = static_cast<std::uint32_t>(text.size());
        // The body runs at least once, so an empty text still writes its zero length byte. A set
        // high bit says that more follows: 300 = 2 * 128 + 44 gives 0xAC, 0x02.
        do {
            std::uint8_t b = n & 0x7F;
            n >>= 7;
            Byte(n ? b | 0x80 : b);
        } while (n);
        out.insert(out.end(), text.begin(), text.end());
    }

    const WriterOptions& options;
    std::vector<std::uint8_t> out;
    std::int32_t counter = 1;
    std::unordered_map<Key, std::int32_t, KeyHash> ids;
    bool havePrevious = false;
    Key previousKey{KeyTag::Object, nullptr};
    std::int32_t previousId = 0;
    std::int32_t libraryId = 0;
    std::deque<Pending> queue;
    std::vector<std::pair<LayoutPtr, std::int32_t>> classMetadata;
    std::map<std::string, std::int32_t> listMetadata;
    std::map<std::string, TypeRef> emptyArrayTokens;
    std::unordered_map<std::string, std::int32_t> strings;
};

}  // namespace

// A fresh writer for every call starts the ids at 1 again, and an exception discards the partial
// output along with it.
std::vector<std::uint8_t> WriteGraph(const ObjectPtr& root, const WriterOptions& options) {
    return Writer(options).Run(root);
}

}  // namespace engine::nrbf
