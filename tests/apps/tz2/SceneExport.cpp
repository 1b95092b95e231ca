// SceneExportTest: scenes built here, exported by the staged tz2.
#include "tests/apps/tz2/SceneExport.h"

#include <gtest/gtest.h>

#include "host/Control.h"
#include "host/Time.h"
#include "host/standalone/SceneFile.h"
#include "tests/support/SceneBuilder.h"

void SceneExportTest::Export(const std::string& tz2, const std::vector<std::string>& flags) {
  std::string error;
  ASSERT_TRUE(SaveSceneFile(Path("scene.scene.json"), &error)) << error;
  std::vector<std::string> args = {"export", Path("scene.scene.json"), "-o", Path(tz2), "--no-preview", "--yes", "--all"};
  args.insert(args.end(), flags.begin(), flags.end());
  const Tz2Run r = host_.Tz2(args);
  ASSERT_EQ(r.status, 0) << r.err;
}

void SceneExportTest::Convert(const std::string& tz2, const std::string& out, const std::vector<std::string>& flags) {
  std::vector<std::string> args = {"gltf", Path(tz2), "-o", Path(out)};
  args.insert(args.end(), flags.begin(), flags.end());
  const Tz2Run r = host_.Tz2(args);
  ASSERT_EQ(r.status, 0) << r.err;
}

void Animate(INode* node, int frames, const std::function<std::pair<Point3, Quat>(int)>& at) {
  std::vector<TransformKey> keys;
  for (int f = 0; f < frames; ++f) {
    const auto [pos, rot] = at(f);
    keys.push_back(TransformKey::FromParts(f * GetTicksPerFrame(), pos, rot, Point3(1, 1, 1)));
  }
  node->GetTMController()->Keys().SetKeys(std::move(keys));
}

Mesh TexturedBox(float size) {
  Mesh box = build::Box(size);
  for (const Point3& v : box.verts) box.tVerts.push_back(Point3(v.x / size + 0.5f, v.y / size + 0.5f, 0));
  for (const Face& f : box.faces) {
    box.tvFace.emplace_back();
    box.tvFace.back().setTVerts(f.v[0], f.v[1], f.v[2]);
  }
  return box;
}
