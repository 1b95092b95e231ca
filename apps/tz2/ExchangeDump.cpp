// Payload dumps: the exchange's readers check the bytes, then every record is printed.
#include "apps/tz2/ExchangeDump.h"

#include <cstdio>

#include "exchange/Payloads.h"
#include "exchange/Protocol.h"
#include "host/standalone/Cp1251.h"

namespace tz2cli {
namespace {

using namespace qnexchange;

const std::uint8_t* Data(const std::string& bytes) { return reinterpret_cast<const std::uint8_t*>(bytes.data()); }

// %g gives six significant digits, so 0.1f prints "0.1" and 1234567 prints "1.23457e+06".
std::string Num(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}
std::string Point(const Vec3& p) { return "(" + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + ")"; }
std::string Corner(const Uv& t) { return "(" + Num(t.u) + " " + Num(t.v) + ")"; }
// Formats each of the three values with format and joins them with single spaces.
template <class T, class F>
std::string Three(const T (&values)[3], F format) {
  return format(values[0]) + " " + format(values[1]) + " " + format(values[2]);
}
std::string Quoted(const std::string& name) { return "\"" + Cp1251ToUtf8(name) + "\""; }
// Only n == 1 takes the singular form, so zero prints as "0 faces".
std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The face total is summed before any object is printed, so the summary line comes first. Objects
// are listed with their byte offsets in the stream.
void PrintMeshes(const MeshesStream& s, std::ostream& out) {
  std::size_t faces = 0;
  for (const SentObject& o : s.objects) faces += o.faces.size();
  out << "meshes stream: " << Plural(s.objects.size(), "object record", "object records") << ", "
      << Plural(faces, "face", "faces") << " (corners x z y, texture corners u 1-v)\n";
  for (std::size_t i = 0; i < s.objects.size(); ++i) {
    const SentObject& o = s.objects[i];
    out << "object " << i << " at byte " << o.offset << ": " << Plural(o.materials.size(), "material", "materials")
        << ", " << Plural(o.faces.size(), "face", "faces") << "\n";
    for (std::size_t m = 0; m < o.materials.size(); ++m) out << "  material " << m << " " << Quoted(o.materials[m]) << "\n";
    for (std::size_t f = 0; f < o.faces.size(); ++f) {
      const SentFace& face = o.faces[f];
      out << "  face " << f << ": " << Three(face.corners, Point) << " material " << face.material << " smoothed "
          << int(face.smoothed) << " uv " << Three(face.uv, Corner) << "\n";
    }
  }
}

// An empty face list prints only that one line, so no material lines follow even when the payload
// holds materials.
void PrintFaces(const EditorFaces& e, std::ostream& out) {
  if (e.faces.empty()) {
    out << "editor faces: 0 faces (nothing selected in the editor)\n";
    return;
  }
  out << "editor faces: " << Plural(e.faces.size(), "face", "faces") << ", "
      << Plural(e.materials.size(), "material", "materials") << "\n";
  for (std::size_t f = 0; f < e.faces.size(); ++f) {
    const EditorFace& face = e.faces[f];
    char smoothing[16];
    // Smoothing is printed in uppercase hex, for example "0x1A".
    std::snprintf(smoothing, sizeof smoothing, "0x%X", face.smoothing);
    out << "face " << f << ": " << Three(face.corners, Point) << " smoothing " << smoothing << " material ID "
        << face.materialId << " uv " << Three(face.uv, Corner) << "\n";
  }
  for (std::size_t m = 0; m < e.materials.size(); ++m)
    out << "material " << m << ": " << Quoted(e.materials[m].name) << " texture " << Quoted(e.materials[m].texture) << "\n";
}

// The two preset slot values are printed by name; any other index is printed as a number.
std::string ChunkMaterial(std::int32_t index) {
  if (index == PRESET_SLOT_0) return "PRESET_SLOT_0";
  if (index == PRESET_SLOT_1) return "PRESET_SLOT_1";
  return std::to_string(index);
}

// CHUNK_MESH chunks print their faces. CHUNK_MATERIALS is printed as the named material table, and
// every other tag as the preset table with no names. "end" closes the listing.
void PrintChunks(const ChunkStream& s, std::ostream& out) {
  out << "chunk stream: " << Plural(s.chunks.size(), "chunk", "chunks") << "\n";
  for (const Chunk& c : s.chunks) {
    out << "byte " << c.offset << ": ";
    if (c.tag == CHUNK_MESH) {
      out << "mesh " << Quoted(c.name) << ", " << Plural(c.faces.size(), "face", "faces") << "\n";
      for (std::size_t f = 0; f < c.faces.size(); ++f) {
        const ChunkFace& face = c.faces[f];
        out << "  face " << f << ": positions " << Three(face.positions, Point) << " normals "
            << Three(face.normals, Point) << " uv1 " << Three(face.uv1, Corner) << " uv2 " << Three(face.uv2, Corner)
            << " material " << ChunkMaterial(face.material) << "\n";
      }
      continue;
    }
    const bool named = c.tag == CHUNK_MATERIALS;
    out << (named ? "material table (editor objects)" : "preset table (lighting mesh)") << ", "
        << Plural(c.records.size(), "record", "records") << "\n";
    for (std::size_t r = 0; r < c.records.size(); ++r) {
      out << "  record " << r << ":";
      if (named) out << " " << Quoted(c.records[r].name);
      out << " flags " << int(c.records[r].flags) << " texture " << Quoted(c.records[r].texture) << "\n";
    }
  }
  out << "end\n";
}

std::string StopReason(const ChunkStop& stop) {
  return "byte " + std::to_string(stop.offset) + ": chunk tag " + std::to_string(stop.tag) +
         " is not allowed here (the reader stops)";
}

}  // namespace

bool IsPayloadKind(const std::string& kind) { return kind == "meshes" || kind == "faces" || kind == "chunks"; }

// Any kind other than "meshes" or "faces" is read as a chunk stream of either sort
// (ChunkStreamKind::Any). Printing starts only after the whole read has succeeded, and a chunk
// stream that stops before its end counts as damaged, so nothing is printed for a bad payload.
bool DumpPayload(const std::string& kind, const std::string& bytes, std::ostream& out, std::string& error) {
  PayloadError e;
  if (kind == "meshes") {
    MeshesStream s;
    if (!ReadMeshesStream(Data(bytes), bytes.size(), s, e)) return error = FormatPayloadError(e), false;
    PrintMeshes(s, out);
  } else if (kind == "faces") {
    EditorFaces f;
    if (!ReadEditorFaces(Data(bytes), bytes.size(), f, e)) return error = FormatPayloadError(e), false;
    PrintFaces(f, out);
  } else {
    ChunkStream s;
    if (!ReadChunkStream(Data(bytes), bytes.size(), ChunkStreamKind::Any, s, e)) return error = FormatPayloadError(e), false;
    if (!s.stop.atEnd) return error = StopReason(s.stop), false;
    PrintChunks(s, out);
  }
  return true;
}

// CD_EDITOR_FACES is read as editor faces and CD_LIGHTING_MESH as a lighting mesh stream. Any
// other tag is read as editor objects. A chunk stream that stops before its end is reported with
// StopReason.
std::string CheckEditorAnswer(std::uint32_t tag, const std::string& bytes) {
  PayloadError e;
  if (tag == CD_EDITOR_FACES) {
    EditorFaces f;
    return ReadEditorFaces(Data(bytes), bytes.size(), f, e) ? "" : FormatPayloadError(e);
  }
  ChunkStream s;
  const ChunkStreamKind kind = tag == CD_LIGHTING_MESH ? ChunkStreamKind::LightingMesh : ChunkStreamKind::EditorObjects;
  if (!ReadChunkStream(Data(bytes), bytes.size(), kind, s, e)) return FormatPayloadError(e);
  return s.stop.atEnd ? "" : StopReason(s.stop);
}

}  // namespace tz2cli
