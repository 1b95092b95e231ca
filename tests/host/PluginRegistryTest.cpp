// The plug-in registry: classes by super class and class ID, refused duplicates, instances
// through descriptors and the exporter chosen for a file extension.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Plugin.h"
#include "host/standalone/PluginRegistry.h"
#include "tests/support/TestExporter.h"

namespace {

// Two classes may share a class ID under different super classes, since a class is found by the
// pair.
TEST(PluginRegistry, ClassesAreFoundBySuperClassAndClassId) {
  PluginRegistry registry;
  TestDesc exporter("Exporter", SCENE_EXPORT_CLASS_ID, Class_ID(1, 2), {"tz2"});
  TestDesc utility("Utility", UTILITY_CLASS_ID, Class_ID(1, 2));  // same ID, other super class
  // An empty string means the class was taken; the module path may be left out.
  EXPECT_EQ(registry.AddClass(&exporter, "/stage/plugins/Exporter.dle"), "");
  EXPECT_EQ(registry.AddClass(&utility), "");

  ASSERT_EQ(registry.Classes().size(), 2u);
  const PluginClass& first = registry.Classes()[0];
  EXPECT_EQ(first.className, "Exporter");
  // Only the file name of the module path is kept.
  EXPECT_EQ(first.module, "Exporter.dle");
  EXPECT_EQ(first.superClassID, SCENE_EXPORT_CLASS_ID);
  EXPECT_EQ(first.classID, Class_ID(1, 2));
  // Category and public flag are the ones the descriptor reports.
  EXPECT_EQ(first.category, "Test Category");
  EXPECT_TRUE(first.isPublic);
  // A class added without a module has an empty module name.
  EXPECT_EQ(registry.Classes()[1].module, "");  // built in

  EXPECT_EQ(registry.FindClass(SCENE_EXPORT_CLASS_ID, Class_ID(1, 2)), &exporter);
  EXPECT_EQ(registry.FindClass(UTILITY_CLASS_ID, Class_ID(1, 2)), &utility);
  EXPECT_EQ(registry.FindClass(UTILITY_CLASS_ID, Class_ID(2, 1)), nullptr);
  EXPECT_EQ(registry.ClassesOf(UTILITY_CLASS_ID), (std::vector<ClassDesc*>{&utility}));

  // Removal takes the full path given to AddClass and drops only that module's classes.
  registry.RemoveModuleClasses("/stage/plugins/Exporter.dle");
  EXPECT_EQ(registry.FindClass(SCENE_EXPORT_CLASS_ID, Class_ID(1, 2)), nullptr);
  EXPECT_EQ(registry.Classes().size(), 1u);
}

TEST(PluginRegistry, ASecondClassWithTheSameIdsIsRefused) {
  PluginRegistry registry;
  TestDesc first("First", UTILITY_CLASS_ID, Class_ID(0x497A1AE1, 0x130C655D));
  TestDesc second("Second", UTILITY_CLASS_ID, Class_ID(0x497A1AE1, 0x130C655D));
  EXPECT_EQ(registry.AddClass(&first, "/p/First.dlu"), "");
  // The refusal names the new class, its ID, the class already holding that ID and that class's
  // module file.
  const std::string why = registry.AddClass(&second, "/p/Second.dlu");
  EXPECT_EQ(
      why,
      "class \"Second\" (0x497A1AE1, 0x130C655D) has the class ID of \"First\" from First.dlu");
  // The first class stays registered after the refusal.
  EXPECT_EQ(registry.FindClass(UTILITY_CLASS_ID, Class_ID(0x497A1AE1, 0x130C655D)), &first);
  EXPECT_NE(registry.AddClass(nullptr), "");
  // A null descriptor is refused as well, so of the two attempts after the first class, neither
  // added one.
  EXPECT_EQ(registry.Classes().size(), 1u);
}

TEST(PluginRegistry, InstancesAreMadeByTheDescriptor) {
  PluginRegistry registry;
  TestDesc exporter("Exporter", SCENE_EXPORT_CLASS_ID, Class_ID(5, 6), {"tz2"});
  registry.AddClass(&exporter);
  // The caller owns what CreateInstance returns.
  std::unique_ptr<SceneExport> made(
      static_cast<SceneExport*>(registry.CreateInstance(SCENE_EXPORT_CLASS_ID, Class_ID(5, 6))));
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->Ext(0), "tz2");
  EXPECT_EQ(registry.CreateInstance(SCENE_EXPORT_CLASS_ID, Class_ID(6, 5)), nullptr);
  // A lookup that finds no class returns null without asking any descriptor to create, so the
  // count stays at 1.
  EXPECT_EQ(exporter.created, 1);
}

