// `tz2 props SCENE [-o OUT.scene.json | --in-place] ACTIONS...`: the object properties tool
// (TZ2Tool) opened in the host's Utilities panel and worked through its pages' controls,
// action by action in the order given; the scene is saved when an action changed it.
//   --list KEY                 picks the key's radio button ("Show items:"), presses
//                              "Refresh" and prints the list box's lines in list order;
//                              KEY: parent-bone, bone-importance, mesh-importance,
//                              material-importance
//   --auto-importance          presses "Auto BoneImportance" (the tool reads "TZ2Tool.ini"
//     [--table FILE]           beside its module; with --table this press reads FILE
//                              instead, through a host folder of the run's own)
//   --lod-distances            prints the six distances as the "LOD Distances" page shows them
//   --set-lod-distances D2,D3,D4,D5,D6,CULL
//                              types each value into its control, confirms it with Enter,
//                              and prints what the page shows afterwards
//   --rename-groups, --remove-parent-bones, --delete-hit-meshes
//                              press the three buttons of the "Tools" page
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apps/tz2/SceneCommand.h"

namespace CLI {
class App;
}

namespace tz2cli {

struct PropsAction {
  enum class Kind { List, AutoImportance, ShowLodDistances, SetLodDistances, RenameGroups, RemoveParentBones,
                    DeleteHitMeshes };
  Kind kind = Kind::List;
  int radio = 0;                       // List: the radio button of the key
  std::optional<std::string> table;    // AutoImportance: --table FILE
  std::vector<std::string> distances;  // SetLodDistances: the six values as typed
};

struct PropsArgs {
  SceneOutputArgs scene;
  std::vector<PropsAction> actions;
  std::string error;  // the first bad argument, said in one line
};

void AddPropsCommand(CLI::App& app, PropsArgs& args);
int RunPropsCommand(const PropsArgs& args);

}  // namespace tz2cli
