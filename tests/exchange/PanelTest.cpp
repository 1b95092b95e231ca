// The QNExchange module as the host loads it: registration, the panel on the Utilities
// command panel with its option in "QNExchange.ini", the answers the panel refuses, and the
// function interface QNExchangeInterface.
#include <gtest/gtest.h>

#include "tests/exchange/ExchangeFixture.h"
#include "tests/exchange/PayloadBuilder.h"

namespace exchangetest {
namespace {

using namespace qnexchange;

// The loader's record must show exactly one class descriptor. Calling Create(FALSE) twice must
// return the same pointer, so every caller gets one shared utility object. The module's own entry
// point must answer null for index 1. The function interface must be reachable by its Interface_ID
// under the internal name that Call passes to InvokeByName.
TEST_F(ExchangeTest, TheModuleRegistersOneUtilityClass) {
  const LoadedModule* module = loader_->FindModule("QNExchange.dlu");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->description, "Level editor exchange utility (Ashgrove)");
  EXPECT_EQ(module->version, HOST_SDK_VERSION_6);
  ASSERT_EQ(module->classes.size(), 1u);
  ClassDesc* desc = module->classes[0];
  EXPECT_EQ(desc->IsPublic(), 1);
  EXPECT_STREQ(desc->ClassName(), "QNExchange");
  EXPECT_EQ(desc->SuperClassID(), UTILITY_CLASS_ID);
  EXPECT_EQ(desc->ClassID(), kExchangeClass);
  EXPECT_STREQ(desc->Category(), "Quarn Engine");
  EXPECT_EQ(desc->Create(FALSE), desc->Create(FALSE));  // the one utility object
  EXPECT_EQ(module->entries.libClassDesc(1), nullptr);
  FPInterface* fpi = GetCOREInterface(Interface_ID(0x456730be, 0x4f216833));
  ASSERT_NE(fpi, nullptr);
  EXPECT_EQ(fpi->GetDesc()->internal_name, "QNExchangeInterface");
}

// One object is selected before the panel opens, so the label's first text is checked against a
// count of one.
TEST_F(ExchangeTest, ThePanelIsDialog104WithEveryControl) {
  build::Dummy("A");
  GetCOREInterface()->SelectNode(GetCOREInterface()->GetINodeByName("A"));
  HWND panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  const RollupPage& page = GetCOREInterface()->RollupPages().back();
  EXPECT_EQ(page.title, "Parameters");
  EXPECT_EQ(page.category, ROLLUP_CAT_STANDARD);
  EXPECT_EQ(DialogTemplateId(panel), 104);
  // Each control is listed with its id, its caption and whether it shows. The lighting mesh button
  // exists but starts hidden.
  const struct {
    int id;
    const char* text;
    bool visible;
  } controls[] = {{kLabel, "1 Object(s) Selected", true},  {kRequestLMesh, "Request LMesh*", false},
                  {kToEditor, "To  Duvovuz", true},         {kFromEditor, "From Duvovuz", true},
                  {kAndDelete, "and delete", true},         {kGetObjects, "Get objects mesh", true}};
  for (const auto& c : controls) {
    HWND control = GetDlgItem(panel, c.id);
    ASSERT_NE(control, nullptr) << c.id;
    EXPECT_EQ(WindowText(control), c.text) << c.id;
    EXPECT_EQ(IsWindowVisible(control) != FALSE, c.visible) << c.id;
  }
  // No ini file exists in a fresh plug-in folder, so the box shows its default state.
  EXPECT_EQ(IsDlgButtonChecked(panel, kAndDelete), BST_CHECKED);
  // The host tells the utility when the selection changes.
  build::Dummy("B");
  // Passing 0 keeps A selected beside B, which is why the label must count two.
  GetCOREInterface()->SelectNode(GetCOREInterface()->GetINodeByName("B"), 0);
  // The test makes by hand the call the host would make on a selection change, and the label is
  // read right after it.
  utility_->SelectionSetChanged(GetCOREInterface(), &TheUtilitiesPanel());
  EXPECT_EQ(WindowText(GetDlgItem(panel, kLabel)), "2 Object(s) Selected");
  ClosePanel();
  // Closing must both drop the rollup page and destroy the dialog window.
  EXPECT_TRUE(GetCOREInterface()->RollupPages().empty());
  EXPECT_FALSE(IsWindow(panel));
}

TEST_F(ExchangeTest, TheDeleteOptionIsKeptBesideTheModule) {
  ASSERT_FALSE(std::filesystem::exists(Ini()));
  HWND panel = OpenPanel();
  EXPECT_EQ(IsDlgButtonChecked(panel, kAndDelete), BST_CHECKED);  // no ini: default 1
  ASSERT_TRUE(PressDialogButton(panel, kAndDelete));
  // The fallback 7 tells an absent key apart from a written 0, so this proves the press stored the
  // value at once, in the ini beside the module.
  EXPECT_EQ(GetPrivateProfileIntA("OPTIONS", "Delete", 7, Ini().c_str()), 0u);
  ClosePanel();
  panel = OpenPanel();  // loaded after WM_INITDIALOG ticked the box: the stored value wins
  EXPECT_EQ(IsDlgButtonChecked(panel, kAndDelete), BST_UNCHECKED);
  ASSERT_TRUE(PressDialogButton(panel, kAndDelete));
  EXPECT_EQ(GetPrivateProfileIntA("OPTIONS", "Delete", 7, Ini().c_str()), 1u);
}

// Tag 0, and the two tags the utility itself sends, each arrive as an answer with four zero bytes.
// Each must give exactly one "invalid data" box owned by the panel.
TEST_F(ExchangeTest, AnswersWithAnotherTagAreRefused) {
  HWND panel = OpenPanel();
  const std::size_t nodes = TheScene().Nodes().size();
  for (std::uint32_t tag : {0u, CD_MESHES_TO_EDITOR, CD_PROGRESS_TEXT}) {
    ClearMessageBoxRecords();
    SendToPanel(panel, tag, std::string("\0\0\0\0", 4));
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << tag;
    EXPECT_EQ(boxes[0].text, kInvalidData);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].Icon(), MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].owner, panel);
  }
  ClearMessageBoxRecords();
  // lParam 0 means no COPYDATASTRUCT at all; this too must give one box.
  SendMessageA(panel, WM_COPYDATA, 0, 0);  // no data at all
  EXPECT_EQ(Boxes().size(), 1u);
  // The scene's node count is unchanged, so refused answers add no nodes.
  EXPECT_EQ(TheScene().Nodes().size(), nodes);
}

