// The TZ2 reader: header, section placement, and the section bodies it decodes.
#include "TZ2_Export/format/Tz2Reader.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "TZ2_Export/format/ByteCursor.h"

namespace tz2 {

// Indexed like the offsets array in ReadTz2 and the cases in ReadSection, and used to name a
// section in errors and notes.
const char* const kSectionNames[7] = {"materials",   "animation", "meshes",         "camera ports",
                                      "hit meshes",  "parts",     "collision boxes"};

// Each record is a length byte followed by that many bytes, the last one zero; the name is stored
// without it, so length 4 holding "abc" and a zero gives "abc".
bool ReadMaterialSection(ByteCursor& c, MaterialSection& out) {
  const std::uint16_t count = c.U16("material count");
  for (std::uint16_t i = 0; i < count && c.Ok(); ++i) {
    const std::uint8_t length = c.U8("material name length");
    // A zero length is refused before the read, because name.back() below would otherwise be
    // called on an empty vector.
    if (c.Ok() && length == 0) {
      c.Fail("material " + std::to_string(i) + " has an empty name record", 1);
      break;
    }
    std::vector<std::uint8_t> name = c.Bytes(length, "material name");
    if (!c.Ok()) break;
    if (name.back() != 0) {
      c.Fail("material " + std::to_string(i) + " name is not zero-terminated", 0);
      break;
    }
    out.names.emplace_back(name.begin(), name.end() - 1);
  }
  return c.Ok();
}

// Each record's fixed part is 7 bytes (code 1, bone 2, face count 2, vertex count 2). A face then
// takes 6 bytes (three 16-bit indices) and a vertex 12 (three floats).
bool ReadHitMeshSection(ByteCursor& c, std::vector<HitMesh>& out) {
  const std::uint16_t count = c.U16("hit mesh count");
  c.Need(count, 7, "hit meshes");
  for (std::uint16_t i = 0; i < count && c.Ok(); ++i) {
    HitMesh m;
    m.code = c.U8("hit code");
    m.bone = c.U16("hit mesh bone");
    const std::uint16_t faces = c.U16("hit mesh face count");
    const std::uint16_t verts = c.U16("hit mesh vertex count");
    if (!c.Need(faces, 6, "hit mesh faces")) break;
    for (std::uint32_t k = 0; k < 3u * faces; ++k) {
      m.indices.push_back(c.U16("hit mesh face"));
      // The vertex count is read before the faces, so each face index can be checked as it is
      // read.
      if (c.Ok() && m.indices.back() >= verts) {
        c.Fail("hit mesh " + std::to_string(i) + " face index " + std::to_string(m.indices.back()) +
                   " is not below its vertex count " + std::to_string(verts), 0);
      }
    }
    if (!c.Need(verts, 12, "hit mesh vertices")) break;
    for (std::uint32_t k = 0; k < 3u * verts; ++k) m.positions.push_back(c.F32("hit mesh vertex"));
    out.push_back(std::move(m));
  }
  return c.Ok();
}

// 21 bytes per part: a 20-byte name and a kind byte. The count is one byte, so there are at most
// 255 parts.
bool ReadPartsSection(ByteCursor& c, std::vector<Part>& out) {
  const std::uint8_t count = c.U8("part count");
  c.Need(count, 21, "parts");
  for (int i = 0; i < count && c.Ok(); ++i) {
    Part p;
    p.name = c.FixedText(20, "part name");
    p.kind = c.U8("part kind");
    out.push_back(p);
  }
  return c.Ok();
}

// Each box takes 12 bytes of half extents plus 28 bytes per frame (three position floats and four
// rotation floats): with 10 frames, 292 bytes. The 64-bit product keeps a large frame count from
// overflowing.
bool ReadCollisionSection(ByteCursor& c, std::uint16_t frameCount, std::vector<CollisionBox>& out) {
  const std::uint16_t count = c.U16("collision box count");
  if (c.Ok() && count > 16) c.Fail("collision box count " + std::to_string(count) + " is above 16", 0);
  c.Need(count, 12 + 28ull * frameCount, "collision boxes");
  for (std::uint16_t i = 0; i < count && c.Ok(); ++i) {
    CollisionBox b;
    for (float& e : b.halfExtents) e = c.F32("collision box extent");
    b.frames.resize(frameCount);
    for (CollisionBox::Frame& f : b.frames) {
      for (float& t : f.translation) t = c.F32("collision box position");
      for (float& r : f.rotation) r = c.F32("collision box rotation");
    }
    out.push_back(std::move(b));
  }
  return c.Ok();
}

namespace {

// Reads the section bodies this reader knows; returns the end offset of section `index`,
// or 0 when its content is not decoded (its end is then the next section's start).
std::size_t ReadSection(int index, const std::vector<std::uint8_t>& bytes, std::size_t begin,
                        Tz2File& out, std::string& error) {
  // The cursor starts at the section's offset, so its position after a successful read is the
  // section's end.
  ByteCursor c(bytes, begin);
  bool ok = true;
  switch (index) {
    case 0: ok = ReadMaterialSection(c, out.materials); break;
    case 1:
      ok = ReadAnimationSection(c, out.header.frameCount, out.animation);
      // An undecoded section returns 0 without an error, so ReadTz2 takes its end from the next
      // present offset.
      if (ok && !out.animation.decoded) return 0;
      break;
    case 2:
      ok = ReadMeshSection(c, out.header.meshLevelCount, out.meshes);
      if (ok && !out.meshes.decoded) return 0;
      break;
    case 3:
      // The camera section has no count: it ends where the hit mesh section begins.
      ok = ReadCameraSection(c, out.header.frameCount, out.header.flags, out.header.hitMeshOffset, out.camera);
      if (ok && !out.camera.decoded) return 0;
      break;
    case 4: ok = ReadHitMeshSection(c, out.hitMeshes); break;
    case 5: ok = ReadPartsSection(c, out.parts); break;
    case 6: ok = ReadCollisionSection(c, out.header.frameCount, out.collisionBoxes); break;
    default: return 0;
  }
  // Returning 0 here is told apart from an undecoded section only by the error text being
  // non-empty.
  if (!ok) {
    error = std::string(kSectionNames[index]) + " section: " + c.Error();
    return 0;
  }
  return c.Position();
}

}  // namespace

bool ReadTz2(const std::vector<std::uint8_t>& bytes, Tz2File& out, std::string& error) {
  // Resetting `out` first means nothing from an earlier read remains in it when this read fails
  // partway.
  out = Tz2File{};
  out.fileSize = bytes.size();
  if (bytes.size() < kModelHeaderSize) {
    error = "header: the file has " + std::to_string(bytes.size()) + " byte(s), the header needs " +
            std::to_string(kModelHeaderSize);
    return false;
  }
  out.header = ParseHeader(bytes.data());
  const ModelHeader& h = out.header;
  if (h.version != kModelVersion) {
    error = "header: version " + std::to_string(h.version) + ", expected " + std::to_string(kModelVersion);
    return false;
  }
  // A non-finite LOD distance only adds a warning; the file is still read.
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(h.lodDistances[i]))
      out.warnings.push_back("header: LOD distance " + std::to_string(i + 2) + " is not a finite number (" +
                             (std::isnan(h.lodDistances[i]) ? "nan" : h.lodDistances[i] > 0 ? "inf" : "-inf") + ")");
  const std::uint32_t offsets[7] = {h.materialOffset, h.animationOffset, h.meshOffset, h.cameraOffset,
                                    h.hitMeshOffset,  h.partsOffset,     h.collisionOffset};
  // Only animation and camera ports may have offset 0, which marks them as absent.
  const bool optional[7] = {false, true, false, true, false, false, false};
  // Sections must follow one another without gaps, in this fixed order, the first present one
  // starting right after the header: if materials end at 300 and animation is absent, meshes must
  // start at 300.
  std::size_t previous = kModelHeaderSize;
  for (int i = 0; i < 7; ++i) {
    if (offsets[i] == 0 && optional[i]) continue;
    if (offsets[i] < kModelHeaderSize || offsets[i] > bytes.size()) {
      error = std::string("header: ") + kSectionNames[i] + " section offset " + std::to_string(offsets[i]) +
              " lies outside the file (" + std::to_string(bytes.size()) + " bytes)";
      return false;
    }
    if (offsets[i] != previous) {
      error = std::string(kSectionNames[i]) + " section starts at " + std::to_string(offsets[i]) +
              ", but the previous section ends at " + std::to_string(previous);
      return false;
    }
    std::size_t end = ReadSection(i, bytes, offsets[i], out, error);
    // `error` is written only on failure, so this test separates failure from an undecoded
    // section, which also returns 0.
    if (!error.empty()) return false;
    // Example: animation at 300 not decoded and meshes at 1200 gives an extent of 300 to 1200 and
    // the note "900 byte(s), not decoded".
    if (end == 0) {
      // Not decoded here: it ends where the next present section begins (or the file ends).
      end = bytes.size();
      for (int j = i + 1; j < 7; ++j)
        if (offsets[j] != 0 || !optional[j]) { end = offsets[j]; break; }
      if (end < offsets[i]) {
        error = std::string(kSectionNames[i]) + " section: the next section starts before it";
        return false;
      }
      out.notes.push_back(std::string(kSectionNames[i]) + " section: " + std::to_string(end - offsets[i]) +
                          " byte(s), not decoded");
    }
    out.extents[i] = {offsets[i], end};
    previous = end;
  }
  // The collision box section is never optional, so `previous` is its end here, and the file must
  // end exactly there.
  if (previous != bytes.size()) {
    error = "collision boxes section ends at " + std::to_string(previous) + ", but the file has " +
            std::to_string(bytes.size()) + " bytes";
    return false;
  }
  return true;
}

// Reads the whole file into memory before decoding. Only a stream error fails the read, not
// reaching the end of the file, and every error is prefixed with the path.
bool ReadTz2File(const std::string& path, Tz2File& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file";
    return false;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = path + ": read error";
    return false;
  }
  if (!ReadTz2(bytes, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace tz2