TEST(PluginRegistry, TheExporterForAnExtensionIsTheFirstPublicOneThatWritesIt) {
  PluginRegistry registry;
  TestDesc hidden("Hidden", SCENE_EXPORT_CLASS_ID, Class_ID(1, 0), {"tz2"}, FALSE);
  TestDesc tz3("TZ3", SCENE_EXPORT_CLASS_ID, Class_ID(2, 0), {"tz3"});
  TestDesc tz2("TZ2", SCENE_EXPORT_CLASS_ID, Class_ID(3, 0), {"mdl", "tz2"});
  TestDesc later("Later", SCENE_EXPORT_CLASS_ID, Class_ID(4, 0), {"tz2"});
  TestDesc utility("Utility", UTILITY_CLASS_ID, Class_ID(5, 0), {"tz2"});
  // Classes are tried in the order added. For "tz2", Hidden is skipped as not public, Utility as
  // no scene exporter, TZ3 does not write it and TZ2 does; case and a leading dot are ignored, so
  // ".TZ2" and "Mdl" pick TZ2 too.
  for (TestDesc* d : {&hidden, &utility, &tz3, &tz2, &later}) registry.AddClass(d);

  const struct {
    const char* ext;
    const char* exporter;  // null: none
  } cases[] = {{"tz2", "TZ2"}, {".TZ2", "TZ2"},  {"tz3", "TZ3"},
               {"Mdl", "TZ2"}, {"obj", nullptr}, {"", nullptr}};
  for (const auto& c : cases) {
    std::unique_ptr<SceneExport> exporter = registry.CreateExporterForExtension(c.ext);
    if (c.exporter == nullptr) {
      EXPECT_EQ(exporter, nullptr) << c.ext;
    } else {
      ASSERT_NE(exporter, nullptr) << c.ext;
      EXPECT_STREQ(exporter->ShortDesc(), c.exporter) << c.ext;
    }
  }
  // Classes that are not public or not scene exporters are never instantiated while choosing.
  EXPECT_EQ(hidden.created, 0);
  EXPECT_EQ(utility.created, 0);
  // Later is created for "obj" and for the empty extension, where nothing before it matches; every
  // other case stops at TZ3 or TZ2.
  EXPECT_EQ(later.created, 2);  // asked only when nothing before it writes the extension
}

TEST(PluginRegistry, NamesForListings) {
  // A class ID prints as two upper-case hexadecimal words; a super class without a name prints as
  // its hexadecimal value.
  EXPECT_EQ(FormatClassID(Class_ID(0x1A415687, 0x55D27CC6)), "0x1A415687, 0x55D27CC6");
  EXPECT_EQ(SuperClassName(SCENE_EXPORT_CLASS_ID), "scene export");
  EXPECT_EQ(SuperClassName(UTILITY_CLASS_ID), "utility");
  EXPECT_EQ(SuperClassName(GUP_CLASS_ID), "global utility");
  EXPECT_EQ(SuperClassName(0x50), "0x50");
}

TEST(PluginRegistry, SdkVersionsTheHostRuns) {
  // The two named versions are accepted; each other word below, zero included, is refused.
  EXPECT_TRUE(IsCompatibleSdkVersion(HOST_SDK_VERSION_6));
  EXPECT_TRUE(IsCompatibleSdkVersion(HOST_SDK_VERSION_7));
  EXPECT_FALSE(IsCompatibleSdkVersion(0x1F400D00));  // a newer release
  EXPECT_FALSE(IsCompatibleSdkVersion(0x17700C00));  // another interface
  EXPECT_FALSE(IsCompatibleSdkVersion(0x0FA00D00));  // older than the oldest supported
  EXPECT_FALSE(IsCompatibleSdkVersion(0));
}

}  // namespace
