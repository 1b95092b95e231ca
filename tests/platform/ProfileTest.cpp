// Ini files: case-insensitive lookup, trimming, defaults, the integer reader, in-place
// writes that keep every other line, and failures that leave the old file alone.
#include <sys/stat.h>

#include <array>
#include <cstdint>

#include "PlatformFixture.h"

namespace {

// Fixture for the profile tests: ini_ names an "opts.ini" that the fixture's Path builds, and Get
// reads one value back with the platform's GetPrivateProfileStringA.
class ProfileTest : public PlatformTest {
protected:
  // Reads into a 256-byte buffer and checks that the returned count equals the string's length, so
  // the count never includes the terminating zero; the "dflt" default tells a missing key apart
  // from an empty value.
  std::string Get(const char* section, const char* key, const char* def = "dflt") {
    char buffer[256];
    const DWORD n = GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer, ini_.c_str());
    EXPECT_EQ(n, std::string(buffer).size());
    return buffer;
  }
  void SetUp() override {
    PlatformTest::SetUp();
    ini_ = Path("opts.ini");
  }
  std::string ini_;
};

// One file covers each reader rule: CRLF lines, a comment, a padded key and value, a quoted value,
// digits followed by letters, a negative, an empty value, a number past the int range, a blank
// line, and a second section with the same key Scale.
const char kSample[] =
    "; exporter options\r\n"
    "[TZ2EXPORT OPTIONS]\r\n"
    "  Scale =  12.5  \r\n"
    "ExportHidden=1\r\n"
    "Quoted=\"  padded  \"\r\n"
    "Quality=3abc\r\n"
    "Negative=-42\r\n"
    "Empty=\r\n"
    "Huge=99999999999\r\n"
    "\r\n"
    "[other]\r\n"
    "Scale=7\r\n";

TEST_F(ProfileTest, ReadsValuesWithoutRegardToCaseTrimmedAndUnquoted) {
  WriteText(ini_, kSample);
  // Section and key match without regard to case, and blanks around the key and value are trimmed:
  // "  Scale =  12.5  " reads as "12.5".
  EXPECT_EQ(Get("tz2export options", "SCALE"), "12.5");
  // Surrounding double quotes are removed, and the blanks inside them are kept.
  EXPECT_EQ(Get("TZ2EXPORT OPTIONS", "quoted"), "  padded  ");
  // The Scale of [other] is read, not the one in the first section.
  EXPECT_EQ(Get("Other", "scale"), "7");
  // An empty value reads as "", not as the default.
  EXPECT_EQ(Get("TZ2EXPORT OPTIONS", "Empty"), "");
}

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheTrimmedDefault) {
  // The file does not exist yet, so the default is returned with its trailing blank trimmed: "100
  // " gives "100".
  EXPECT_EQ(Get("TZ2EXPORT OPTIONS", "Scale", "100 "), "100");
  WriteText(ini_, kSample);
  EXPECT_EQ(Get("nosuch", "Scale"), "dflt");
  EXPECT_EQ(Get("other", "nosuch"), "dflt");
  // A null default reads as an empty string.
  EXPECT_EQ(Get("other", "nosuch", nullptr), "");
}

TEST_F(ProfileTest, TruncatesToTheBuffer) {
  WriteText(ini_, "[s]\nk=abcdefgh\n");
  char buffer[4];
  // A 4-byte buffer holds 3 characters and the terminator; the return value counts only the 3
  // characters copied.
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", buffer, sizeof buffer, ini_.c_str()), 3u);
  EXPECT_STREQ(buffer, "abc");
}

// The integer reader takes an optional sign and the leading digits: "3abc" gives 3 and "12.5"
// gives 12. An empty value gives 0, not the default. "99999999999" is clamped to 2147483647. Only
// a missing key gives the default 77.
TEST_F(ProfileTest, IntegerReaderTakesLeadingSignAndDigits) {
  WriteText(ini_, kSample);
  struct Case {
    const char* key;
    int expected;
  } cases[] = {{"ExportHidden", 1}, {"Quality", 3}, {"Negative", -42}, {"Scale", 12},
               {"Empty", 0},        {"Huge", 2147483647}, {"Missing", 77}};
  // The result is cast to int so that -42 compares as a negative number; streaming c.key names the
  // failing case.
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("TZ2EXPORT OPTIONS", c.key, 77, ini_.c_str())), c.expected)
        << c.key;
}

