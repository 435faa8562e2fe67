// The object model shared by the MS-NRBF reader and writer: declared member types, class layouts,
// values and objects. Knows nothing of any game; records describe themselves with these types.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::nrbf {

// Wire codes of the format's primitive types. Only the fixed-size numeric ones and Boolean are supported.
enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

bool IsSupportedPrimitive(PrimitiveType type);
std::size_t PrimitiveSize(PrimitiveType type);             // bytes on the wire; 0 when unsupported
std::string_view PrimitiveSystemName(PrimitiveType type);  // "System.Int32"; empty when unsupported

enum class TypeKind : std::uint8_t { Primitive, String, Class, List, Array };

// The declared type of a member, list entry or array element. Lists (the base library's generic List)
// and single-dimension arrays hold primitives, strings or classes; nesting goes no deeper.
struct TypeRef {
    TypeKind kind = TypeKind::Primitive;
    TypeKind elementKind = TypeKind::Primitive;      // List and Array only
    PrimitiveType primitive = PrimitiveType::Int32;  // Primitive, or a primitive element
    std::string className;                           // Class, or a class element

    static TypeRef Primitive(PrimitiveType type);
    static TypeRef String();
    static TypeRef Class(std::string name);
    static TypeRef ListOf(const TypeRef& element);  // element must be Primitive, String or Class
    static TypeRef ArrayOf(const TypeRef& element);
    TypeRef Element() const;  // List and Array only
    bool IsReference() const { return kind != TypeKind::Primitive; }
    std::string ToString() const;  // "Int32", "String", "PlayerObject", "List<SPosition>", "SPosition[]"
    bool operator==(const TypeRef&) const = default;
};

struct MemberInfo {
    std::string name;
    TypeRef type;
    bool operator==(const MemberInfo&) const = default;
};

// A class as the file describes it: its name and its members in the order their values are written.
struct ClassLayout {
    std::string name;
    std::vector<MemberInfo> members;
    int IndexOf(std::string_view memberName) const;  // -1 when absent
    bool operator==(const ClassLayout&) const = default;
};
using LayoutPtr = std::shared_ptr<const ClassLayout>;

struct Object;
using ObjectPtr = std::shared_ptr<Object>;

// std::monostate is the null value. Strings are values; the writer writes equal strings once.
using Value = std::variant<std::monostate, bool, std::uint8_t, std::int8_t, std::int16_t, std::uint16_t, std::int32_t,
                           std::uint32_t, std::int64_t, std::uint64_t, float, double, std::string, ObjectPtr>;

bool IsNull(const Value& value);

// One object of the graph: a class instance, a generic List or an array. Objects are shared by
// pointer; the same pointer twice in a graph is one object in the file.
struct Object {
    enum class Kind : std::uint8_t { Class, List, Array };
    Kind kind = Kind::Class;
    LayoutPtr layout;           // Class: name and members
    TypeRef element;            // List and Array: type of the entries
    std::vector<Value> values;  // Class: one per member, in layout order; List and Array: the entries

    static ObjectPtr NewClass(LayoutPtr layout);  // every member null (or zero for primitives)
    static ObjectPtr NewList(const TypeRef& element);
    static ObjectPtr NewArray(const TypeRef& element);

    const Value* Member(std::string_view name) const;  // nullptr when the class has no such member
    Value* Member(std::string_view name);
};

// The zero value of a primitive type, as the matching Value alternative.
Value ZeroValue(PrimitiveType type);
// True when value holds the alternative that type is stored in (or null, for reference types).
bool ValueMatchesType(const Value& value, const TypeRef& type);

// The classes a reader may build, by name.
class TypeRegistry {
public:
    void Add(LayoutPtr layout);  // replaces a class of the same name
    const LayoutPtr* Find(std::string_view name) const;
    bool Empty() const { return classes.empty(); }

private:
    std::map<std::string, LayoutPtr, std::less<>> classes;
};

// Names the format uses for base-library types.
inline constexpr std::string_view kCoreLibraryName =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
inline constexpr std::string_view kListTypePrefix = "System.Collections.Generic.List`1[[";

// "System.Collections.Generic.List`1[[X, library]]" for a list of element; libraryName is the library of
// a class element.
std::string ListTypeName(const TypeRef& element, std::string_view libraryName);

}  // namespace engine::nrbf
