// ImportModel: checks the file, reads it with Assimp, and builds a new host scene: nodes in
// file order (the root Assimp adds collapsed into the scene root, the axis turn under the
// top-level nodes), meshes, skins, cameras, property text and the chosen clip; the new scene
// becomes current only when everything was read.
#include <assimp/DefaultLogger.hpp>
#include <assimp/Importer.hpp>
#include <assimp/Logger.hpp>
#include <assimp/postprocess.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <sstream>
#include <utility>

#include "host/Object.h"
#include "host/Time.h"
#include "host/standalone/Scene.h"
#include "import/ImportContext.h"

namespace tz2import {
namespace {

constexpr const char* kModelExtensions[] = {".glb", ".gltf", ".fbx", ".dae", ".obj", ".3ds", ".x",
                                            ".blend", ".ply", ".stl", ".off", ".ms3d", ".lwo", ".ase", ".md5mesh"};

std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext;
}

SourceFormat FormatOf(const std::string& ext) {
  if (ext == ".glb" || ext == ".gltf") return SourceFormat::Gltf;
  if (ext == ".fbx") return SourceFormat::Fbx;
  if (ext == ".x") return SourceFormat::X;
  return SourceFormat::Other;
}

// Counts a text header declares, checked against the file size before Assimp allocates for
// them: an OFF file needs at least 6 bytes per vertex and per face it claims.
bool DeclaredCountsFit(const std::string& path, const std::string& ext, std::string& reason) {
  if (ext != ".off") return true;
  std::ifstream in(path);
  std::string magic, counts[2];
  in >> magic >> counts[0] >> counts[1];
  double values[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const std::string& text = counts[i];
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), values[i]);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(values[i] >= 0) ||
        values[i] != std::floor(values[i])) {
      reason = "the header's " + std::string(i == 0 ? "vertex" : "face") + " count '" + text +
               "' is not a whole number";
      return false;
    }
  }
  const double size = static_cast<double>(std::filesystem::file_size(path));
  if ((values[0] + values[1]) * 6.0 > size) {
    std::ostringstream text;
    text << "the file claims " << counts[0] << " vertices and " << counts[1] << " faces, more than its "
         << static_cast<long long>(size) << " bytes can hold";
    reason = text.str();
    return false;
  }
  return true;
}

bool IsAddedRoot(const aiNode* n) {
  const std::string name = n->mName.C_Str();
  return n->mNumMeshes == 0 &&
         (name == "RootNode" || name == "$dummy_root" || name == "<3DSRoot>" || name == "ROOT");
}

bool IsYUp(const ImportContext& c, const std::string& ext) {
  if (c.options.up != UpAxis::Auto) return c.options.up == UpAxis::Y;
  if (c.format == SourceFormat::Fbx) {
    int up = 1;
    if (c.scene->mMetaData != nullptr) c.scene->mMetaData->Get("UpAxis", up);
    return up == 1;
  }
  return ext != ".3ds";
}

// The node's object: a camera, a mesh, or a dummy.
bool BuildObject(ImportContext& c, const aiNode* n, INode* host, std::string& error) {
  for (unsigned i = 0; i < c.scene->mNumCameras; ++i) {
    const aiCamera* cam = c.scene->mCameras[i];
    if (cam->mName == n->mName) {
      auto* obj = new GenCamera();
      obj->SetFOV(0, 2.0f * cam->mHorizontalFOV);
      host->SetObjectRef(obj);
      return true;
    }
  }
  if (n->mNumMeshes > 0) return BuildMeshNode(c, n, host, error);
  host->SetObjectRef(new DummyObject());
  return true;
}

// A host camera looks down its local -Z with +Y up. A file camera looks from its position
// along its look-at direction with its up vector, in its node's space; where that differs,
// the node carries the difference (the camera's frame in the node's space).
void FindCameraFrames(ImportContext& c) {
  for (unsigned i = 0; i < c.scene->mNumCameras; ++i) {
    const aiCamera* cam = c.scene->mCameras[i];
    const aiNode* node = c.scene->mRootNode->FindNode(cam->mName);
    if (node == nullptr || node == c.collapsedRoot) continue;
    Point3 forward = ToHost(cam->mLookAt).Normalize();
    if (forward == Point3()) forward = Point3(0, 0, -1);
    const auto across = [&](const Point3& v) { return (v - forward * (v % forward)).Normalize(); };
    Point3 up = across(ToHost(cam->mUp));
    if (up == Point3()) up = across(std::fabs(forward.y) < 0.9f ? Point3(0, 1, 0) : Point3(1, 0, 0));
    const Point3 right = forward ^ up;
    const Point3 position = ToHost(cam->mPosition) * c.options.scale;
    const Matrix3 frame(right, up, -forward, position);
    if (!frame.Equals(Matrix3(), 1e-6f)) c.cameraFrames[node] = frame;
  }
}