TEST_F(ProfileTest, ListsSectionsAndKeys) {
  WriteText(ini_, kSample);
  char buffer[256];
  // A null section lists the section names, each ending in a zero, with one more zero at the end,
  // and n excludes that last zero. Here n is 17+1+5+1 = 24, so n+1 is 25 bytes.
  const DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, ini_.c_str());
  EXPECT_EQ(std::string(buffer, n + 1), std::string("TZ2EXPORT OPTIONS\0other\0", 25));
  // A null key lists that section's keys in the same way: "Scale", its zero and the closing zero
  // give k = 6 and 7 bytes in all.
  const DWORD k = GetPrivateProfileStringA("other", nullptr, "", buffer, sizeof buffer, ini_.c_str());
  EXPECT_EQ(std::string(buffer, k + 1), std::string("Scale\0", 7));
}

TEST_F(ProfileTest, WriteCreatesFileAndSection) {
  // Writing to a missing file creates it with CRLF endings: the section header comes first, and
  // later keys follow in the order written.
  ASSERT_TRUE(WritePrivateProfileStringA("general", "SUBSTR1", "SPINE", ini_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("general", "LEVSTR1", "3", ini_.c_str()));
  EXPECT_EQ(ReadText(ini_), "[general]\r\nSUBSTR1=SPINE\r\nLEVSTR1=3\r\n");
  EXPECT_EQ(GetPrivateProfileIntA("GENERAL", "levstr1", 10, ini_.c_str()), 3u);
}

TEST_F(ProfileTest, WriteReplacesInPlaceAndKeepsEveryOtherLine) {
  WriteText(ini_, kSample);
  // The matching line is rewritten in the writer's form "Scale=100.000000", without the old blanks
  // and with the file's spelling "Scale" rather than the "scale" that was passed.
  ASSERT_TRUE(WritePrivateProfileStringA("tz2export options", "scale", "100.000000", ini_.c_str()));
  // A new key in an existing section goes after that section's last key line, before the blank
  // line that separates it from [other].
  ASSERT_TRUE(WritePrivateProfileStringA("TZ2EXPORT OPTIONS", "Preview", "0", ini_.c_str()));
  // A section the file lacks is appended at the end.
  ASSERT_TRUE(WritePrivateProfileStringA("new", "a", "b", ini_.c_str()));
  std::string expected = kSample;
  // 17 is the length of "  Scale =  12.5  ".
  expected.replace(expected.find("  Scale =  12.5  "), 17, "Scale=100.000000");
  // 18 is the length of "Huge=99999999999\r\n", so the insert lands just after that line.
  expected.replace(expected.find("Huge=99999999999\r\n") + 18, 0, "Preview=0\r\n");
  expected += "[new]\r\na=b\r\n";
  EXPECT_EQ(ReadText(ini_), expected);
}

// A value the file holds already, line for line, leaves the file as it is (the same file, not
// a new one renamed over it); any other value is written.
TEST_F(ProfileTest, WritingTheValueTheFileHoldsLeavesTheFileAlone) {
  // An LF-only file; st_ino is compared before and after to see whether the same file was kept.
  WriteText(ini_, "[s]\nk=1\nspaced = 2\n");
  struct stat before {};
  ASSERT_EQ(stat(ini_.c_str(), &before), 0);
  ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "1", ini_.c_str()));
  struct stat after {};
  ASSERT_EQ(stat(ini_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadText(ini_), "[s]\nk=1\nspaced = 2\n");

  // The same value on a line written another way is written as the writer writes it.
  ASSERT_TRUE(WritePrivateProfileStringA("s", "spaced", "2", ini_.c_str()));
  // The stored value equals "2", but "spaced = 2" is not the writer's form, so the line is
  // rewritten as "spaced=2".
  EXPECT_EQ(ReadText(ini_), "[s]\nk=1\nspaced=2\n");
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "3", ini_.c_str()));
  EXPECT_EQ(ReadText(ini_), "[s]\nk=3\nspaced=2\n");
}

