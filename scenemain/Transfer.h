// transfer: gives a scene a common root. CreateSceneMain makes a red 100-unit Dummy helper
// named "SceneMain" at the world origin, selects it alone, hangs every top-level node under
// it keeping its world transform (nodes skinned with Physique and nodes driven by a Link
// Constraint stay where they are), and makes every Link Constraint of the scene link to it
// wherever it linked to the world.
//
// Trace lines (OutputDebugStringA): "Node %s\n" for each node moved, "Link controller on
// node Node %s" for each Link Constraint met, "world link!!" for each world target replaced.
// The host refusing the dummy or its node is reported with assert1 (source "transfer").
#pragma once

class INode;
class Interface;

namespace scenemain {

inline constexpr const char* kSceneMainName = "SceneMain";

// Creates SceneMain in the scene of ip as described above; answers the new node, or null
// when the host refused to create it (nothing else is done then).
INode* CreateSceneMain(Interface* ip);

// Depth first, children before the node itself: a Link Constraint without targets gets
// sceneMain as its target from frame 0; every target that links to the world is replaced
// by sceneMain from that target's own start time. Targets that name a node stay.
void FixLinkConstraints(INode* node, INode* sceneMain);

}  // namespace scenemain
