// `tz2 exchange dump`: a level editor payload file checked by the exchange's own readers and
// printed readably (counts, names, every face's values). Names are printed as UTF-8.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace tz2cli {

// The kinds of payload: "meshes" (CD_MESHES_TO_EDITOR), "faces" (CD_EDITOR_FACES), "chunks"
// (CD_LIGHTING_MESH or CD_EDITOR_OBJECTS).
bool IsPayloadKind(const std::string& kind);

// Checks and prints the payload; false with "byte N: reason" in error when it is damaged
// (nothing is printed then).
bool DumpPayload(const std::string& kind, const std::string& bytes, std::ostream& out, std::string& error);

// Reads an editor answer (tag CD_EDITOR_FACES, CD_EDITOR_OBJECTS or CD_LIGHTING_MESH) as the
// exchange's panel reads it: "" when it is sound, else "byte N: reason".
std::string CheckEditorAnswer(std::uint32_t tag, const std::string& bytes);

}  // namespace tz2cli