// An existing file keeps its LF endings, although a new file gets CRLF.
TEST_F(ProfileTest, KeepsLfLineEndingsOfAnExistingFile) {
  WriteText(ini_, "[s]\nk=1\n");
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "2", ini_.c_str()));
  EXPECT_EQ(ReadText(ini_), "[s]\nk=2\n");
}

TEST_F(ProfileTest, NullValueDeletesKeyAndNullKeyDeletesSection) {
  WriteText(ini_, "[a]\nx=1\ny=2\n[b]\nz=3\n");
  // A null value deletes only that key's line; a null key, with any case of the section name,
  // deletes the header and every line under it.
  ASSERT_TRUE(WritePrivateProfileStringA("a", "x", nullptr, ini_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("B", nullptr, nullptr, ini_.c_str()));
  EXPECT_EQ(ReadText(ini_), "[a]\ny=2\n");
}

TEST_F(ProfileTest, UnreadableFileReadsAsMissingAndIsNotWrittenOver) {
  // A directory stands where the file should be.
  std::filesystem::create_directory(ini_);  // a folder where the file should be: cannot be read
  EXPECT_EQ(Get("s", "k"), "dflt");
  // The write fails, and the directory is still there afterwards.
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", ini_.c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(ini_));
}

TEST_F(ProfileTest, FailedWriteKeepsTheOldFileAndReportsFailure) {
  WriteText(ini_, kSample);
  // With the file read-only, the write fails and the content is unchanged.
  chmod(ini_.c_str(), 0444);  // read-only
  EXPECT_FALSE(WritePrivateProfileStringA("other", "Scale", "8", ini_.c_str()));
  EXPECT_EQ(ReadText(ini_), kSample);
  // The parent folder does not exist, so this write also fails.
  const std::string noFolder = Path("missing/opts.ini");
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", noFolder.c_str()));
  // dir_ holds only opts.ini, so neither failed write left a temporary file or created the
  // "missing" folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << "no temporary file is left";
}

TEST_F(ProfileTest, RefusesTextsThatWouldBreakTheFile) {
  WriteText(ini_, "[s]\nk=1\n");
  // A newline in a value would start a new section, "=" in a key would split the line, and "]" in
  // a section name would end the header early; each is refused and the file is untouched.
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "1\n[evil]\nx=2", ini_.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("s", "a=b", "1", ini_.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("s]", "k", "1", ini_.c_str()));
  EXPECT_EQ(ReadText(ini_), "[s]\nk=1\n");
}

TEST_F(ProfileTest, RefusesNamesThatWouldReadAsCommentsOrSections) {
  WriteText(ini_, "[s]\nk=1\n");
  // Keys that, after leading blanks, begin with ";" or "[" would read back as comments or headers,
  // and empty or all-blank keys are refused too.
  for (const char* key : {";k", "  ;k", "[k", " [k]", "", "   "})
    EXPECT_FALSE(WritePrivateProfileStringA("s", key, "1", ini_.c_str())) << "'" << key << "'";
  EXPECT_EQ(ReadText(ini_), "[s]\nk=1\n");
}

TEST_F(ProfileTest, NamesWithSurroundingBlanksMatchAsTheReaderSeesThem) {
  WriteText(ini_, "[s]\nk=1\n");
  // Names are trimmed before matching, so " s " and "\tk " update k in [s]. " t " and " n " create
  // "[t]" and "n", and the next write to "t"/"n" replaces that same line.
  ASSERT_TRUE(WritePrivateProfileStringA(" s ", "\tk ", "2", ini_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA(" t ", " n ", "3", ini_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("t", "n", "4", ini_.c_str()));
  EXPECT_EQ(ReadText(ini_), "[s]\nk=2\n[t]\nn=4\n");
  // The reader trims names as well.
  EXPECT_EQ(Get(" t", "n "), "4");
}

// Every write the writer accepts reads back as written, and writing it again does not grow
// the file: tricky names and values, then a deterministic sweep of short random texts.
// Found by fuzzing: a line of an "\n" file that ends in carriage returns came back with a
// "\r\n" ending, which turned the whole file to "\r\n" at the next write.
TEST_F(ProfileTest, LinesEndingInCarriageReturnsDoNotChangeTheLineEndings) {
  // The second line "\rh\r\r" has no final newline. Writing trims its trailing carriage returns,
  // keeps the leading one and ends it with "\n". The empty section name is accepted and written as
  // "[]".
  WriteText(ini_, "x=\n\rh\r\r");
  ASSERT_TRUE(WritePrivateProfileStringA("", "k", "v", ini_.c_str()));
  const std::string once = ReadText(ini_);
  EXPECT_EQ(once, "x=\n\rh\n[]\nk=v\n");
  // Writing the same key and value again must leave the bytes as they were.
  ASSERT_TRUE(WritePrivateProfileStringA("", "k", "v", ini_.c_str()));
  EXPECT_EQ(ReadText(ini_), once);
}

TEST_F(ProfileTest, EveryAcceptedWriteReadsBackAndDoesNotGrowTheFile) {
  WriteText(ini_, "; options\r\n[Opts]\r\nA=1\r\n");
  std::vector<std::array<std::string, 3>> cases = {
      {" Opts ", " A ", "2"},  {"Opts", "B", "  padded  "}, {"Opts", "C", "\"quoted\""}, {"Opts", "D", "'x'"},
      {"Opts", "E", ""},       {"[x", "k]", "v=w"},          {";s", "k;", ";v"},           {"Opts", "a b", "\t"},
      {"", "k", "v"},          {"Opts", "F", "\"\""},        {"Opts", "G", "\" x"}};
  // A fixed seed with a linear congruential step gives the same 150 cases on every run.
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  const std::string alphabet = " \t;[]=\"'aAbB\\#";
  const auto text = [&](std::size_t most) {
    std::string t;
    // Bits 16 to 18 choose a length from 0 to 7, capped at most. Characters are taken from the
    // high bits, because the low bits of a power-of-two congruential generator repeat quickly.
    for (std::size_t n = next() >> 16 & 7u; n > 0 && t.size() < most; --n) t += alphabet[(next() >> 16) % alphabet.size()];
    return t;
  };
  // The 150 random cases follow the 11 chosen ones.
  for (int i = 0; i < 150; ++i) cases.push_back({text(6), text(6), text(8)});
  int accepted = 0;
  for (const auto& [section, key, value] : cases) {
    const std::string before = ReadText(ini_);
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), ini_.c_str())) {
      // A refused write must leave the file byte for byte as before.
      EXPECT_EQ(ReadText(ini_), before) << "a refused write changed the file";
      continue;
    }
    ++accepted;
    const std::string what = "[" + section + "] '" + key + "' = '" + value + "'";
    // An accepted value must read back exactly as passed, including padding, quotes and tabs.
    EXPECT_EQ(Get(section.c_str(), key.c_str()), value) << what;
    const std::string once = ReadText(ini_);
    ASSERT_TRUE(WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), ini_.c_str())) << what;
    // A repeated identical write must not change the file.
    EXPECT_EQ(ReadText(ini_), once) << what;
  }
  // Requires more than 40 accepted writes, so the sweep is not mostly refusals.
  EXPECT_GT(accepted, 40);
}

TEST_F(ProfileTest, AcceptsBackslashSeparators) {
  std::filesystem::create_directory(Path("plugcfg"));
  // The path uses backslashes as separators; the file must still be created inside plugcfg, with
  // CRLF endings.
  const std::string windowsStyle = dir_.string() + "\\plugcfg\\physique.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("BulgeEditorState", "USE_2.2_RIGID_DEFORMATIONS", "1", windowsStyle.c_str()));
  EXPECT_EQ(ReadText(Path("plugcfg/physique.ini")), "[BulgeEditorState]\r\nUSE_2.2_RIGID_DEFORMATIONS=1\r\n");
}

}  // namespace
