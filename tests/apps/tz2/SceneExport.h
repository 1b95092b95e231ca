// Fixture of the end-to-end tests that build a scene in the test: the scene is made with the
// scene builders in this process, saved as a scene file into a private host folder and
// exported (and converted) by the staged tz2 there.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/INode.h"
#include "host/Mesh.h"
#include "tests/apps/tz2/ExportRun.h"

class SceneExportTest : public ExportRunTest {
 protected:
  std::string Path(const std::string& name) const { return host_.Path(name); }
  // Saves the current scene and exports it to `tz2` (all objects, no preview, Yes to questions);
  // the run must succeed.
  void Export(const std::string& tz2, const std::vector<std::string>& flags);
  // tz2 gltf from `tz2` to `out`; the run must succeed.
  void Convert(const std::string& tz2, const std::string& out, const std::vector<std::string>& flags = {});
};

// Transform keys at frames 0 .. frames − 1 from a function of the frame (scale 1).
void Animate(INode* node, int frames, const std::function<std::pair<Point3, Quat>(int)>& at);
