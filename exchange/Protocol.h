// The level editor protocol: the editor's window classes, the private message numbers, the
// WM_COPYDATA tags (dwData) and the fixed sizes of every payload record. Both sides use it:
// the exchange utility (MeshSender, the panel) and the stand-in editor the command line and
// the tests run on the standalone desktop.
//
// Payload layouts (little-endian, packed; a string is ANSI bytes ended by one NUL):
//   meshes stream       u16 0x3452, object records (u16 1, i32 M, M strings, u16 F,
//                       F × 41-byte faces, F × 24-byte texture corners), u16 0
//   editor faces        u16 F, F × 42-byte faces, F × 24-byte texture corners, i32 M,
//                       M × (material name, texture file name)
//   chunk stream        i32 tags: 0 end, 1 mesh (name, i32 F, F × 124-byte faces),
//                       2 preset table (i32 K, K × (u8 flags, texture)),
//                       3 material table (i32 K, K × (name, u8 flags, texture))
// docs/exchange-payloads.md describes every field.
#pragma once

#include <cstdint>

namespace qnexchange {

// Window classes of the editor, looked up by class name alone at every send.
inline constexpr char kEditorWindowClass[] = "QNDuvovuz";
inline constexpr char kSecondEditorWindowClass[] = "QNDuvovuzA";

// Private messages to the editor (wParam, lParam as noted).
inline constexpr unsigned LE_REQUEST_FACES = 2027;    // flags (bit 0: "and delete"), reply window
inline constexpr unsigned LE_START_TEST = 2030;       // 0, 0; posted
inline constexpr unsigned LE_REQUEST_OBJECTS = 2031;  // 0, reply window

// WM_COPYDATA tags, utility to editor.
inline constexpr std::uint32_t CD_MESHES_TO_EDITOR = 0x4245235;
inline constexpr std::uint32_t CD_REQUEST_LIGHTING_MESH = 0x9574363;
inline constexpr std::uint32_t CD_PROGRESS_TEXT = 0x2342344;
// WM_COPYDATA tags, editor to the panel.
inline constexpr std::uint32_t CD_EDITOR_FACES = 0x213453;
inline constexpr std::uint32_t CD_LIGHTING_MESH = 0x675645;
inline constexpr std::uint32_t CD_EDITOR_OBJECTS = 0x5342342;

// Meshes stream.
inline constexpr std::uint16_t MESH_STREAM_SIGNATURE = 0x3452;
inline constexpr std::uint16_t kObjectMarker = 1;
inline constexpr std::uint16_t kEndMarker = 0;
inline constexpr std::uint32_t kMeshFaceRecordSize = 41;     // 9 × f32, i32, u8
inline constexpr std::uint32_t kMeshTextureRecordSize = 24;  // 6 × f32
// The most faces one object record can count (its face count is 16-bit).
inline constexpr std::uint32_t kMaxFacesPerObjectRecord = 0xFFFF;

// Editor faces payload.
inline constexpr std::uint32_t kEditorFaceRecordSize = 42;     // 9 × f32, u32, u16
inline constexpr std::uint32_t kEditorTextureRecordSize = 24;  // 6 × f32

// Chunk stream.
inline constexpr std::int32_t CHUNK_END = 0;
inline constexpr std::int32_t CHUNK_MESH = 1;
inline constexpr std::int32_t CHUNK_PRESET_MATERIALS = 2;  // lighting mesh only
inline constexpr std::int32_t CHUNK_MATERIALS = 3;         // editor objects only
inline constexpr std::uint32_t kChunkFaceRecordSize = 124;  // 30 × f32, i32
inline constexpr std::int32_t PRESET_SLOT_0 = 0x7FFFFFFF;
inline constexpr std::int32_t PRESET_SLOT_1 = 0x7FFFFFFE;
// Preset table flags: bit 1 keeps texture filtering.
inline constexpr std::uint8_t kPresetKeepsFiltering = 2;

}  // namespace qnexchange
