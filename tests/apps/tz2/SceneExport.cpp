// SceneExportTest: scenes built here, exported by the staged tz2.
#include "tests/apps/tz2/SceneExport.h"

#include <gtest/gtest.h>

#include "host/Control.h"
#include "host/Time.h"
#include "tests/support/SceneBuilder.h"

// The scene built in this process is saved first, so the tz2 run reads it; the fixed flags come
// before the caller's flags.
void SceneExportTest::Export(const std::string& tz2, const std::vector<std::string>& flags) {
  SaveScene();
  std::vector<std::string> all = {"--no-preview", "--yes", "--all"};
  all.insert(all.end(), flags.begin(), flags.end());
  const Tz2Run r = ExportRunTest::Export(all, tz2);
  ASSERT_EQ(r.status, 0) << r.err;
}

// Runs tz2 gltf on files inside the private host folder.
void SceneExportTest::Convert(const std::string& tz2, const std::string& out, const std::vector<std::string>& flags) {
  std::vector<std::string> args = {"gltf", Path(tz2), "-o", Path(out)};
  args.insert(args.end(), flags.begin(), flags.end());
  const Tz2Run r = host_.Tz2(args);
  ASSERT_EQ(r.status, 0) << r.err;
}

// Writes one key per frame at f × GetTicksPerFrame() with scale 1 and replaces the controller's
// keys; frames = 3 gives keys at 0, t and 2t.
void Animate(INode* node, int frames, const std::function<std::pair<Point3, Quat>(int)>& at) {
  std::vector<TransformKey> keys;
  for (int f = 0; f < frames; ++f) {
    const auto [pos, rot] = at(f);
    keys.push_back(TransformKey::FromParts(f * GetTicksPerFrame(), pos, rot, Point3(1, 1, 1)));
  }
  node->GetTMController()->Keys().SetKeys(std::move(keys));
}
