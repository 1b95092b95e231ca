// A scene exporter and a class descriptor for tests of the plug-in registry and the host's
// export command: the exporter answers the extensions and description it was made with;
// its DoExport calls the descriptor's `onExport` (when set) and answers what that answers,
// else 1. The descriptor's answers are settable and it counts the objects it made.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "host/ClassDesc.h"
#include "host/Plugin.h"

class TestExporter : public SceneExport {
 public:
  using ExportCall = std::function<int(const char* name, ExpInterface* ei, Interface* i, DWORD options)>;
  TestExporter(std::vector<const char*> exts, const char* desc, ExportCall onExport = {})
      : exts_(std::move(exts)), desc_(desc), onExport_(std::move(onExport)) {}
  int ExtCount() override { return static_cast<int>(exts_.size()); }
  const char* Ext(int n) override { return n >= 0 && n < ExtCount() ? exts_[n] : ""; }
  const char* LongDesc() override { return desc_; }
  const char* ShortDesc() override { return desc_; }
  const char* AuthorName() override { return ""; }
  const char* CopyrightMessage() override { return ""; }
  const char* OtherMessage1() override { return ""; }
  const char* OtherMessage2() override { return ""; }
  unsigned int Version() override { return 100; }
  void ShowAbout(HWND) override {}
  int DoExport(const char* name, ExpInterface* ei, Interface* i, BOOL, DWORD options) override {
    return onExport_ ? onExport_(name, ei, i, options) : 1;
  }

 private:
  std::vector<const char*> exts_;
  const char* desc_;
  ExportCall onExport_;
};

class TestDesc : public ClassDesc2 {
 public:
  TestDesc(const char* name, SClass_ID sclass, Class_ID id, std::vector<const char*> exts = {},
           int isPublic = TRUE)
      : name_(name), sclass_(sclass), id_(id), exts_(std::move(exts)), public_(isPublic) {}
  int IsPublic() override { return public_; }
  void* Create(BOOL) override {
    ++created;
    return static_cast<SceneExport*>(new TestExporter(exts_, name_, onExport));
  }
  const char* ClassName() override { return name_; }
  SClass_ID SuperClassID() override { return sclass_; }
  Class_ID ClassID() override { return id_; }
  const char* Category() override { return "Test Category"; }

  int created = 0;
  TestExporter::ExportCall onExport;

 private:
  const char* name_;
  SClass_ID sclass_;
  Class_ID id_;
  std::vector<const char*> exts_;
  int public_;
};