TEST_F(ExchangeTest, GotMeshTurnsOnOnceTheLightingMeshIsRead) {
  Editor().SetAnswer(CD_LIGHTING_MESH, payload::End());  // a stream of CHUNK_END alone
  HWND panel = OpenPanel();
  EXPECT_EQ(GotMesh(), 0);
  ASSERT_EQ(Call("RequestMeshForLighting"), FPS_OK);
  EXPECT_EQ(GotMesh(), 0);  // the editor has not answered yet
  PumpMessages();
  EXPECT_EQ(GotMesh(), 1);
  ASSERT_EQ(Call("RequestMeshForLighting"), FPS_OK);  // the next request clears it
  EXPECT_EQ(GotMesh(), 0);
  PumpMessages();
  EXPECT_EQ(GotMesh(), 1);
  // The request names the panel, as a 32-bit value, to the second window.
  const auto requests = Editor().ReceivedOf(WM_COPYDATA, CD_REQUEST_LIGHTING_MESH);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].window, kSecondEditorWindowClass);
  // The handle is cut to 32 bits and must arrive as exactly those four little-endian bytes.
  const auto handle = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(panel));
  EXPECT_EQ(requests[0].payload, payload::Bytes().U32(handle).str());
  EXPECT_TRUE(Boxes().empty());
}

// With only the main editor window present, the lighting request falls back to it, and the answer
// still sets GotMesh.
TEST_F(ExchangeTest, TheLightingMeshRequestGoesToTheMainWindowWithoutTheSecond) {
  Editor(false).SetAnswer(CD_LIGHTING_MESH, payload::End());
  HWND panel = OpenPanel();
  ShowWindow(GetDlgItem(panel, kRequestLMesh), SW_SHOW);  // the hidden button's handler is live
  ASSERT_TRUE(PressDialogButton(panel, kRequestLMesh));
  PumpMessages();
  const auto requests = Editor().ReceivedOf(WM_COPYDATA, CD_REQUEST_LIGHTING_MESH);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].window, kEditorWindowClass);
  EXPECT_EQ(GotMesh(), 1);
}

// The panel is never opened, yet both calls return FPS_OK. Each shows the "should be opened" box
// with no owner.
TEST_F(ExchangeTest, FunctionsThatNeedThePanelSayWhenItIsClosed) {
  Editor();
  ASSERT_EQ(Call("RequestMeshForLighting"), FPS_OK);
  ASSERT_EQ(Call("ShowProgress", {"x"}), FPS_OK);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.text, "Utility should be opened");
    EXPECT_EQ(box.caption, "QNExchangeInterface");
    EXPECT_EQ(box.Icon(), MB_ICONEXCLAMATION);
    EXPECT_EQ(box.owner, nullptr);
  }
  // The lighting request is not sent while the panel is closed.
  EXPECT_TRUE(Editor().ReceivedOf(WM_COPYDATA, CD_REQUEST_LIGHTING_MESH).empty());
  // The progress text still goes out, with wParam 0 for the closed panel.
  const auto texts = Editor().ReceivedOf(WM_COPYDATA, CD_PROGRESS_TEXT);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].window, kSecondEditorWindowClass);
  EXPECT_EQ(texts[0].wParam, 0u);
  EXPECT_EQ(texts[0].payload, std::string("x\0", 2));
}

