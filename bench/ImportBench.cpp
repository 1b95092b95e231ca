// A real model from file to TZ2 file: the import (Assimp reading, the host scene) alone, and
// the import followed by the whole export (every section, all levels, animation), for the
// large static ClearCoatTest (37k triangles, base level only) and the skinned, animated
// CesiumMan (4.7k triangles, 19 bones, 61 frames, six levels).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TZ2_Export/shell/ExportDriver.h"
#include "TZ2_Export/shell/Module.h"
#include "host/Interface.h"
#include "host/standalone/Scene.h"
#include "import/ModelImport.h"
#include "platform/Windows.h"

namespace {

const std::string kModels = TZ2_MODELS_DIR;
const char* const kClearCoat = "/gltf/ClearCoatTest/ClearCoatTest.gltf";
const char* const kCesiumMan = "/gltf/CesiumMan.glb";

// The platform and the exporter's module, registered in a folder of the benchmark's own.
class ExportSession {
 public:
  ExportSession() {
    dir_ = std::filesystem::temp_directory_path() / ("tz2-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ResetPlatform();
    tz2::SetModuleInstance(RegisterModule((dir_ / "TZ2_Export.dle").string()));
  }
  ~ExportSession() {
    tz2::SetModuleInstance(nullptr);
    ResetPlatform();
    ResetScene();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Output() const { return (dir_ / "model.tz2").string(); }

 private:
  std::filesystem::path dir_;
};

bool Import(benchmark::State& state, const char* model, bool isolated = true) {
  tz2import::ImportReport report;
  std::string error;
  const auto import = isolated ? tz2import::ImportModel : tz2import::ImportModelInProcess;
  if (import(kModels + model, {}, report, error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

// CPU time (user and system) of this process's ended children, in milliseconds.
double ChildrenCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The import as tz2 runs it: read and converted in a child process, handed back as a scene
// document and loaded. The CPU column is this process's part (loading the document); the
// counter child_cpu_ms is the child's (reading, converting, writing the document, ending).
// Their sum against ImportInProcess's CPU time is the isolation's cost in work, which a
// loaded machine does not blur as it blurs wall time.
void ImportOnly(benchmark::State& state, const char* model) {
  ExportSession session;
  const double before = ChildrenCpuMs();
  for (auto _ : state)
    if (!Import(state, model)) break;
  state.counters["child_cpu_ms"] = benchmark::Counter(ChildrenCpuMs() - before, benchmark::Counter::kAvgIterations);
}

// The same work in this process, unprotected, again and again: every import after the first
// finds its memory mapped and its caches warm.
void ImportInProcess(benchmark::State& state, const char* model) {
  ExportSession session;
  for (auto _ : state)
    if (!Import(state, model, false)) break;
}

// The same work unprotected in a new process each time (a child that reads, converts and
// ends without handing anything back), as one run of tz2 would do it without the isolation:
// its memory is new. ImportOnly minus this is what handing the scene back costs (writing,
// sending and loading the document); the forking and ending of a process are in both.
void ImportInFreshProcess(benchmark::State& state, const char* model) {
  ExportSession session;
  const double before = ChildrenCpuMs();
  for (auto _ : state) {
    const pid_t child = fork();
    if (child == 0) {
      tz2import::ImportReport report;
      std::string error;
      _exit(tz2import::ImportModelInProcess(kModels + model, {}, report, error) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the import in a new process failed");
      break;
    }
  }
  state.counters["child_cpu_ms"] = benchmark::Counter(ChildrenCpuMs() - before, benchmark::Counter::kAvgIterations);
}

void ImportAndExport(benchmark::State& state, const char* model) {
  ExportSession session;
  tz2::ExportOptions o;
  o.Scale = 100;
  o.ExportAnimation = true;
  o.GenerateLOD = true;
  o.GenerateSkeletonLOD = true;
  o.AnimationQuality = 3;
  for (auto _ : state) {
    if (!Import(state, model)) break;
    if (tz2::RunExport(&o, session.Output().c_str(), GetCOREInterface()) != tz2::Ok) {
      state.SkipWithError("the export failed");
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(session.Output()));
}

BENCHMARK_CAPTURE(ImportOnly, ClearCoatTest, kClearCoat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportOnly, CesiumMan, kCesiumMan)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportInProcess, ClearCoatTest, kClearCoat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportInProcess, CesiumMan, kCesiumMan)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportInFreshProcess, ClearCoatTest, kClearCoat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportInFreshProcess, CesiumMan, kCesiumMan)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportAndExport, ClearCoatTest, kClearCoat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportAndExport, CesiumMan, kCesiumMan)->Unit(benchmark::kMillisecond);

}  // namespace