bool BuildNodes(ImportContext& c, const aiNode* n, INode* parent, std::string& error) {
  INode* host = parent;
  if (n != c.collapsedRoot) {
    host = TheScene().CreateNode(HostName(c, n->mName.C_Str(), "node"), parent);
    c.nodes[n] = host;
    c.nodesByName.emplace(n->mName.C_Str(), host);
    host->GetTMController()->Keys().SetKeys({TransformKey::FromMatrix(0, RestLocal(c, n))});
    const std::string props = PropertyText(c, n);
    if (!props.empty()) host->SetUserPropBuffer(props.c_str());
    if (!BuildObject(c, n, host, error)) return false;
  }
  for (unsigned i = 0; i < n->mNumChildren; ++i)
    if (!BuildNodes(c, n->mChildren[i], host, error)) return false;
  return true;
}

}  // namespace

Matrix3 ToHost(const aiMatrix4x4& m, float scale) {
  return Matrix3(Point3(m.a1, m.b1, m.c1), Point3(m.a2, m.b2, m.c2), Point3(m.a3, m.b3, m.c3),
                 Point3(m.a4 * scale, m.b4 * scale, m.c4 * scale));
}

Point3 ToHost(const aiVector3D& v) { return Point3(v.x, v.y, v.z); }

bool IsTopLevel(const ImportContext& c, const aiNode* node) {
  return node == c.scene->mRootNode || node->mParent == c.collapsedRoot;
}

Matrix3 HostLocal(const ImportContext& c, const aiNode* node, const aiMatrix4x4& local) {
  Matrix3 m = ToHost(local, c.options.scale);
  if (IsTopLevel(c, node)) m = m * c.top;
  if (auto it = c.cameraFrames.find(node); it != c.cameraFrames.end()) m = it->second * m;
  if (auto it = c.cameraFrames.find(node->mParent); it != c.cameraFrames.end()) m = m * Inverse(it->second);
  return m;
}

Matrix3 RestLocal(const ImportContext& c, const aiNode* node) { return HostLocal(c, node, node->mTransformation); }

Matrix3 RestWorld(const ImportContext& c, const aiNode* node) {
  Matrix3 world = RestLocal(c, node);
  for (const aiNode* p = node->mParent; p != nullptr && p != c.collapsedRoot; p = p->mParent)
    world = world * RestLocal(c, p);
  return world;
}

bool IsModelFile(const std::string& path) {
  const std::string ext = LowerExtension(path);
  for (const char* e : kModelExtensions)
    if (ext == e) return true;
  return false;
}

namespace {

// Assimp's own log as import warnings ("<file>: warning: <text>"), in the order they arise.
// An error Assimp logs is held back until the next message: when it is the reason the read
// failed, it is reported once, as that reason. A repeated text is reported once, and past
// kMostReaderWarnings texts (a damaged file can give one per vertex) only their number is.
class ReaderLog : public Assimp::Logger {
 public:
  static constexpr int kMostReaderWarnings = 20;

  explicit ReaderLog(ImportContext& c) : c_(c) {}
  void Flush() {
    if (!heldError_.empty()) Report(std::exchange(heldError_, {}));
  }
  void Drop(const std::string& reason) {
    if (heldError_ == reason) heldError_.clear();
  }
  // Reports how many were left out; the last call.
  void Finish() {
    Flush();
    if (leftOut_ > 0)
      tz2import::Warn(c_, "warning: " + std::to_string(leftOut_) + " more warning(s) of the reader were left out");
  }

 private:
  void OnDebug(const char*) override {}
  void OnVerboseDebug(const char*) override {}
  void OnInfo(const char*) override {}
  void OnWarn(const char* message) override {
    Flush();
    Report(Line(message));
  }
  void OnError(const char* message) override {
    Flush();
    heldError_ = Line(message);
  }
  bool attachStream(Assimp::LogStream*, unsigned) override { return false; }
  bool detachStream(Assimp::LogStream*, unsigned) override { return false; }
  static std::string Line(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  void Report(const std::string& text) {
    if (!seen_.insert(text).second) return;
    if (static_cast<int>(seen_.size()) > kMostReaderWarnings) {
      ++leftOut_;
      return;
    }
    tz2import::Warn(c_, "warning: " + text);
  }

  ImportContext& c_;
  std::string heldError_;
  std::set<std::string> seen_;
  long long leftOut_ = 0;
};

// Installs a ReaderLog as Assimp's logger for one read (Assimp deletes it when it is replaced).
class ScopedReaderLog {
 public:
  explicit ScopedReaderLog(ImportContext& c) : log_(new ReaderLog(c)) { Assimp::DefaultLogger::set(log_); }
  ~ScopedReaderLog() { Assimp::DefaultLogger::set(nullptr); }
  ScopedReaderLog(const ScopedReaderLog&) = delete;
  ScopedReaderLog& operator=(const ScopedReaderLog&) = delete;
  ReaderLog& Log() { return *log_; }