TEST_F(ExchangeTest, ProgressTextsCarryTheLowHalfOfThePanelHandle) {
  Editor();
  HWND panel = OpenPanel();
  ASSERT_EQ(Call("ShowProgress", {"Lighting 50%"}), FPS_OK);
  const auto texts = Editor().ReceivedOf(WM_COPYDATA, CD_PROGRESS_TEXT);
  ASSERT_EQ(texts.size(), 1u);
  // wParam carries only the low 16 bits of the panel handle, while the payload is the text with
  // its NUL: 12 characters plus one gives 13 bytes.
  EXPECT_EQ(texts[0].wParam, reinterpret_cast<std::uintptr_t>(panel) & 0xFFFF);
  EXPECT_EQ(texts[0].payload, std::string("Lighting 50%\0", 13));
  EXPECT_TRUE(Boxes().empty());
}

// There are five boxes, in call order. ShowProgress fails first because the second window is
// missing. After the editor is gone, the two panel buttons give boxes owned by the panel, and the
// two interface calls give boxes with no owner.
TEST_F(ExchangeTest, WithoutTheEditorEveryExchangeSaysSoAndSendsNothing) {
  Editor(false);  // only the main window: progress texts have nowhere to go
  HWND panel = OpenPanel();
  ASSERT_EQ(Call("ShowProgress", {"x"}), FPS_OK);
  editor_.reset();  // no editor at all
  ASSERT_TRUE(PressDialogButton(panel, kFromEditor));
  ASSERT_TRUE(PressDialogButton(panel, kGetObjects));
  ASSERT_EQ(Call("RequestMeshForLighting"), FPS_OK);
  ASSERT_EQ(Call("ShowMessageBox", {"STARTTEST"}), FPS_OK);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 5u);
  const HWND owners[] = {nullptr, panel, panel, nullptr, nullptr};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].text, kNoEditorWindow) << i;
    EXPECT_EQ(boxes[i].caption, "Error") << i;
    EXPECT_EQ(boxes[i].Icon(), MB_ICONEXCLAMATION) << i;
    EXPECT_EQ(boxes[i].owner, owners[i]) << i;
  }
  // No pause is taken, even for STARTTEST, when no editor window is found.
  EXPECT_EQ(SimulatedSleepMilliseconds(), 0u);
}

// The lowercase text is shown as an ordinary box with caption "test" and is not posted to the
// editor.
TEST_F(ExchangeTest, ShowMessageBoxStartsTheTestOnlyForTheExactText) {
  Editor();
  ASSERT_EQ(Call("ShowMessageBox", {"starttest"}), FPS_OK);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "starttest");
  EXPECT_EQ(boxes[0].caption, "test");
  EXPECT_EQ(boxes[0].type, MB_OK);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_TRUE(Editor().ReceivedOf(LE_START_TEST).empty());

  ASSERT_EQ(Call("ShowMessageBox", {"STARTTEST"}), FPS_OK);
  // Boxes are never cleared here, so a count still at 1 shows that the exact text opens no box.
  EXPECT_EQ(Boxes().size(), 1u);
  const auto tests = Editor().ReceivedOf(LE_START_TEST);
  ASSERT_EQ(tests.size(), 1u);  // posted, delivered before the pause
  EXPECT_EQ(tests[0].window, kEditorWindowClass);
  EXPECT_EQ(tests[0].wParam, 0u);
  EXPECT_EQ(tests[0].lParam, 0);
  // After posting, the call pauses for 1000 ms of simulated sleep.
  EXPECT_EQ(SimulatedSleepMilliseconds(), 1000u);
}

// The function ids 0 to 3 follow the order of the names. GotMesh returns an int and ShowMessageBox
// takes a TSTR. Id 4 is unknown. Invoking GotMesh works with no panel open.
TEST_F(ExchangeTest, TheInterfaceAnswersItsFourFunctionsOnly) {
  FPInterface* fpi = GetCOREInterfaceByName("QNExchangeInterface");
  ASSERT_NE(fpi, nullptr);
  const char* names[] = {"RequestMeshForLighting", "ShowMessageBox", "ShowProgress", "GotMesh"};
  for (int id = 0; id < 4; ++id) EXPECT_EQ(fpi->FindFn(names[id]), id);
  EXPECT_EQ(fpi->GetDesc()->GetFnDef(3)->result_type, TYPE_INT);
  EXPECT_EQ(fpi->GetDesc()->GetFnDef(1)->params.at(0).type, TYPE_TSTR);
  EXPECT_EQ(fpi->Invoke(4), FPS_NO_SUCH_FUNCTION);
  FPValue result;
  EXPECT_EQ(fpi->Invoke(3, result), FPS_OK);
  EXPECT_EQ(result.type, TYPE_INT);
}

}  // namespace
}  // namespace exchangetest
