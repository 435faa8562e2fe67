// Binds plain record classes to the MS-NRBF object model: each record lists its class name and fields;
// these templates turn records into graphs and back, keeping shared records and lists shared.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/nrbf/Types.h"

namespace carrom {

// An absent string is null in the file, which is not the same as "".
using NullableString = std::optional<std::string>;
// A list field; null when absent. Lists are shared by reference, like records.
template <class T>
using SharedList = std::shared_ptr<std::vector<T>>;

namespace records {

namespace nrbf = engine::nrbf;

// Pairs a member's name in the file with a pointer to the C++ member. The pointer's type M later
// selects the Codec, so a record needs no further type information. The name is a view, so its
// text must outlive the Field; a string literal does.
template <class C, class M>
struct Field {
    std::string_view name;
    M C::*member;
};
// Spelled out for compilers without deduction for aggregates (clang 14).
template <class C, class M>
Field(std::string_view, M C::*) -> Field<C, M>;

// A record names its class (kClassName) and lists its fields in declaration order (Fields()).
template <class T>
concept Record = requires {
    { T::kClassName } -> std::convertible_to<std::string_view>;
    T::Fields();
};

// Thrown when a graph does not fit a record; loaders turn it into an error result.
struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Use one context for a whole graph, since sharing is recognised only within it. The type is part
// of the key because a record and its first member can have the same address. Keys are raw
// addresses, so the records must stay alive while the context is in use.
struct WriteContext {
    std::map<std::pair<const void*, std::type_index>, nrbf::ObjectPtr> done;  // keeps sharing
};
// Holds records and lists alike with their type erased. Readers check an object's class or element
// type before looking it up, which keeps the cast back to the concrete type valid. The graph must
// outlive the context, as keys are raw addresses.
struct ReadContext {
    std::unordered_map<const nrbf::Object*, std::shared_ptr<void>> done;  // restores sharing
};

// Left undefined, so a field of an unsupported type fails to compile. A specialization supplies
// Type, ToValue, FromValue and Register.
template <class M>
struct Codec;

// Declared ahead because the record codec calls these functions while they in turn call the codecs
// of a record's fields.
template <Record R>
nrbf::LayoutPtr LayoutOf();
template <Record R>
nrbf::ObjectPtr ToObject(const std::shared_ptr<R>& record, WriteContext& context);
template <Record R>
std::shared_ptr<R> FromObject(const nrbf::ObjectPtr& object, ReadContext& context);
template <Record R>
void RegisterRecord(nrbf::TypeRegistry& registry);

// Matches the stored alternative exactly and converts nothing: an Int32 value read into a float
// field throws. The result refers into the value, so it must not outlive it.
template <class T>
const T& Expect(const nrbf::Value& value, const char* what) {
    if (const T* v = std::get_if<T>(&value)) return *v;
    throw ConversionError(std::string("expected ") + what);
}

// T is the C++ type held in the value and P the type written in the file; the two must correspond.
// Register is empty because a primitive brings in no classes.
template <class T, nrbf::PrimitiveType P>
struct PrimitiveCodec {
    static nrbf::TypeRef Type() { return nrbf::TypeRef::Primitive(P); }
    static nrbf::Value ToValue(T value, WriteContext&) { return value; }
    static T FromValue(const nrbf::Value& value, ReadContext&) { return Expect<T>(value, "a primitive value"); }
    static void Register(nrbf::TypeRegistry&) {}
};

template <>
struct Codec<bool> : PrimitiveCodec<bool, nrbf::PrimitiveType::Boolean> {};
template <>
struct Codec<std::int32_t> : PrimitiveCodec<std::int32_t, nrbf::PrimitiveType::Int32> {};
template <>
struct Codec<float> : PrimitiveCodec<float, nrbf::PrimitiveType::Single> {};

template <>
struct Codec<NullableString> {
    static nrbf::TypeRef Type() { return nrbf::TypeRef::String(); }
    static nrbf::Value ToValue(const NullableString& value, WriteContext&) {
        // An engaged but empty string is written as a string, and only nullopt becomes null, so
        // FromValue can tell them apart.
        return value ? nrbf::Value{*value} : nrbf::Value{};
    }
    static NullableString FromValue(const nrbf::Value& value, ReadContext&) {
        if (nrbf::IsNull(value)) return std::nullopt;
        return Expect<std::string>(value, "a string");
    }
    static void Register(nrbf::TypeRegistry&) {}
};

// Handles null on both sides, so ToObject, which dereferences its record, is not reached with a
// null pointer from here.
template <Record R>
struct Codec<std::shared_ptr<R>> {
    static nrbf::TypeRef Type() { return nrbf::TypeRef::Class(std::string(R::kClassName)); }
    static nrbf::Value ToValue(const std::shared_ptr<R>& value, WriteContext& context) {
        if (!value) return {};
        return ToObject(value, context);
    }
    static std::shared_ptr<R> FromValue(const nrbf::Value& value, ReadContext& context) {
        if (nrbf::IsNull(value)) return nullptr;
        return FromObject<R>(Expect<nrbf::ObjectPtr>(value, "a record"), context);
    }
    static void Register(nrbf::TypeRegistry& registry) { RegisterRecord<R>(registry); }
};

// Works through the element's codec, so lists of primitives, strings, records or further lists
// need no code of their own.
template <class E>
struct Codec<std::shared_ptr<std::vector<E>>> {
    using List = std::vector<E>;
    static nrbf::TypeRef Type() { return nrbf::TypeRef::ListOf(Codec<E>::Type()); }
    static nrbf::Value ToValue(const std::shared_ptr<List>& value, WriteContext& context) {
        if (!value) return {};
        auto key = std::make_pair(static_cast<const void*>(value.get()), std::type_index(typeid(List)));
        if (auto it = context.done.find(key); it != context.done.end()) return it->second;
        auto list = nrbf::Object::NewList(Codec<E>::Type());
        // Entered before the entries are converted, so an entry that leads back to this list gets
        // the same object instead of recursing forever.
        context.done.emplace(key, list);
        list->values.reserve(value->size());
        for (const auto& entry : *value) list->values.push_back(Codec<E>::ToValue(entry, context));
        return list;
    }
    static std::shared_ptr<List> FromValue(const nrbf::Value& value, ReadContext& context) {
        if (nrbf::IsNull(value)) return nullptr;
        const nrbf::ObjectPtr& object = Expect<nrbf::ObjectPtr>(value, "a list");
        // The element type must match exactly, even for an empty list. Testing it before the
        // lookup also ensures that a cached entry really is a List.
        if (object->kind != nrbf::Object::Kind::List || object->element != Codec<E>::Type())
            throw ConversionError("expected " + Type().ToString());
        if (auto it = context.done.find(object.get()); it != context.done.end())
            return std::static_pointer_cast<List>(it->second);
        auto list = std::make_shared<List>();
        // Cached while still empty, so a reference back from one of its own entries resolves to
        // this list, though it may be only partly filled at that moment.
        context.done.emplace(object.get(), list);
        list->reserve(object->values.size());
        for (const nrbf::Value& entry : object->values) list->push_back(Codec<E>::FromValue(entry, context));
        return list;
    }
    static void Register(nrbf::TypeRegistry& registry) { Codec<E>::Register(registry); }
};

// Builds one layout per record type and hands out the same pointer each time, which FromObject
// relies on for its comparison. A record field contributes just its class name through Type(), so
// records that refer to each other don't re-enter this initialisation.
template <Record R>
nrbf::LayoutPtr LayoutOf() {
    static const nrbf::LayoutPtr layout = [] {
        auto built = std::make_shared<nrbf::ClassLayout>();
        built->name = std::string(R::kClassName);
        // The comma fold visits the fields left to right, so member order equals the order in
        // Fields(). ToObject fills its values by the same index.
        std::apply(
            [&](const auto&... field) {
                (built->members.push_back(
                     {std::string(field.name),
                      Codec<std::remove_cvref_t<decltype(std::declval<R&>().*(field.member))>>::Type()}),
                 ...);
            },
            R::Fields());
        return nrbf::LayoutPtr(std::move(built));
    }();
    return layout;
}

// The record must not be null. Two fields holding the same record yield one shared object, because
// the second visit finds the first one's entry.
template <Record R>
nrbf::ObjectPtr ToObject(const std::shared_ptr<R>& record, WriteContext& context) {
    auto key = std::make_pair(static_cast<const void*>(record.get()), std::type_index(typeid(R)));
    if (auto it = context.done.find(key); it != context.done.end()) return it->second;
    auto object = nrbf::Object::NewClass(LayoutOf<R>());
    // Must come before the fields are converted. If A refers to B and B back to A, the inner visit
    // to A ends here with the object still being filled.
    context.done.emplace(key, object);
    std::size_t index = 0;
    std::apply(
        [&](const auto&... field) {
            ((object->values[index++] = Codec<std::remove_cvref_t<decltype((*record).*(field.member))>>::ToValue(
                  (*record).*(field.member), context)),
             ...);
        },
        R::Fields());
    return object;
}

// Rebuilds a record and, through the field codecs, everything it refers to. An object met twice
// gives the same shared_ptr, so sharing and cycles survive the round trip.
template <Record R>
std::shared_ptr<R> FromObject(const nrbf::ObjectPtr& object, ReadContext& context) {
    if (!object || object->kind != nrbf::Object::Kind::Class || object->layout->name != R::kClassName)
        throw ConversionError("expected a " + std::string(R::kClassName) + " record");
    if (auto it = context.done.find(object.get()); it != context.done.end())
        return std::static_pointer_cast<R>(it->second);
    auto record = std::make_shared<R>();
    context.done.emplace(object.get(), record);
    // Compares pointers, not contents. An object that carries this very layout, such as one made
    // by ToObject, is read by position.
    const bool sameOrder = object->layout == LayoutOf<R>();
    std::size_t index = 0;
    std::apply(
        [&](const auto&... field) {
            auto read = [&](const auto& f) {
                using M = std::remove_cvref_t<decltype((*record).*(f.member))>;
                // With another layout, members are found by name: a file listing b before a still
                // fills both correctly. Members the record doesn't list are ignored, while a
                // missing one throws.
                const nrbf::Value* value = sameOrder ? &object->values.at(index) : object->Member(f.name);
                ++index;
                if (!value) throw ConversionError(std::string(R::kClassName) + " has no member " + std::string(f.name));
                (*record).*(f.member) = Codec<M>::FromValue(*value, context);
            };
            (read(field), ...);
        },
        R::Fields());
    return record;
}

// Adds the record before following its fields, so a class that reaches itself, directly or through
// a list, is found by the check above and the recursion ends.
template <Record R>
void RegisterRecord(nrbf::TypeRegistry& registry) {
    if (registry.Find(R::kClassName)) return;
    registry.Add(LayoutOf<R>());
    std::apply(
        [&](const auto&... field) {
            (Codec<std::remove_cvref_t<decltype(std::declval<R&>().*(field.member))>>::Register(registry), ...);
        },
        R::Fields());
}

// The classes a file rooted at R may contain: R and the records its fields reach.
template <Record R>
const nrbf::TypeRegistry& RegistryFor() {
    // Built on the first call for each R and kept afterwards, so the returned reference stays
    // valid for callers to hold.
    static const nrbf::TypeRegistry registry = [] {
        nrbf::TypeRegistry built;
        RegisterRecord<R>(built);
        return built;
    }();
    return registry;
}

}  // namespace records
}  // namespace carrom
