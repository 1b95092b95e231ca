// ExchangeTest: the staged QNExchange.dlu loaded by the host's module loader from a plug-in
// folder of the test's own (so its ini file lands there), the stand-in level editor on the
// desktop, and the utility opened in the host's Utilities panel, whose page is a rollup page
// of the command panel. Everything is driven through the desktop's messages; sleeping is
// simulated.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/tz2/standin/LevelEditorStandIn.h"
#include "exchange/Payloads.h"
#include "exchange/Protocol.h"
#include "host/FunctionPublishing.h"
#include "host/Interface.h"
#include "host/Plugin.h"
#include "host/standalone/ModuleLoader.h"
#include "host/standalone/Scene.h"
#include "host/standalone/UtilitiesPanel.h"
#include "platform/Interaction.h"
#include "platform/Windows.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SceneBuilder.h"

namespace exchangetest {

inline constexpr int kToEditor = 1001, kFromEditor = 1002, kAndDelete = 1003, kLabel = 1004, kRequestLMesh = 1005,
                     kGetObjects = 1006;
inline const Class_ID kExchangeClass(0x4a2f3edd, 0x2c9f2062);
inline const std::string kNoEditorWindow = "Unable to find DUVOVUZ window.";
inline const std::string kInvalidData = "Got invalid data. Possible incompatible version of plugin.";

class ExchangeTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    SetSimulatedSleep(true);
    std::filesystem::create_directories(PluginsDir());
    LoadModuleAs("QNExchange.dlu");
  }
  void TearDown() override {
    ClosePanel();
    editor_.reset();
    if (loader_) loader_->UnloadAll();
    loader_.reset();
    HostTest::TearDown();
  }

  std::string PluginsDir() { return TempDir() + "/plugins"; }
  std::string Ini() { return PluginsDir() + "/QNExchange.ini"; }
  // Loads the staged module from this test's plug-in folder under the given file name.
  void LoadModuleAs(const std::string& fileName) {
    const std::string link = PluginsDir() + "/" + fileName;
    std::filesystem::create_symlink(std::string(TZ2_STAGE_DIR) + "/plugins/QNExchange.dlu", link);
    loader_ = std::make_unique<ModuleLoader>();
    ASSERT_TRUE(loader_->LoadModule(link)) << (loader_->Reports().empty() ? "" : loader_->Reports()[0].reason);
  }

  // The stand-in editor (both windows unless told otherwise).
  tz2standin::LevelEditorStandIn& Editor(bool secondWindow = true) {
    if (!editor_) editor_ = std::make_unique<tz2standin::LevelEditorStandIn>(tz2standin::StandInOptions{secondWindow, {}, {}});
    return *editor_;
  }

  // Opens the utility in the host's Utilities panel; answers its page.
  HWND OpenPanel() {
    const std::size_t before = GetCOREInterface()->RollupPages().size();
    if (!TheUtilitiesPanel().Open("QNExchange")) return nullptr;
    utility_ = TheUtilitiesPanel().OpenUtility();
    const auto& pages = GetCOREInterface()->RollupPages();
    return pages.size() > before ? pages[before].hwnd : nullptr;
  }
  void ClosePanel() {
    TheUtilitiesPanel().Close();
    utility_ = nullptr;
  }

  // A function of QNExchangeInterface by name.
  FPStatus Call(const std::string& function, const std::vector<std::string>& args = {}, FPValue* result = nullptr) {
    FPValue value;
    std::string error;
    const FPStatus status = InvokeByName("QNExchangeInterface", function, args, value, error);
    if (result != nullptr) *result = value;
    return status;
  }
  int GotMesh() {
    FPValue v;
    Call("GotMesh", {}, &v);
    return v.i();
  }

  // What the editor sends to the panel.
  static LRESULT SendToPanel(HWND panel, std::uint32_t tag, const std::string& bytes) {
    COPYDATASTRUCT data;
    data.dwData = tag;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = const_cast<char*>(bytes.data());
    return SendMessageA(panel, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }

  // The meshes streams the stand-in received.
  std::vector<std::string> Streams() {
    std::vector<std::string> out;
    for (const auto& m : Editor().ReceivedOf(WM_COPYDATA, qnexchange::CD_MESHES_TO_EDITOR)) out.push_back(m.payload);
    return out;
  }
  static qnexchange::MeshesStream ReadStream(const std::string& bytes) {
    qnexchange::MeshesStream s;
    qnexchange::PayloadError e;
    EXPECT_TRUE(qnexchange::ReadMeshesStream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), s, e))
        << qnexchange::FormatPayloadError(e);
    return s;
  }

  static std::vector<MessageBoxRecord> Boxes() { return MessageBoxRecords(); }

  std::unique_ptr<ModuleLoader> loader_;
  std::unique_ptr<tz2standin::LevelEditorStandIn> editor_;
  UtilityObj* utility_ = nullptr;
};

}  // namespace exchangetest
