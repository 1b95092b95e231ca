// The command line's host: modules, progress, trace and scene.
#include "apps/tz2/HostSession.h"

#include <dlfcn.h>
#include <unistd.h>

#include <iostream>

#include "host/Interface.h"
#include "host/standalone/Cp1251.h"
#include "host/standalone/ModuleLoader.h"
#include "host/standalone/SceneFile.h"
#include "platform/Debug.h"

namespace tz2cli {
namespace {

// Start events store the title and still draw the bar; End only erases the line with a carriage
// return and the erase-to-end escape. The percent is clamped to 0..100 and fills 30 cells by
// integer division: 47% gives 47 × 30 / 100 = 14 '#' and 16 spaces.
void DrawProgress(const ProgressEvent& e, std::string& title) {
  if (e.kind == ProgressEvent::Start) title = e.title;
  if (e.kind == ProgressEvent::End) {
    std::cerr << "\r\033[K" << std::flush;
    return;
  }
  const int pct = e.percent < 0 ? 0 : e.percent > 100 ? 100 : e.percent;
  const int filled = pct * 30 / 100;
  std::cerr << "\r" << title << " [" << std::string(static_cast<std::size_t>(filled), '#')
            << std::string(static_cast<std::size_t>(30 - filled), ' ') << "] " << pct << "%" << std::flush;
}

}  // namespace

HostSession::HostSession() = default;

// The trace and progress sinks are emptied first, so the host stops calling lambdas set up by this
// session; the modules are shut down after that.
HostSession::~HostSession() {
  SetTraceSink({});
  if (GetCOREInterface()) GetCOREInterface()->SetProgressSink({});
  if (loader_) loader_->Shutdown();
}

bool HostSession::Start(bool trace, const HostFolders* folders) {
  // Given folders are copied; without them the folders are located.
  folders_ = folders ? *folders : LocateHostFolders();
  // Trace lines carry node names in code page 1251.
  if (trace)
    SetTraceSink([](const std::string& text) {
      // A newline is added only when the text lacks one, so every message ends its own line; an
      // empty text prints as a bare newline.
      std::cerr << "trace: " << Cp1251ToUtf8(text) << (text.empty() || text.back() != '\n' ? "\n" : "");
    });
  // The bar is drawn only on a terminal because it rewrites one line with a carriage return and
  // escape sequences.
  progressOnTerminal_ = isatty(STDERR_FILENO);
  if (progressOnTerminal_) {
    // Every copy of the sink's lambda shares this one title through the shared pointer, so a title
    // stored at Start is still there for later events.
    auto title = std::make_shared<std::string>();
    GetCOREInterface()->SetProgressSink([title](const ProgressEvent& e) { DrawProgress(e, *title); });
  }
  loader_ = std::make_unique<ModuleLoader>();
  loader_->Startup(folders_);
  // Each module's report is printed, and Start returns true whatever the reports say.
  for (const ModuleReport& report : loader_->Reports()) std::cerr << "tz2: plug-in " << FormatModuleReport(report) << "\n";
  return true;
}

bool HostSession::LoadScene(const std::string& path, std::string& error) { return LoadSceneFile(path, &error); }

namespace {

// Calls an `int ()` entry point of the exporter module; fallback when there is none.
int CallExporter(const ModuleLoader* loader, const char* entry, int fallback) {
  // The fallback comes back when there is no loader, when the exporter module is not loaded or has
  // no handle, or when the entry point is not exported.
  const LoadedModule* module = loader ? loader->FindModule("TZ2_Export.dle") : nullptr;
  if (!module || !module->handle) return fallback;
  using Proc = int (*)();
  auto proc = reinterpret_cast<Proc>(dlsym(module->handle, entry));
  return proc ? proc() : fallback;
}

}  // namespace

// −3 comes back when the exporter is not loaded, the same code as when no export ran.
int HostSession::LastExportResult() const { return CallExporter(loader_.get(), "Tz2LastExportResult", -3); }

bool HostSession::LastExportExceededLimit() const {
  return CallExporter(loader_.get(), "Tz2LastExportExceededLimit", 0) != 0;
}

}  // namespace tz2cli
