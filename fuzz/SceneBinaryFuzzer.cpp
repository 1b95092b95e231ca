// Any bytes as the scene document the importer's child process hands back (a MessagePack head
// whose references point into the packed mesh arrays, skins and keys that follow it, every
// reference checked against them): the checked loader refuses them with a reason naming
// a place in the document, or loads a whole scene, which then goes through the same form
// again unchanged (written packed and read back, it saves as the same scene-file text).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::unique_ptr<Scene> scene = ParseSceneBinary(bytes, "fuzz", &error);
  if (scene == nullptr) {
    if (error.rfind("fuzz: $", 0) != 0) __builtin_trap();  // a refusal says where and why
    return 0;
  }
  std::string packed, text, again;
  if (!WriteSceneBinary(*scene, packed, &error)) __builtin_trap();
  std::unique_ptr<Scene> copy = ParseSceneBinary(packed, "again", &error);
  if (copy == nullptr) __builtin_trap();  // what was loaded is written so that it loads
  if (!WriteScene(*scene, text, &error) || !WriteScene(*copy, again, &error) || text != again) __builtin_trap();
  return 0;
}