 private:
  ReaderLog* log_;
};

// The current scene while an import builds a new one; the old one is put back unless the
// new one was kept (also when the building throws).
class SceneUnderConstruction {
 public:
  explicit SceneUnderConstruction(int fps) {
    auto scene = std::make_unique<Scene>();
    scene->SetFrameRate(fps);
    previous_ = ExchangeCurrentScene(std::move(scene));
  }
  ~SceneUnderConstruction() {
    if (!kept_) SetCurrentScene(std::move(previous_));
  }
  SceneUnderConstruction(const SceneUnderConstruction&) = delete;
  SceneUnderConstruction& operator=(const SceneUnderConstruction&) = delete;
  void Keep() { kept_ = true; }

 private:
  std::unique_ptr<Scene> previous_;
  bool kept_ = false;
};

bool ReadAndBuild(ImportContext& c, const std::string& ext, std::string& error) {
  const std::string& path = c.fileName;
  const auto fail = [&](const std::string& reason) {
    error = path + ": " + reason;
    return false;
  };
  Assimp::Importer importer;
  if (!importer.IsExtensionSupported(ext)) return fail("unsupported file type '" + ext + "'");
  std::string reason;
  if (!DeclaredCountsFit(path, ext, reason)) return fail(reason);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  {
    ScopedReaderLog log(c);
    c.scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_LimitBoneWeights |
                                          aiProcess_GenSmoothNormals | aiProcess_ValidateDataStructure |
                                          aiProcess_SortByPType);
    if (c.scene == nullptr) log.Log().Drop(importer.GetErrorString());
    log.Log().Finish();
  }
  if (c.scene == nullptr) {
    // Assimp turns an exception into its text; a failed allocation says only "std::bad_alloc".
    if (std::string(importer.GetErrorString()).find("bad_alloc") != std::string::npos) throw std::bad_alloc();
    return fail(importer.GetErrorString());
  }
  if ((c.scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || c.scene->mRootNode == nullptr)
    return fail("the file holds no complete scene");
  if (c.format == SourceFormat::Gltf) CheckGltfReferences(c);

  Matrix3 axis;
  if (IsYUp(c, ext)) axis = Matrix3(Point3(1, 0, 0), Point3(0, 0, 1), Point3(0, -1, 0), Point3());
  const aiNode* root = c.scene->mRootNode;
  if (IsAddedRoot(root)) {
    c.collapsedRoot = root;
    c.top = ToHost(root->mTransformation, c.options.scale) * axis;
  } else {
    c.top = axis;
  }

  // Built in a scene of its own, made current while building (the host's New* calls add to
  // the current scene); when anything fails the previous scene is put back.
  SceneUnderConstruction building(c.options.fps);
  ImportMaterials(c);
  FindCameraFrames(c);
  if (!BuildNodes(c, root, nullptr, error)) return false;
  BuildSkins(c);
  ImportAnimation(c);
  if (c.scene->mNumAnimations == 0) TheScene().SetAnimRangeFrames(0, 0);
  // As an import into the modelling host does, what was brought in is left selected, so an
  // export of selected objects only (the exporter's default) takes the imported model.
  for (INode* node : TheScene().Nodes()) TheScene().Select(node, false);
  TheScene().SetSaveRequired(false);
  building.Keep();
  return true;
}

}  // namespace

void Warn(ImportContext& c, const std::string& text) {
  if (c.report == nullptr) return;
  c.report->warnings.push_back(c.fileName + ": " + text);
  if (c.report->onWarning) c.report->onWarning(c.report->warnings.back());
}

std::string OutOfMemoryReason(std::uintmax_t fileSize, std::uintmax_t memory) {
  // A file a small fraction of the memory's size cannot hold what would fill it: its counts
  // are wrong. A file of about the memory's size may well hold that much.
  if (fileSize < memory / 64)
    return "the file declares more data than it holds (" + std::to_string(fileSize) + " bytes)";
  return "the file holds more data than this machine's memory";
}

bool ImportModelInProcess(const std::string& path, const ImportOptions& options, ImportReport& report,
                          std::string& error) {
  ImportContext c;
  c.options = options;
  c.report = &report;
  c.fileName = path;
  c.directory = std::filesystem::path(path).parent_path().string();
  const std::string ext = LowerExtension(path);
  c.format = FormatOf(ext);
  const auto fail = [&](const std::string& reason) {
    error = path + ": " + reason;
    return false;
  };
  if (options.fps <= 0 || 4800 % options.fps != 0) return fail("the frame rate must divide 4800");
  if (!(options.scale > 0.0f) || !std::isfinite(options.scale)) return fail("the import scale must be above 0");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || !std::ifstream(path, std::ios::binary))
    return fail("cannot open the file");
  try {
    return ReadAndBuild(c, ext, error);
  } catch (const std::bad_alloc&) {
    return fail(OutOfMemoryReason(std::filesystem::file_size(path, ec), PhysicalMemory()));
  }
}

}  // namespace tz2import
