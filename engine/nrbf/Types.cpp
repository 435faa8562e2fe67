// Helpers of the MS-NRBF object model: type names, factories and value checks.
#include "engine/nrbf/Types.h"

#include <cstdio>
#include <stdexcept>

#include "engine/nrbf/Error.h"

namespace engine::nrbf {

// Builds and checks the type descriptions, values and objects that make up an object graph.
// TypeRef factories describe a type, a ClassLayout lists typed members, and NewClass turns a
// layout into an object whose values run parallel to its members. ValueMatchesType later compares
// a stored value with a declared type, relying on ZeroValue to map a primitive to its variant
// alternative. Support for a primitive is decided by a nonzero PrimitiveSize, so the size, name
// and zero-value switches must cover the same set.
bool IsSupportedPrimitive(PrimitiveType type) { return PrimitiveSize(type) != 0; }

std::size_t PrimitiveSize(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte: return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double: return 8;
    default: return 0;  // Char (variable length), Decimal, TimeSpan, DateTime, Null, String
    }
}

std::string_view PrimitiveSystemName(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Boolean: return "System.Boolean";
    case PrimitiveType::Byte: return "System.Byte";
    case PrimitiveType::SByte: return "System.SByte";
    case PrimitiveType::Int16: return "System.Int16";
    case PrimitiveType::UInt16: return "System.UInt16";
    case PrimitiveType::Int32: return "System.Int32";
    case PrimitiveType::UInt32: return "System.UInt32";
    case PrimitiveType::Int64: return "System.Int64";
    case PrimitiveType::UInt64: return "System.UInt64";
    case PrimitiveType::Single: return "System.Single";
    case PrimitiveType::Double: return "System.Double";
    default: return {};
    }
}

TypeRef TypeRef::Primitive(PrimitiveType type) {
    if (!IsSupportedPrimitive(type)) throw std::invalid_argument("unsupported primitive type");
    TypeRef t;
    t.kind = TypeKind::Primitive;
    t.primitive = type;
    return t;
}

TypeRef TypeRef::String() {
    TypeRef t;
    t.kind = TypeKind::String;
    return t;
}

TypeRef TypeRef::Class(std::string name) {
    TypeRef t;
    t.kind = TypeKind::Class;
    t.className = std::move(name);
    return t;
}

// Copies the element's primitive or className and moves its kind into elementKind. Class
// "SPosition" thus becomes kind List, elementKind Class, className still "SPosition".
static TypeRef Container(TypeKind kind, const TypeRef& element) {
    // There is a single elementKind slot, so a nested container would overwrite the inner
    // element's kind.
    if (element.kind == TypeKind::List || element.kind == TypeKind::Array)
        throw std::invalid_argument("lists and arrays hold primitives, strings or classes only");
    TypeRef t = element;
    t.kind = kind;
    t.elementKind = element.kind;
    return t;
}

TypeRef TypeRef::ListOf(const TypeRef& element) { return Container(TypeKind::List, element); }
TypeRef TypeRef::ArrayOf(const TypeRef& element) { return Container(TypeKind::Array, element); }

TypeRef TypeRef::Element() const {
    TypeRef t = *this;
    t.kind = elementKind;
    // Back to the default, so that the result compares equal to a TypeRef made by the plain
    // factories; operator== looks at every field, even those the kind does not use.
    t.elementKind = TypeKind::Primitive;
    return t;
}

std::string TypeRef::ToString() const {
    switch (kind) {
    // Drops the seven characters of "System.", giving "Int32" from "System.Int32". The primitive
    // must be a supported one, because substr throws on an empty name.
    case TypeKind::Primitive: return std::string(PrimitiveSystemName(primitive).substr(7));
    case TypeKind::String: return "String";
    case TypeKind::Class: return className;
    case TypeKind::List: return "List<" + Element().ToString() + ">";
    case TypeKind::Array: return Element().ToString() + "[]";
    }
    return "?";
}

// The result also indexes Object::values, which follows the same order. Matching is case-sensitive
// and the first of two equal names wins.
int ClassLayout::IndexOf(std::string_view memberName) const {
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].name == memberName) return static_cast<int>(i);
    return -1;
}

bool IsNull(const Value& value) { return std::holds_alternative<std::monostate>(value); }

