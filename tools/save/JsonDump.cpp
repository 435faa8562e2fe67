// JSON output of object graphs through nlohmann/json. Floats use the shortest text that reads back to the same value.
#include "tools/save/JsonDump.h"

#include <charconv>
#include <cmath>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace carromsave {

using engine::nrbf::Object;
using engine::nrbf::ObjectPtr;
using engine::nrbf::Value;

namespace {

using Json = nlohmann::ordered_json;

// JSON has no NaN or infinities: they are written as strings so nothing is lost. A float is written as the
// shortest decimal that reads back to the same float ("0.1", not the double nearest 0.1f).
template <class F>
Json FloatJson(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if constexpr (std::is_same_v<F, float>) {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
        double shortest = 0;
        std::from_chars(buf, end, shortest);
        return shortest;
    } else {
        return value;
    }
}

class Dumper {
public:
    explicit Dumper(std::size_t limit) : maxBytes(limit) {}

    // About the text length (a bound up to indentation), saturating at maxBytes + 1; the reader has ruled out cycles.
    std::size_t Measure(const Object& object) {
        if (auto it = sizes.find(&object); it != sizes.end()) return it->second;
        std::size_t total = 64 + (object.layout ? object.layout->name.size() : 0);
        for (std::size_t i = 0; i < object.values.size() && total <= maxBytes; ++i) {
            const Value& value = object.values[i];
            if (object.layout && i < object.layout->members.size()) total += object.layout->members[i].name.size() + 4;
            if (const auto* text = std::get_if<std::string>(&value)) total += text->size() * 6 + 3;
            else if (const auto* child = std::get_if<ObjectPtr>(&value)) total += *child ? Measure(**child) : 5;
            else total += 32;
        }
        total = std::min(total, maxBytes + 1);
        sizes[&object] = total;
        return total;
    }

    Json ObjectJson(const Object& object) {
        if (object.kind != Object::Kind::Class) {
            Json list = Json::array();
            for (const Value& value : object.values) list.push_back(ValueJson(value));
            return list;
        }
        Json members = Json::object();
        for (std::size_t i = 0; i < object.values.size(); ++i)
            members[object.layout->members[i].name] = ValueJson(object.values[i]);
        return Json{{"class", object.layout->name}, {"members", std::move(members)}};
    }

    Json ValueJson(const Value& value) {
        return std::visit(
            [&](const auto& v) -> Json {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>) return nullptr;
                else if constexpr (std::is_same_v<V, ObjectPtr>) return v ? ObjectJson(*v) : Json(nullptr);
                else if constexpr (std::is_floating_point_v<V>) return FloatJson(v);
                else return v;  // bool, whole numbers, text (the reader has checked its UTF-8)
            },
            value);
    }

private:
    std::size_t maxBytes;
    std::unordered_map<const Object*, std::size_t> sizes;
};

}  // namespace

std::optional<std::string> DumpJson(const ObjectPtr& root, std::size_t maxBytes) {
    Dumper dumper(maxBytes);
    if (!root || dumper.Measure(*root) > maxBytes) return std::nullopt;
    // The measure keeps a huge graph from being built at all; the text itself has the last word on its length.
    std::string text = dumper.ObjectJson(*root).dump(2) + "\n";
    if (text.size() > maxBytes) return std::nullopt;
    return text;
}

}  // namespace carromsave
