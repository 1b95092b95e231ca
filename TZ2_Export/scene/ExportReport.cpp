// The export report's pieces, in their fixed order, appended with AppendBounded.
#include "TZ2_Export/scene/ExportReport.h"

#include <cstdio>

#include "TZ2_Export/geometry/AppendBounded.h"
#include "TZ2_Export/scene/NameRules.h"
#include "TZ2_Export/scene/Parts.h"
#include "host/INode.h"
#include "host/Mtl.h"
#include "platform/Windows.h"

namespace tz2 {
namespace {

// A quoted name is three pieces, "'", the name and "'\n", each left out on its own when it
// does not fit: a name too long for the rest of the text drops out between its quotes.
void QuotedPiece(char* text, const std::string& name) {
  AppendBounded(text, "'", kReportCapacity);
  AppendBounded(text, name.c_str(), kReportCapacity);
  AppendBounded(text, "'\n", kReportCapacity);
}

}  // namespace

std::string BuildExportReport(ExportState& s) {
  // A fixed, initially empty buffer; every piece goes through AppendBounded with the same
  // capacity.
  char text[kReportCapacity] = "";
  if (s.deformableVerticesFound)
    AppendBounded(text, "*** WARNINIG: There are deformable vertices in model ! ***\n\n", kReportCapacity);
  AppendBounded(text, "Created parts: \n", kReportCapacity);
  const bool main = HasMainPart(s);
  if (main) AppendBounded(text, "'Main'\n", kReportCapacity);
  for (std::uint32_t i = 0; i < s.groupList.Count(); ++i) {
    // With a main part, record 0 of the parts table is the main part, so group i is record i + 1;
    // the loop stops when the table runs out.
    const std::size_t record = main ? i + 1 : i;
    if (record >= s.partsTable.size()) break;
    const PartRecord& r = s.partsTable[record];
    const char* name = s.groupList[i].node->GetName();
    // A group split over several records is listed once, by its single or first record, and only
    // under a group name.
    if (!(r.single || r.firstOfSeveral) || !IsGroupName(name)) continue;
    // The name is shown with its prefix removed: four characters for a name starting with GRH_ in
    // any case, otherwise three.
    QuotedPiece(text, StartsWithAnyCase(name, "GRH_") ? name + 4 : name + 3);
  }
  AppendBounded(text, "\nPorts list:\n", kReportCapacity);
  for (std::uint32_t i = 0; i < s.boneList.Count(); ++i) {
    const char* name = s.boneList[i].node->GetName();
    if (IsPortName(name)) QuotedPiece(text, name);
  }
  AppendBounded(text, "\nModel uses materials:\n", kReportCapacity);
  for (const MaterialEntry& m : s.materialList)
    if (m.used) QuotedPiece(text, m.material->GetName().data());
  char line[128];
  // The 128-byte line is ample for these counts; snprintf would cut a longer one.
  std::snprintf(line, sizeof line, "Bones count: %d\n", static_cast<int>(s.boneList.Count()));
  AppendBounded(text, line, kReportCapacity);
  std::snprintf(line, sizeof line, "HitMesh count: %d\n", static_cast<int>(s.hitList.Count()));
  AppendBounded(text, line, kReportCapacity);
  std::snprintf(line, sizeof line, "Collizion boxes: %d\n", static_cast<int>(s.collisionList.Count()));
  AppendBounded(text, line, kReportCapacity);
  if (s.options.ExportAnimation) {
    std::snprintf(line, sizeof line, "Animation compression ratio: %d", static_cast<int>(s.animationRatio));
    AppendBounded(text, line, kReportCapacity);
    // The percent sign is appended as plain text rather than through snprintf's format string.
    AppendBounded(text, "%\n", kReportCapacity);
  }
  return text;
}

void ShowExportReport(ExportState& s, const ModelHeader&) {
  const std::string text = BuildExportReport(s);
  // The header is not used; the report is shown in a modal box with no owner window.
  MessageBoxA(nullptr, text.c_str(), "TZ2 Export", MB_OK);
}

}  // namespace tz2
