/*
 * Checks how engine paths, written with backslashes and in any case, are turned into names on a
 * host whose file names are case-sensitive. Conversion of separators is tested on strings alone,
 * while case matching runs against a real temporary folder. The rest covers the test for plain
 * file names and the form of the current directory.
 */
#include "engine/platform/Files.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

TEST(Files, EnginePathsBecomeHostPaths) {
    EXPECT_EQ(platform::ToHostPath("\\Data\\KelGame"), "/Data/KelGame");
    EXPECT_EQ(platform::ToHostPath("/home/me\\Art Assets\\Actors\\X"), "/home/me/Art Assets/Actors/X");
    // A doubled backslash becomes one slash, and a trailing one is kept.
    EXPECT_EQ(platform::ToHostPath("/root\\\\Data\\"), "/root/Data/");
}

TEST(Files, NamesMatchWithoutRegardToCase) {
    TempDir dir;
    dir.Write("Art Assets/Maps/BGMAIN.bmp", {1});
    const std::string base = dir.path();
    EXPECT_EQ(platform::ResolvePath(base + "\\art assets\\MAPS\\bgmain.BMP"), base + "/Art Assets/Maps/BGMAIN.bmp");
    EXPECT_TRUE(platform::FileExists(base + "\\ART ASSETS\\maps\\BgMain.bmp"));
    EXPECT_TRUE(platform::DirectoryExists(base + "\\art assets"));
    EXPECT_FALSE(platform::FileExists(base + "\\art assets\\maps\\other.bmp"));
    // Writing: the folders are matched, the new file keeps the given name.
    EXPECT_EQ(platform::ResolvePath(base + "\\ART ASSETS\\new.sav", true), base + "/Art Assets/new.sav");
}

TEST(Files, PlainFileNames) {
    struct Case {
        const char* name;
        // Two dots in a row are refused even inside a name, as in "x..y".
        bool plain;
    } cases[] = {{"MAIN_GAME", true}, {"a.bmp", true}, {"", false}, {"..", false}, {"../x", false},
                 {"a\\b", false},     {"/etc/passwd", false}, {"x..y", false}};
    for (const Case& c : cases) EXPECT_EQ(platform::IsPlainFileName(c.name), c.plain) << c.name;
}

TEST(Files, CurrentDirectory) {
    auto dir = platform::CurrentDirectory();
    ASSERT_TRUE(dir.has_value());
    EXPECT_EQ(dir->front(), '/');
}
