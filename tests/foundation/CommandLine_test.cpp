#include "foundation/CommandLine.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

TCommandLine Cl(std::vector<std::string> params) {
  params.insert(params.begin(), "/usr/bin/listwright");
  return TCommandLine(std::move(params));
}

TEST(CommandLine, KeysMatchWithSwitchAndAnyCase) {
  struct Case {
    const char* param;
    bool isDirKey;
    const char* value;
  } cases[] = {
      {"/dir=/data", true, "/data"},
      {"-DIR=/data", true, "/data"},
      {"Dir=/data", true, "/data"},
      {"Dir", false, ""},           // a bare word is no key parameter
      {"Directory=/x", false, ""},  // the key must be followed by "="
      {"--Dir=/x", false, ""},      // only one leading switch character is removed
      {"Dir=", true, ""},
      {"Dir='/my data'", true, "/my data"},
      {"Dir=\"/my data\"", true, "/my data"},
      {"Dir='/x\"", true, "'/x\""},  // mixed quotes stay
      {"Dir=a=b", true, "a=b"},      // everything after the first "="
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    const TCommandLine cl = Cl({c.param});
    EXPECT_EQ(cl.HasParamKey("Dir"), c.isDirKey);
    EXPECT_EQ(cl.HasParamKey(1, "dir"), c.isDirKey);
    EXPECT_EQ(cl.ParamValue("Dir", ""), c.value);
  }
}

TEST(CommandLine, BareWordsAndNumberedParameters) {
  const TCommandLine cl = Cl({"/tmp/a.lwset", "-folderCmdRemove", "Dir=/a", "Dir=/b"});
  EXPECT_TRUE(cl.HasParam("FolderCmdRemove"));
  EXPECT_TRUE(cl.HasParam(2, "FOLDERCMDREMOVE"));
  EXPECT_FALSE(cl.HasParam(1, "FolderCmdRemove"));
  EXPECT_FALSE(cl.HasParam(9, "FolderCmdRemove"));
  EXPECT_FALSE(cl.HasParam("FolderCmd"));  // whole words only
  EXPECT_EQ(cl.ParamValue("Dir"), "/a");   // the first one wins
  EXPECT_EQ(cl.ParamValue("SubDirs", "-1"), "-1");
  EXPECT_EQ(cl.ParamCount(), 4);
  EXPECT_EQ(cl.ParamStr(1), "/tmp/a.lwset");
  EXPECT_EQ(cl.ParamStr(5), "");
  EXPECT_EQ(cl.ParamStr(-1), "");
}

TEST(CommandLine, TextSplitsAtBlanksAndDoubleQuotesGroup) {
  const TCommandLine cl =
      TCommandLine::FromText(R"(prog  Dir="/my data;/b" 'x y' "" a"b c"d)");
  ASSERT_EQ(cl.Params().size(), 6u);
  EXPECT_EQ(cl.ParamStr(1), "Dir=/my data;/b");
  EXPECT_EQ(cl.ParamStr(2), "'x");  // single quotes do not group
  EXPECT_EQ(cl.ParamStr(3), "y'");
  EXPECT_EQ(cl.ParamStr(4), "");   // an empty quoted word is a parameter, but never a match
  EXPECT_FALSE(cl.HasParam(4, ""));
  EXPECT_EQ(cl.ParamStr(5), "ab cd");
}

}  // namespace
}  // namespace lw
