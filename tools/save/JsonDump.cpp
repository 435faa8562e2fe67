// JSON output of object graphs. Floats use the shortest text that reads back to the same value.
#include "tools/save/JsonDump.h"

#include <charconv>
#include <cmath>
#include <unordered_map>

namespace carromsave {

using engine::nrbf::Object;
using engine::nrbf::ObjectPtr;
using engine::nrbf::Value;

namespace {

void AppendString(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", c);
          out += buf;
        } else {
          out += static_cast<char>(c);  // the reader has checked the UTF-8
        }
    }
  }
  out += '"';
}

template <class F>
void AppendFloat(std::string& out, F value) {
  // JSON has no NaN or infinities; they are written as strings so nothing is lost.
  if (std::isnan(value)) { out += "\"NaN\""; return; }
  if (std::isinf(value)) { out += value > 0 ? "\"Infinity\"" : "\"-Infinity\""; return; }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

class Dumper {
 public:
  explicit Dumper(std::size_t maxBytes) : maxBytes(maxBytes) {}

  // Upper bound of the text length, saturating at maxBytes + 1; the reader has ruled out cycles.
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

  void Object_(std::string& out, const Object& object) {
    if (object.kind != Object::Kind::Class) {
      out += '[';
      for (std::size_t i = 0; i < object.values.size(); ++i) {
        if (i) out += ", ";
        Value_(out, object.values[i]);
      }
      out += ']';
      return;
    }
    out += "{\"class\": ";
    AppendString(out, object.layout->name);
    out += ", \"members\": {";
    for (std::size_t i = 0; i < object.values.size(); ++i) {
      if (i) out += ", ";
      AppendString(out, object.layout->members[i].name);
      out += ": ";
      Value_(out, object.values[i]);
    }
    out += "}}";
  }

  void Value_(std::string& out, const Value& value) {
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::monostate>) out += "null";
          else if constexpr (std::is_same_v<V, bool>) out += v ? "true" : "false";
          else if constexpr (std::is_same_v<V, std::string>) AppendString(out, v);
          else if constexpr (std::is_same_v<V, ObjectPtr>) v ? Object_(out, *v) : void(out += "null");
          else if constexpr (std::is_floating_point_v<V>) AppendFloat(out, v);
          else out += std::to_string(static_cast<std::conditional_t<std::is_signed_v<V>, long long, unsigned long long>>(v));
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
  std::string out;
  dumper.Object_(out, *root);
  out += '\n';
  return out;
}

}  // namespace carromsave
