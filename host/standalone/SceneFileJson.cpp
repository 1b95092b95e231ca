// Checked access to the JSON values of a scene file.
#include "host/standalone/SceneFileJson.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "host/standalone/Cp1251.h"

namespace {

const char* TypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::binary: return "a packed array";
    default: return "an unexpected value";
  }
}

}  // namespace

// Only the first failure is kept. Later calls leave error_ as it is, so the message names the
// place where reading first went wrong even while the callers keep answering false on the way out.
// An example message is "a.scene.json: $.nodes[2].id: expected a string, found a number".
bool JsonReader::Fail(const std::string& path, const std::string& reason) {
  if (error_.empty()) error_ = file_ + ": " + path + ": " + reason;
  return false;
}

// Each key is looked up in allowed by a linear scan, and the first key not there fails at its own
// path, e.g. $.nodes[0].colour. This only refuses keys: a key that is needed but absent is each
// caller's own check. An empty allowed list accepts only an empty object.
bool JsonReader::Object(const Json& j, const std::string& path, std::initializer_list<const char*> allowed) {
  if (!j.is_object()) return Fail(path, std::string("expected an object, found ") + TypeName(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* a : allowed)
      if (it.key() == a) { known = true; break; }
    if (!known) return Fail(Key(path, it.key()), "unknown key \"" + it.key() + "\"");
  }
  return true;
}

// The default size SIZE_MAX accepts an array of any length; any other size demands exactly that
// many elements.
bool JsonReader::Array(const Json& j, const std::string& path, size_t size) {
  if (!j.is_array()) return Fail(path, std::string("expected an array, found ") + TypeName(j));
  if (size != SIZE_MAX && j.size() != size)
    return Fail(path, "expected " + std::to_string(size) + " elements, found " + std::to_string(j.size()));
  return true;
}

// An integer is also accepted and is converted to a double. NaN and the infinities, which a
// MessagePack document can carry, are refused.
bool JsonReader::Number(const Json& j, const std::string& path, double& out) {
  if (!j.is_number()) return Fail(path, std::string("expected a number, found ") + TypeName(j));
  const double v = j.get<double>();
  if (!std::isfinite(v)) return Fail(path, "the number is not finite");
  out = v;
  return true;
}

// Being finite as a double is not enough. 1e39, for example, would become an infinite float, so
// any magnitude above the largest float fails here.
bool JsonReader::Float(const Json& j, const std::string& path, float& out) {
  double v = 0;
  if (!Number(j, path, v)) return false;
  if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    return Fail(path, "the number is out of the range of a 32-bit float");
  out = static_cast<float>(v);
  return true;
}

bool JsonReader::Int(const Json& j, const std::string& path, std::int64_t min, std::int64_t max, std::int64_t& out) {
  if (!j.is_number()) return Fail(path, std::string("expected an integer, found ") + TypeName(j));
  std::int64_t v = 0;
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return Fail(path, "the integer is out of range");
    v = static_cast<std::int64_t>(u);
  } else if (j.is_number_integer()) {
    v = j.get<std::int64_t>();
  } else {
    const double d = j.get<double>();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return Fail(path, "expected an integer");
    v = static_cast<std::int64_t>(d);
  }
  if (v < min || v > max)
    return Fail(path, "the integer " + std::to_string(v) + " is out of the range " + std::to_string(min) + " to " +
                          std::to_string(max));
  out = v;
  return true;
}

// The int bounds are widened for the 64-bit check. Narrowing back to int therefore cannot lose
// anything, because v already lies within [min, max].
bool JsonReader::Int(const Json& j, const std::string& path, int min, int max, int& out) {
  std::int64_t v = 0;
  if (!Int(j, path, static_cast<std::int64_t>(min), static_cast<std::int64_t>(max), v)) return false;
  out = static_cast<int>(v);
  return true;
}

bool JsonReader::Bool(const Json& j, const std::string& path, bool& out) {
  if (!j.is_boolean()) return Fail(path, std::string("expected true or false, found ") + TypeName(j));
  out = j.get<bool>();
  return true;
}

// The string is taken byte for byte; Text does the code-page conversion.
bool JsonReader::Utf8(const Json& j, const std::string& path, std::string& out) {
  if (!j.is_string()) return Fail(path, std::string("expected a string, found ") + TypeName(j));
  out = j.get<std::string>();
  return true;
}

// A failed conversion is reported at the string's own path.
bool JsonReader::Text(const Json& j, const std::string& path, std::string& out) {
  std::string utf8;
  if (!Utf8(j, path, utf8)) return false;
  if (!Utf8ToCp1251(utf8, out)) return Fail(path, "the text holds a character outside code page 1251");
  return true;
}

// Exactly three elements are required. Each is read as a float at its indexed path, e.g. $.pos[1],
// so the error points at the element. out is written element by element, so after a failure it may
// hold the earlier elements.
bool JsonReader::Point(const Json& j, const std::string& path, Point3& out) {
  if (!Array(j, path, 3)) return false;
  for (size_t i = 0; i < 3; ++i)
    if (!Float(j[i], Index(path, i), out[static_cast<int>(i)])) return false;
  return true;
}

// The four floats go to out[0] to out[3] in the order they are written, and then Rotation checks
// and normalises them.
bool JsonReader::Quaternion(const Json& j, const std::string& path, Quat& out) {
  if (!Array(j, path, 4)) return false;
  for (size_t i = 0; i < 4; ++i)
    if (!Float(j[i], Index(path, i), out[static_cast<int>(i)])) return false;
  return Rotation(path, out);
}

