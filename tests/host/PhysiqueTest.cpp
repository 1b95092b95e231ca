// The Physique export interfaces (vertex types under the two switches, release balance) and
// the skinned mesh that EvalWorldState answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/INode.h"
#include "host/Physique.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SceneBuilder.h"

namespace {

// Every test starts from the same skin: dummy bone A, dummy bone B given the point (0, 10, 0), and
// a one-triangle mesh whose vertices are, in order, rigid on A, blended 0.25 on A and 0.75 on B,
// and deformable on B.
class PhysiqueTest : public HostTest {
 protected:
  void SetUp() override {
    // The base SetUp runs before any node is built, so the nodes below are made in the host it
    // prepares.
    HostTest::SetUp();
    boneA = build::Dummy("A");
    boneB = build::Dummy("B", nullptr, Point3(0, 10, 0));
    mesh = build::MeshNode("skin", build::Triangle());
    // The order matters: the tests index vertices 0, 1 and 2 and expect exactly these kinds and
    // bones at those places.
    mod = build::Skin(mesh, {build::Rigid(boneA), build::Blended({{boneA, 0.25f}, {boneB, 0.75f}}),
                             build::Deformable(boneB)});
  }
  INode* boneA = nullptr;
  INode* boneB = nullptr;
  INode* mesh = nullptr;
  // The modifier build::Skin attached; tests compare it with the one found on the mesh and change
  // its bind matrices.
  PhysiqueModifier* mod = nullptr;
};

TEST_F(PhysiqueTest, VertexTypesFollowTheContextSwitches) {
  // Each row gives the ConvertToRigid and AllowBlending switches and the type each vertex must
  // then report: the rigid vertex stays rigid, the blended one stays blended only while blending
  // is allowed, and the deformable one turns rigid only when conversion is on.
  struct Case { bool rigid; bool blend; int types[3]; } cases[] = {
      {false, true, {RIGID_TYPE, RIGID_BLENDED_TYPE, DEFORMABLE_TYPE}},
      {true, true, {RIGID_TYPE, RIGID_BLENDED_TYPE, RIGID_TYPE}},
      {true, false, {RIGID_TYPE, RIGID_TYPE, RIGID_TYPE}},
      {false, false, {RIGID_TYPE, RIGID_TYPE, DEFORMABLE_TYPE}},
  };
  // The modifier must be found through the mesh's object reference and be the very one SetUp
  // attached.
  Modifier* m = FindPhysiqueModifier(mesh->GetObjectRef());
  ASSERT_EQ(m, mod);
  // Each case opens and releases its own export and context interfaces, so each case sets its
  // switches on a context of its own.
  for (const Case& c : cases) {
    auto* phy = static_cast<IPhysiqueExport*>(m->GetInterface(I_PHYINTERFACE));
    ASSERT_NE(phy, nullptr);
    IPhyContextExport* ctx = phy->GetContextInterface(mesh);
    ASSERT_NE(ctx, nullptr);
    // Both switches are set before any vertex interface is asked for, since they decide the type
    // each vertex reports.
    ctx->ConvertToRigid(c.rigid ? TRUE : FALSE);
    ctx->AllowBlending(c.blend ? TRUE : FALSE);
    ASSERT_EQ(ctx->GetNumberVertices(), 3);
    for (int i = 0; i < 3; ++i) {
      IPhyVertexExport* v = ctx->GetVertexInterface(i);
      EXPECT_EQ(v->GetVertexType(), c.types[i]) << "vertex " << i << " rigid " << c.rigid << " blend " << c.blend;
      // A type without the BLENDED_TYPE bit is read through the rigid vertex interface, deformable
      // vertices included.
      if ((v->GetVertexType() & BLENDED_TYPE) == 0) {
        // Read as rigid: the heaviest bone of the blended vertex, the bone of the others.
        INode* expected = i == 0 ? boneA : boneB;
        // In the row with conversion on and blending off, vertex 1 is rigid and must report B,
        // whose 0.75 outweighs A's 0.25.
        EXPECT_EQ(static_cast<IPhyRigidVertex*>(v)->GetNode(), expected);
      } else {
        auto* b = static_cast<IPhyBlendedRigidVertex*>(v);
        // A blended vertex keeps its bones in the order given: A with 0.25 at index 0, B at index
        // 1.
        ASSERT_EQ(b->GetNumberNodes(), 2);
        EXPECT_EQ(b->GetNode(1), boneB);
        EXPECT_FLOAT_EQ(b->GetWeight(0), 0.25f);
      }
      // Each vertex interface is released before its context, so the final count sees none left
      // open.
      ctx->ReleaseVertexInterface(v);
    }
    // Index 3 is one past the three vertices and gives null.
    EXPECT_EQ(ctx->GetVertexInterface(3), nullptr);
    phy->ReleaseContextInterface(ctx);
    m->ReleaseInterface(I_PHYINTERFACE, phy);
  }
  // Every Get above has its Release, so no interface of any kind stays open.
  EXPECT_EQ(PhysiqueOpenInterfaces().Total(), 0);
}

TEST_F(PhysiqueTest, OpenInterfacesAreCountedUntilReleased) {
  // A snapshot, so the test holds even if interfaces opened elsewhere are still counted.
  const PhysiqueInterfaceCounts before = PhysiqueOpenInterfaces();
  auto* phy = static_cast<IPhysiqueExport*>(mod->GetInterface(I_PHYINTERFACE));
  IPhyContextExport* ctx = phy->GetContextInterface(mesh);
  IPhyVertexExport* v = ctx->GetVertexInterface(0);
  EXPECT_EQ(PhysiqueOpenInterfaces().exports, before.exports + 1);
  EXPECT_EQ(PhysiqueOpenInterfaces().contexts, before.contexts + 1);
  EXPECT_EQ(PhysiqueOpenInterfaces().vertices, before.vertices + 1);
  // The failed request must add nothing to the counts, or the final total would differ from the
  // snapshot.
  EXPECT_EQ(phy->GetContextInterface(boneA), nullptr);  // not skinned by this modifier
  ctx->ReleaseVertexInterface(v);
  phy->ReleaseContextInterface(ctx);
  mod->ReleaseInterface(I_PHYINTERFACE, phy);
  // Released in the reverse order of opening: vertex, context, export.
  EXPECT_EQ(PhysiqueOpenInterfaces().Total(), before.Total());
}

TEST_F(PhysiqueTest, EvalWorldStateDeformsTheMeshByItsBonesFromTheBindPose) {
  // A rises from z 0 at frame 0 to z 100 at frame 10 while B keeps its place.
  build::PosKeys(boneA, {{0, Point3(0, 0, 0)}, {10, Point3(0, 0, 100)}});
  build::PosKeys(boneB, {{0, Point3(0, 10, 0)}, {10, Point3(0, 10, 0)}});
  // The tick time of frame 10, taking 160 ticks per frame.
  const TimeValue t = 10 * 160;
  ObjectState os = mesh->EvalWorldState(t);
  ASSERT_NE(os.obj, nullptr);
  ASSERT_EQ(os.obj->ClassID(), triObjectClassID);
  // Converting to the type the object already has returns that same object, so nothing new is
  // made.
  EXPECT_EQ(os.obj->ConvertToType(t, triObjectClassID), os.obj);  // the node keeps it
  const Mesh& m = static_cast<TriObject*>(os.obj)->mesh;
  ASSERT_EQ(m.getNumVerts(), 3);
  EXPECT_FLOAT_EQ(m.verts[0].z, 100.0f);  // rigid on A
  // 0.25 × 100 from A plus 0.75 × 0 from B gives 25.
  EXPECT_FLOAT_EQ(m.verts[1].z, 25.0f);   // a quarter on A
  EXPECT_FLOAT_EQ(m.verts[2].z, 0.0f);    // B stays
  EXPECT_EQ(m.getNumFaces(), 1);
  // At time 0 the mesh is its bind pose.
  const Mesh& m0 = static_cast<TriObject*>(mesh->EvalWorldState(0).obj)->mesh;
  // With both bones at their bind places nothing moves, so vertex 1 keeps the triangle's own
  // position.
  EXPECT_EQ(m0.verts[1], Point3(10, 0, 0));
}

TEST_F(PhysiqueTest, GivenBindPoseAndInitNodeTm) {
  // A's bind matrix becomes a move of -50 in z; GetInitNodeTM reports it and deformation is
  // measured from it.
  mod->boneBinds[boneA] = TransMatrix(Point3(0, 0, -50));
  auto* phy = static_cast<IPhysiqueExport*>(mod->GetInterface(I_PHYINTERFACE));
  Matrix3 tm;
  EXPECT_EQ(phy->GetInitNodeTM(boneA, tm), MATRIX_RETURNED);
  EXPECT_EQ(tm.GetTrans(), Point3(0, 0, -50));
  // A fresh dummy is no bone of this skin.
  EXPECT_EQ(phy->GetInitNodeTM(build::Dummy("other"), tm), NODE_NOT_FOUND);
  mod->ReleaseInterface(I_PHYINTERFACE, phy);
  // Bone A sits 50 above its bind pose, so its rigid vertex moves up by 50.
  EXPECT_FLOAT_EQ(static_cast<TriObject*>(mesh->EvalWorldState(0).obj)->mesh.verts[0].z, 50.0f);
}

// Vertex 3, for example, is blended half on bone 3 and half on bone 4, so at frame 10 it sits at z
// 0.5 × 3 + 0.5 × 4 = 3.5; vertex 149 is rigid because there is no bone 150.
TEST_F(PhysiqueTest, EveryVertexFollowsItsOwnBonesAmongMany) {
  // 150 bones, bone i raised by i; vertex i is rigid on bone i, or blended half and half
  // with bone i + 1, so each vertex must find its own bones among many.
  const int bones = 150;
  std::vector<INode*> bone;
  Mesh m;
  for (int i = 0; i < bones; ++i) {
    // Each bone starts where its vertex lies and keeps that place at frame 0, so only at frame 10,
    // raised by i, does it move its vertices.
    bone.push_back(build::Dummy("b" + std::to_string(i), nullptr, Point3(float(i), 0, 0)));
    build::PosKeys(bone.back(), {{0, Point3(float(i), 0, 0)}, {10, Point3(float(i), 0, float(i))}});
    m.verts.emplace_back(float(i), 0, 0);
  }
  // A single face over the first three vertices; only vertex positions are checked.
  m.faces.resize(1);
  m.faces[0].setVerts(0, 1, 2);
  INode* node = build::MeshNode("many", m);
  std::vector<SkinVertex> skin;
  for (int i = 0; i < bones; ++i)
    skin.push_back(i % 2 == 0 || i + 1 == bones ? build::Rigid(bone[size_t(i)])
                                                 : build::Blended({{bone[size_t(i)], 0.5f}, {bone[size_t(i) + 1], 0.5f}}));
  build::Skin(node, skin);
  const Mesh& out = static_cast<TriObject*>(node->EvalWorldState(10 * 160).obj)->mesh;
  ASSERT_EQ(out.getNumVerts(), bones);
  for (int i = 0; i < bones; ++i) {
    // The same choice as the skin: rigid vertices rise with bone i, blended ones halfway between
    // bones i and i + 1.
    const float z = i % 2 == 0 || i + 1 == bones ? float(i) : float(i) + 0.5f;
    EXPECT_FLOAT_EQ(out.verts[size_t(i)].z, z) << "vertex " << i;
  }
}

TEST_F(PhysiqueTest, DeformedPositionsAreExactlyThoseOfThePointArithmetic) {
  // Turned, scaled and moved bones with bind matrices of their own, blended vertices of up
  // to four bones: every coordinate must be bit for bit the Point3 × Matrix3 result (the
  // model's bounding box is written from these positions).
  const int bones = 7, verts = 60;
  std::vector<INode*> bone;
  for (int b = 0; b < bones; ++b) {
    bone.push_back(build::Dummy("j" + std::to_string(b)));
    // Each bone gets its own position, rotation and uneven scale, so no bone matrix is a plain
    // translation.
    build::Place(bone.back(), Point3(1.5f * b, -2.25f, 0.3f * b), Quat(Matrix3(RotateXMatrix(0.3f * b) * RotateZMatrix(0.7f))),
                 Point3(1.0f + 0.1f * b, 1.0f, 0.9f));
  }
  Mesh m;
  // Values such as 1/(i + 1) and -0.11 i² give non-round floats, so any change in the order of
  // arithmetic shows in the result.
  for (int i = 0; i < verts; ++i) m.verts.emplace_back(0.37f * i, 1.0f / (i + 1), -0.11f * i * i);
  m.faces.resize(1);
  m.faces[0].setVerts(0, 1, 2);
  INode* node = build::MeshNode("exact", m);
  // The mesh node is itself moved, turned and scaled, so the last step back into object space is
  // not the identity.
  build::Place(node, Point3(3, 4, 5), Quat(Matrix3(RotateYMatrix(1.1f))), Point3(2, 2, 2));
  std::vector<SkinVertex> skin;
  for (int i = 0; i < verts; ++i) {
    SkinVertex v;
    // Vertex i lists i % 4 + 1 bones, bone k being (i + 2k) % 7 with weight 0.1 + 0.23k; vertex 5,
    // for example, is blended with bone 5 at 0.1 and bone 0 at 0.33.
    v.kind = i % 3 == 0 ? SkinVertex::Rigid : SkinVertex::Blended;
    for (int k = 0; k <= i % 4; ++k) v.bones.emplace_back(bone[size_t((i + 2 * k) % bones)], 0.1f + 0.23f * k);
    skin.push_back(v);
  }
  PhysiqueModifier* exact = build::Skin(node, skin);
  // Set after build::Skin and before evaluation, these replace whatever bind matrices it stored
  // and are the ones used.
  for (int b = 0; b < bones; ++b)
    exact->boneBinds[bone[size_t(b)]] = RotateYMatrix(0.2f * b) * TransMatrix(Point3(0.1f * b, 3.0f, -1.0f));
  const TimeValue t = 0;
  const Mesh& out = static_cast<TriObject*>(node->EvalWorldState(t).obj)->mesh;
  ASSERT_EQ(out.getNumVerts(), verts);
  const Matrix3 toObject = Inverse(node->GetObjectTM(t));
  for (int i = 0; i < verts; ++i) {
    // The vertex is first taken to world space through the mesh's bind matrix.
    const Point3 world = m.verts[size_t(i)] * exact->MeshBindTM(node);
    Point3 sum;
    float total = 0.0f;
    // A rigid vertex takes only its first bone, at weight 1, and stops; a blended one sums every
    // bone's result times its weight.
    for (const auto& [b, weight] : skin[size_t(i)].bones) {
      const float w = skin[size_t(i)].kind == SkinVertex::Blended ? weight : 1.0f;
      // Each bone carries the world point through the inverse of its bind matrix and then its node
      // matrix at t.
      sum += (world * (Inverse(exact->BoneBindTM(b)) * b->GetNodeTM(t))) * w;
      total += w;
      if (skin[size_t(i)].kind != SkinVertex::Blended) break;
    }
    // The weighted sum is divided by the total weight, then taken back into the node's object
    // space.
    const Point3 expected = (sum / total) * toObject;
    // EXPECT_EQ, not a tolerance: the deformation must do the same float operations in the same
    // order.
    for (int a = 0; a < 3; ++a) EXPECT_EQ(out.verts[size_t(i)][a], expected[a]) << "vertex " << i << " axis " << a;
  }
}

}  // namespace
