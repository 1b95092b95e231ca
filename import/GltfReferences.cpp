// References of a glTF file that lead nowhere. Assimp drops a node's skin, a skin's joint, a
// primitive's material or a material's texture whose index the file does not have without a
// word, so a model would lose its skin silently; the importer reads the file's JSON (of a
// .gltf, or the first chunk of a .glb) and warns about each such reference.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "import/ImportContext.h"

namespace tz2import {
namespace {

using Json = nlohmann::json;

// The JSON text of a .gltf file, or of a .glb file's JSON chunk; empty when there is none. Of a
// .glb only the header and the JSON chunk are read, not the binary chunk behind it.
std::string GltfJsonText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[20] = {};
  in.read(head, sizeof head);
  const std::size_t got = static_cast<std::size_t>(in.gcount());
  if (got < 4 || std::memcmp(head, "glTF", 4) != 0) {
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(text.data(), size);
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
  }
  if (got < 20 || std::memcmp(head + 16, "JSON", 4) != 0) return {};
  std::uint32_t length = 0;
  std::memcpy(&length, head + 12, 4);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 20 || length > static_cast<std::uint64_t>(size) - 20) return {};
  std::string json(length, '\0');
  in.seekg(20);
  in.read(json.data(), static_cast<std::streamsize>(length));
  if (static_cast<std::uint32_t>(in.gcount()) != length) return {};
  return json;
}

std::size_t CountOf(const Json& doc, const char* key) {
  const auto it = doc.find(key);
  return it != doc.end() && it->is_array() ? it->size() : 0;
}

// The index j names, or -1 when it is missing; -2 when it is present but no index below count.
long long Target(const Json& owner, const char* key, std::size_t count) {
  const auto it = owner.find(key);
  if (it == owner.end()) return -1;
  if (!it->is_number_unsigned() || it->get<std::uint64_t>() >= count) return -2;
  return static_cast<long long>(it->get<std::uint64_t>());
}

std::string NameOf(const Json& item, const char* list, std::size_t index) {
  const auto it = item.find("name");
  if (it != item.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
  return std::string(list) + "[" + std::to_string(index) + "]";
}

std::string Shown(const Json& owner, const char* key) { return owner.at(key).dump(); }

}  // namespace

void CheckGltfReferences(ImportContext& c) {
  const Json doc = Json::parse(GltfJsonText(c.fileName), nullptr, false);
  if (!doc.is_object()) return;
  const auto each = [&](const char* list, auto&& check) {
    const auto it = doc.find(list);
    if (it == doc.end() || !it->is_array()) return;
    for (std::size_t i = 0; i < it->size(); ++i)
      if ((*it)[i].is_object()) check((*it)[i], NameOf((*it)[i], list, i));
  };
  const std::size_t skins = CountOf(doc, "skins"), nodes = CountOf(doc, "nodes"),
                    materials = CountOf(doc, "materials"), textures = CountOf(doc, "textures"),
                    images = CountOf(doc, "images");
  each("nodes", [&](const Json& node, const std::string& name) {
    if (Target(node, "skin", skins) == -2)
      Warn(c, "node '" + name + "' refers to skin " + Shown(node, "skin") +
                  ", which the file does not have; its mesh is not skinned");
  });
  each("skins", [&](const Json& skin, const std::string& name) {
    const auto joints = skin.find("joints");
    if (joints == skin.end() || !joints->is_array()) return;
    for (const Json& joint : *joints)
      if (!joint.is_number_unsigned() || joint.get<std::uint64_t>() >= nodes)
        Warn(c, "skin '" + name + "' refers to joint node " + joint.dump() +
                    ", which the file does not have; its weights are left out");
  });
  each("meshes", [&](const Json& mesh, const std::string& name) {
    const auto primitives = mesh.find("primitives");
    if (primitives == mesh.end() || !primitives->is_array()) return;
    for (const Json& p : *primitives)
      if (p.is_object() && Target(p, "material", materials) == -2)
        Warn(c, "mesh '" + name + "' refers to material " + Shown(p, "material") +
                    ", which the file does not have; it gets the default material");
  });
  each("materials", [&](const Json& material, const std::string& name) {
    const auto pbr = material.find("pbrMetallicRoughness");
    if (pbr == material.end() || !pbr->is_object()) return;
    const auto base = pbr->find("baseColorTexture");
    if (base != pbr->end() && base->is_object() && Target(*base, "index", textures) == -2)
      Warn(c, "material '" + name + "' refers to texture " + Shown(*base, "index") +
                  ", which the file does not have; its map is left out");
  });
  each("textures", [&](const Json& texture, const std::string& name) {
    if (Target(texture, "source", images) == -2)
      Warn(c, "texture '" + name + "' refers to image " + Shown(texture, "source") +
                  ", which the file does not have");
  });
}

}  // namespace tz2import