// A length below 1e-6 has no direction to normalise to, so it fails. A quaternion within 1e-4 of
// unit length is kept exactly as read; any other is scaled to unit length.
bool JsonReader::Rotation(const std::string& path, Quat& q) {
  if (q.Length() < 1e-6f) return Fail(path, "the rotation quaternion has no length");
  if (std::fabs(q.Length() - 1.0f) > 1e-4f) q.Normalize();
  return true;
}

// The twelve floats are read row by row, three to a row: element i goes to row i / 3, column i %
// 3. Element 10, for example, lands in row 3, column 1.
bool JsonReader::Matrix(const Json& j, const std::string& path, Matrix3& out) {
  if (!Array(j, path, 12)) return false;
  for (size_t i = 0; i < 12; ++i) {
    float v = 0;
    if (!Float(j[i], Index(path, i), v)) return false;
    out[static_cast<int>(i / 3)][static_cast<int>(i % 3)] = v;
  }
  return true;
}

// The key must be one to four decimal digits with no sign or spaces, so stoi can neither throw nor
// overflow and the value is at most 9999. Leading zeros pass: "007" reads as 7. A value above max
// fails at the key's path.
bool JsonReader::SlotKey(const std::string& key, const std::string& path, int max, int& out) {
  if (key.empty() || key.size() > 4 || key.find_first_not_of("0123456789") != std::string::npos)
    return Fail(Key(path, key), "the key \"" + key + "\" is not a slot number");
  out = std::stoi(key);
  if (out > max) return Fail(Key(path, key), "the slot number " + key + " is above " + std::to_string(max));
  return true;
}

// The reference's 16 bytes are the offset and then the size, each copied as a 64-bit integer in
// the machine's order, with kPackedRefType as the binary subtype.
Json PackedRef(std::uint64_t offset, std::uint64_t size) {
  std::vector<std::uint8_t> bytes(16);
  std::memcpy(bytes.data(), &offset, 8);
  std::memcpy(bytes.data() + 8, &size, 8);
  return Json::binary(std::move(bytes), kPackedRefType);
}

// The subtype and the exact 16-byte length are checked before anything is copied, so any other
// binary value answers false and leaves offset and size untouched.
bool ReadPackedRef(const Json& j, std::uint64_t& offset, std::uint64_t& size) {
  if (!j.is_binary()) return false;
  const Json::binary_t& bytes = j.get_binary();
  if (!bytes.has_subtype() || bytes.subtype() != kPackedRefType || bytes.size() != 16) return false;
  std::memcpy(&offset, bytes.data(), 8);
  std::memcpy(&size, bytes.data() + 8, 8);
  return true;
}

bool JsonReader::PackedWords(const Json& j, const std::string& path, size_t per, std::vector<std::uint32_t>& out) {
  if (!j.is_binary()) return Fail(path, std::string("expected a packed array, found ") + TypeName(j));
  std::uint64_t offset = 0, size = 0;
  if (!ReadPackedRef(j, offset, size)) return Fail(path, "the packed array is no reference to packed bytes");
  // The offset is checked against the packed bytes first, and the size only against what remains
  // after it, so offset + size is never computed where it could overflow.
  if (offset > packed_.size() || size > packed_.size() - offset)
    return Fail(path, "the packed array's " + std::to_string(size) + " bytes at " + std::to_string(offset) +
                          " lie outside the " + std::to_string(packed_.size()) + " packed bytes");
  // The size must cover whole elements of per 4-byte words. With per 14, a size of 112 is two
  // keys, while a size of 100 fails.
  if (size % (4 * per) != 0)
    return Fail(path, "the packed array's " + std::to_string(size) + " bytes are no whole number of elements");
  if (size != 0) {
    // The ranges read so far do not overlap; this one must not meet its neighbours either.
    const auto next = claimed_.lower_bound(offset);
    if ((next != claimed_.end() && next->first < offset + size) ||
        (next != claimed_.begin() && std::prev(next)->second > offset))
      return Fail(path, "the packed array's bytes at " + std::to_string(offset) + " overlap another packed array's");
    claimed_.emplace_hint(next, offset, offset + size);
    // Because claimed ranges never overlap, claimedSize_ equals the number of packed bytes
    // covered, which is what AllPackedBytesUsed compares against.
    claimedSize_ += size;
  }
  // An empty array claims no range and copies nothing. Otherwise the bytes are copied unchanged
  // into words in the machine's order.
  out.resize(size / 4);
  if (size != 0) std::memcpy(out.data(), packed_.data() + offset, size);
  return true;
}

// Claimed ranges are disjoint and lie inside the packed bytes, so equal totals mean every packed
// byte belongs to some array, and the subtraction below cannot go negative. A reader of a text
// document has no packed bytes and always passes here.
bool JsonReader::AllPackedBytesUsed(const std::string& path) {
  if (claimedSize_ == packed_.size()) return true;
  return Fail(path, std::to_string(packed_.size() - claimedSize_) + " of the " + std::to_string(packed_.size()) +
                        " packed bytes belong to no packed array");
}

// memcpy moves the bits without the aliasing trouble that a pointer cast would bring.
float JsonReader::WordFloat(std::uint32_t word) {
  float v = 0;
  std::memcpy(&v, &word, 4);
  return v;
}

std::uint32_t JsonReader::FloatWord(float value) {
  std::uint32_t w = 0;
  std::memcpy(&w, &value, 4);
  return w;
}

// The answer points into obj and is null for an absent key.
const Json* JsonReader::Member(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}