// The exact type of each literal matters: a Value carries no PrimitiveType, so its alternative is
// the sole record of which primitive it holds.
Value ZeroValue(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Boolean: return false;
    case PrimitiveType::Byte: return std::uint8_t{0};
    case PrimitiveType::SByte: return std::int8_t{0};
    case PrimitiveType::Int16: return std::int16_t{0};
    case PrimitiveType::UInt16: return std::uint16_t{0};
    case PrimitiveType::Int32: return std::int32_t{0};
    case PrimitiveType::UInt32: return std::uint32_t{0};
    case PrimitiveType::Int64: return std::int64_t{0};
    case PrimitiveType::UInt64: return std::uint64_t{0};
    case PrimitiveType::Single: return 0.0f;
    case PrimitiveType::Double: return 0.0;
    default: return std::monostate{};
    }
}

bool ValueMatchesType(const Value& value, const TypeRef& type) {
    switch (type.kind) {
    // Compares alternatives, not numbers: Int32 is index 6, so an int64_t is refused even if its
    // value would fit. Null is index 0 and fails for supported primitives.
    case TypeKind::Primitive: return ZeroValue(type.primitive).index() == value.index();
    case TypeKind::String: return IsNull(value) || std::holds_alternative<std::string>(value);
    default: break;
    }
    if (IsNull(value)) return true;
    const ObjectPtr* object = std::get_if<ObjectPtr>(&value);
    // Null is expressed by monostate; an ObjectPtr that is itself empty does not match.
    if (!object || !*object) return false;
    const Object& o = **object;
    switch (type.kind) {
    // Classes match by name alone, without comparing members. Lists and arrays below compare the
    // element type but do not visit their entries.
    case TypeKind::Class: return o.kind == Object::Kind::Class && o.layout && o.layout->name == type.className;
    case TypeKind::List: return o.kind == Object::Kind::List && o.element == type.Element();
    case TypeKind::Array: return o.kind == Object::Kind::Array && o.element == type.Element();
    default: return false;
    }
}

// The layout must not be null. Primitives start at zero because ValueMatchesType refuses null for
// them.
ObjectPtr Object::NewClass(LayoutPtr layout) {
    auto object = std::make_shared<Object>();
    object->kind = Kind::Class;
    object->values.reserve(layout->members.size());
    for (const MemberInfo& member : layout->members)
        object->values.push_back(member.type.kind == TypeKind::Primitive ? ZeroValue(member.type.primitive) : Value{});
    // Moved last, since the loop above still reads the members through it.
    object->layout = std::move(layout);
    return object;
}

ObjectPtr Object::NewList(const TypeRef& element) {
    auto object = std::make_shared<Object>();
    object->kind = Kind::List;
    object->element = element;
    return object;
}

ObjectPtr Object::NewArray(const TypeRef& element) {
    auto object = std::make_shared<Object>();
    object->kind = Kind::Array;
    object->element = element;
    return object;
}

const Value* Object::Member(std::string_view name) const {
    if (kind != Kind::Class || !layout) return nullptr;
    int index = layout->IndexOf(name);
    // values can be resized independently of the layout, hence the second bound. The returned
    // pointer lasts until values reallocates.
    return index < 0 || static_cast<std::size_t>(index) >= values.size() ? nullptr : &values[index];
}

Value* Object::Member(std::string_view name) {
    return const_cast<Value*>(static_cast<const Object*>(this)->Member(name));
}

void TypeRegistry::Add(LayoutPtr layout) {
    std::string name = layout->name;
    // Replacing an entry leaves existing objects intact, as each shares ownership of the layout it
    // was built with.
    classes[std::move(name)] = std::move(layout);
}

// Points at the map's own entry, which stays put when other classes are added; re-adding this name
// changes what it points to.
const LayoutPtr* TypeRegistry::Find(std::string_view name) const {
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : &it->second;
}

// An Int32 element yields the prefix, then "System.Int32, ", the core library name and "]]".
// libraryName is used for class elements alone.
std::string ListTypeName(const TypeRef& element, std::string_view libraryName) {
    std::string name(kListTypePrefix);
    switch (element.kind) {
    case TypeKind::String:
        name += "System.String, ";
        name += kCoreLibraryName;
        break;
    case TypeKind::Primitive:
        name += PrimitiveSystemName(element.primitive);
        name += ", ";
        name += kCoreLibraryName;
        break;
    case TypeKind::Class:
        name += element.className;
        name += ", ";
        name += libraryName;
        break;
    default: throw std::invalid_argument("lists hold primitives, strings or classes only");
    }
    name += "]]";
    return name;
}

std::string Error::ToString() const {
    if (!offset) return message;
    // Fits the longest 64-bit offset: 20 decimal and 16 hex digits plus the fixed text. Offset 26
    // gives "at byte 26 (0x1A): ".
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "at byte %zu (0x%zX): ", *offset, *offset);
    return prefix + message;
}

}  // namespace engine::nrbf
