// transfer: the SceneMain dummy, the re-parenting of the top-level nodes and the Link
// Constraint fix-up.
#include "scenemain/Transfer.h"

#include <string>
#include <vector>

#include "host/Control.h"
#include "host/INode.h"
#include "host/Interface.h"
#include "host/Object.h"
#include "platform/Debug.h"

namespace scenemain {
namespace {

constexpr const char* kSource = "transfer";

// A trace line: the prefix, the node's name and the ending.
void TraceNode(const char* prefix, INode* node, const char* ending) {
  OutputDebugStringA((std::string(prefix) + node->GetName() + ending).c_str());
}

// The node's object reference carries a Physique modifier in its stack.
bool HasPhysique(INode* node) {
  IDerivedObject* derived = AsDerivedObject(node->GetObjectRef());
  if (derived == nullptr) return false;
  for (int i = 0; i < derived->NumModifiers(); ++i) {
    Modifier* mod = derived->GetModifier(i);
    if (mod != nullptr && mod->ClassID() == PHYSIQUE_CLASS_ID) return true;
  }
  return false;
}

bool IsLinkConstrained(INode* node) {
  Control* ctrl = node->GetTMController();
  return ctrl != nullptr && ctrl->ClassID() == LINKCTRL_CLASS_ID;
}

// The first target that links to the world, or -1.
int FirstWorldTarget(ILinkCtrl* link) {
  for (int i = 0; i < link->GetNumTargets(); ++i)
    if (link->GetNode(i) == nullptr) return i;
  return -1;
}

}  // namespace

INode* CreateSceneMain(Interface* ip) {
  if (ip == nullptr) return nullptr;
  auto* dummy = static_cast<DummyObject*>(ip->CreateInstance(HELPER_CLASS_ID, Class_ID(DUMMY_CLASS_ID, 0)));
  if (dummy == nullptr) {
    assert1(__LINE__, kSource);
    return nullptr;
  }
  dummy->SetBox(Box3(Point3(-50.0f, -50.0f, -50.0f), Point3(50.0f, 50.0f, 50.0f)));
  dummy->SetColor(Point3(1.0f, 0.0f, 0.0f));
  INode* sceneMain = ip->CreateObjectNode(dummy);
  if (sceneMain == nullptr) {
    assert1(__LINE__, kSource);
    dummy->DeleteMe();
    return nullptr;
  }
  sceneMain->SetName(kSceneMainName);
  sceneMain->SetNodeTM(0, Matrix3());
  ip->SelectNode(sceneMain, 1);

  // The top-level nodes as they are now: re-parenting changes the root's child list.
  INode* root = ip->GetRootNode();
  std::vector<INode*> topLevel;
  for (int i = 0; i < root->NumberOfChildren(); ++i) topLevel.push_back(root->GetChildNode(i));
  for (INode* node : topLevel) {
    if (node == sceneMain || HasPhysique(node) || IsLinkConstrained(node)) continue;
    node->Detach(0, 1);
    sceneMain->AttachChild(node, 1);
    TraceNode("Node ", node, "\n");
  }
  FixLinkConstraints(root, sceneMain);
  return sceneMain;
}

void FixLinkConstraints(INode* node, INode* sceneMain) {
  for (int i = 0; i < node->NumberOfChildren(); ++i) FixLinkConstraints(node->GetChildNode(i), sceneMain);
  if (!IsLinkConstrained(node)) return;
  auto* link = static_cast<ILinkCtrl*>(node->GetTMController()->GetInterface(LINK_CONSTRAINT_INTERFACE));
  if (link == nullptr) return;
  TraceNode("Link controller on node Node ", node, "");
  if (link->GetNumTargets() == 0) {
    link->AddNewLink(sceneMain, 0);
    return;
  }
  // Every world target, wherever it stands in the list: each replacement leaves one fewer.
  for (int world = FirstWorldTarget(link); world >= 0; world = FirstWorldTarget(link)) {
    OutputDebugStringA("world link!!");
    const TimeValue start = link->GetLinkTime(world);
    if (!link->DeleteTarget(world)) break;
    link->AddNewLink(sceneMain, start);
  }
}

}  // namespace scenemain
