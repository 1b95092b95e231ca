// Any bytes as a level editor payload, read by each of the exchange's readers (meshes stream,
// editor faces, and the chunk stream as a lighting mesh, as editor objects and as either):
// a reader refuses with a place and a reason or accepts without reading outside the input;
// what it accepts reads back field for field (written again in the same layout it is the
// input's first bytes), and `tz2 exchange dump` prints it.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "apps/tz2/ExchangeDump.h"
#include "exchange/Payloads.h"
#include "tests/exchange/PayloadBuilder.h"

namespace {

using namespace qnexchange;

void Check(bool sound) {
  if (!sound) __builtin_trap();
}

// The input's first bytes equal the accepted records written again.
void CheckPrefix(const std::string& input, const std::string& written) {
  Check(written.size() <= input.size() && input.compare(0, written.size(), written) == 0);
}

std::string Written(const ChunkStream& s) {
  std::string out;
  for (const Chunk& c : s.chunks) {
    if (c.tag == CHUNK_MESH) out += payload::MeshChunk(c.name, c.faces);
    if (c.tag == CHUNK_PRESET_MATERIALS) out += payload::PresetTable(c.records);
    if (c.tag == CHUNK_MATERIALS) out += payload::MaterialTable(c.records);
  }
  return s.stop.atEnd ? out + payload::End() : out;
}

void Dump(const char* kind, const std::string& input) {
  std::ostringstream out;
  std::string error;
  Check(tz2cli::DumpPayload(kind, input, out, error) || !error.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  PayloadError error;

  MeshesStream meshes;
  Check(ReadMeshesStream(data, size, meshes, error) || (!error.reason.empty() && error.offset <= size));

  EditorFaces faces;
  if (ReadEditorFaces(data, size, faces, error)) {
    const std::string written = payload::EditorFacesPayload(faces.faces, faces.materials);
    CheckPrefix(input, faces.faces.empty() ? written.substr(0, 2) : written);
  } else {
    Check(!error.reason.empty() && error.offset <= size);
  }

  for (ChunkStreamKind kind : {ChunkStreamKind::LightingMesh, ChunkStreamKind::EditorObjects, ChunkStreamKind::Any}) {
    ChunkStream chunks;
    if (ReadChunkStream(data, size, kind, chunks, error)) {
      const std::string written = Written(chunks);
      CheckPrefix(input, written);
      Check(chunks.stop.atEnd || chunks.stop.offset == written.size());
    } else {
      Check(!error.reason.empty() && error.offset <= size);
    }
  }

  for (const char* kind : {"meshes", "faces", "chunks"}) Dump(kind, input);
  return 0;
}
