// Faults in a level source are reported with the file and line that hold
// them, checked against the game file, the bitmaps and the sounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/TempDir.h"
#include "tools/kelc/ContentBuild.h"

namespace kelc {
namespace {

// Each test copies this folder into a temporary directory and plants its faults there, so the
// original in the source tree stays unchanged.
const std::string kExample = std::string(QUORVEL_SOURCE_DIR) + "/tests/tools/data/example";

// Binary mode keeps the bytes as they are, so a text that spans lines, such as one that runs from
// "graphics: 0" into the next line, is searched for in exactly the form the file holds. A path
// that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies the example content, changes its level source and builds it.
std::string BuildChanged(const TempDir& dir, const std::string& from, const std::string& to, std::string* levelPath,
                         bool* ok) {
    std::filesystem::copy(kExample, dir / "content", std::filesystem::copy_options::recursive);
    *levelPath = dir / "content/levels/Example.yaml";
    std::string text = ReadText(*levelPath);
    // Only the first occurrence is changed, so a case's text must be long enough to reach the
    // intended entry first. Some cases therefore carry a neighbouring line, as "- name: walker"
    // does for its map.
    std::size_t at = text.find(from);
    // A text that is no longer in the example is reported here, and the build below then runs on
    // the unchanged source.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    // The stream is a temporary that closes at the end of this statement, so the text has been
    // written out before BuildContent opens the file.
    std::ofstream(*levelPath, std::ios::binary | std::ios::trunc) << text;
    std::string report;
    *ok = BuildContent(dir / "content", dir / "out", &report);
    return report;
}

// Counts from 1 and returns the first line that holds the needle, or 0 when none does. The needle
// must lie within one line, since each line is searched by itself.
int LineOf(const std::string& path, const std::string& needle) {
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        if (line.find(needle) != std::string::npos) return n;
    }
    return 0;
}

// Each case plants one change and expects one place and one message. The caption cases show how a
// limit is met: its frame from 200 to 220 leaves 19 pixels and a line takes 17, so it fits. Ending
// the frame at 215 leaves 14, and a spacing of 3 raises the line to 20, so either change alone is
// a fault.
TEST(SceneSourceTest, FaultsAreReportedAtTheirLine) {
    struct Case {
        const char* from;
        const char* to;
        // Looked up after the change, so a case may have to name the new text, "bitmap: DOT_9" and
        // not DOT_2. Other faults are reported at the entry they belong to, as a wrong display
        // list is at "- name: pointer".
        const char* lineOf;  // the text on the line the message names
        // Matched as a part of the report, so a case may stop early, as the one ending in "uses 2
        // (" does.
        const char* message;
    } cases[] = {
        {"display_list: 10", "display_list: 16", "- name: pointer", "display list 16 is outside 0 to 15"},
        {"graphics: 0\n    display_list", "graphics: 5\n    display_list", "- name: pointer",
         "graphics entry 5 is not defined"},
        {"animation: 1", "animation: 2", "- name: walker", "has no animation 2"},
        {"bitmap: DOT_2}", "bitmap: DOT_9}", "bitmap: DOT_9", "no bitmap \"DOT_9\" is made"},
        {"size: [16, 16]", "size: [17, 16]", "bitmap: \"DOT_{k}\"", "larger than its bitmap 16x16"},
        {"behaviour: [{machine: 0}]", "behaviour: [{machine: 1}]", "{machine: 1}",
         "state machine 1 is not in the game file"},
        {"behaviour: [{function: 0}]", "behaviour: [{function: 4}]", "{function: 4}",
         "behaviour function 4 is outside the table"},
        {"{timer: 0, enabled: 0}", "{timer: 1, enabled: 0}", "{timer: 1", "timer 1 is not in the game file"},
        {"- name: walker\n    map: board", "- name: walker\n    map: bored", "- name: walker",
         "no map named \"bored\""},
        {"- index: 1", "- index: 1000", "- index: 1000", "outside 0 to 999"},
        {"- index: 0", "- index: 7", "- name: pointer", "graphics entry 0 is missing"},
        {"inactive: 1", "inactive: 2", "inactive: 2", "outside 0 to 1"},
        {"- loop: hold", "- loop: 3", "- loop: 3", "loop frame 3 is outside its frames"},
        {"{name: blip, file: BLIP}", "{name: blip, file: BLOP}", "- loop: hold", "no sound makes the WAVE \"BLOP\""},
        {"rect: [0, 0, 1, 1]", "rect: [0, 0, 8, 1]", "rect: [0, 0, 8, 1]",
         "collision rectangle lies outside the frame"},
        {"speed: 1.5", "sped: 1.5", "sped: 1.5", "unknown field \"sped\""},
        {"for: {R: 1..3, C: 1..4}", "for: {R: 3..1, C: 1..4}", "for: {R: 3..1", "is empty or too long"},
        {"use: spot", "use: spots", "use: spots", "no template named \"spots\""},
        {"particles: 100, init: 1", "particles: 100, init: 9", "particles: 100",
         "behaviour function 9 is outside the table"},
        {"kind: master", "kind: 5", "kind: 5", "map kind 5 is unknown"},
        {"collision_type: 1", "collision_type: 3", "- name: pointer", "collision type 3 is unknown"},
        // A frame one line of its font does not fit (12 points: 16 pixels to
        // the em, 17 a line); a text without a map and without a frame.
        {"frame: [10, 200, 200, 220]", "frame: [10, 200, 200, 215]", "- name: caption",
         "text \"caption\": its frame [10, 200, 200, 215] leaves 14 pixels for a line, but a line of Arial at 12 "
         "points (16 pixels to the em) is 17 pixels high"},
        {"\n    frame: [0, 0, 80, 30]", "", "- name: counter", "text \"counter\": its frame [0, 0, 0, 0] leaves 0 pixels"},
        {"font_height: 12\n", "font_height: 12\n    spacing: [3, 0]\n", "- name: caption",
         "leaves 19 pixels for a line, but a line of Arial at 12 points (16 pixels to the em) is 20 pixels high"},
        // The local variables a machine of the spots uses on the walker.
        {"variables: 2", "variables: 1", "- name: walker",
         "sprite \"walker\" has 1 local variable, but state machine 0 of \"spot_101\" uses 2 ("},
        // Where the level puts the walker, and where the game does, in a tower's reach or out of the walls.
        {"position: [77, -50]", "position: [77, 10]", "- name: walker",
         "sprite \"walker\" at (77, 10), where the level puts it, lies 30.8 pixels from a \"tower\" built on "
         "\"spot_102\", inside its reach of 40"},
        {"{segment: [60, -200, 60, 230]", "{segment: [60, -60, 60, 230]", "kind: master",
         "sprite \"walker\" at (77, -80), where the game puts it ("},
        {"{segment: [120, -200, 120, 230]", "{segment: [130, -40, 130, 230]", "kind: master",
         "walks on from there, but no wall of map \"board\" on its right covers y -50 to -40 (and 1 more of its "
         "positions)"},
    };
    for (const Case& c : cases) {
        // A new directory for each case keeps its changed source and its output away from the next
        // build.
        TempDir dir;
        std::string path;
        // Starts as true, so the check below passes only when the build itself returns failure.
        bool ok = true;
        const std::string report = BuildChanged(dir, c.from, c.to, &path, &ok);
        EXPECT_FALSE(ok) << c.to;
        // This has to follow BuildChanged, which sets the path and writes the changed source that
        // LineOf reads.
        const std::string place = path + ":" + std::to_string(LineOf(path, c.lineOf)) + ":";
        EXPECT_NE(report.find(place + " "), std::string::npos) << c.to << "\nwanted " << place << "\n" << report;
        EXPECT_NE(report.find(c.message), std::string::npos) << c.to << "\n" << report;
    }
}

// Both levels get the same faulty source, so a build that stopped at the first bad level would
// name only one of them.
TEST(SceneSourceTest, OneBuildReportsTheFaultsOfEveryLevel) {
    TempDir dir;
    std::filesystem::copy(kExample, dir / "content", std::filesystem::copy_options::recursive);
    const std::string game = dir / "content/game.yaml";
    std::string text = ReadText(game);
    const std::string level = "  - {number: 1, name: Example}\n";
    // The test has to stop here if the entry is missing, because replace throws when its position
    // is npos.
    ASSERT_NE(text.find(level), std::string::npos);
    // The matched text ends with its newline, so the old entry stays and the new one gets a line
    // of its own.
    text.replace(text.find(level), level.size(), level + "  - {number: 2, name: Second, callbacks: [0, 1, 2, 3]}\n");
    std::ofstream(game, std::ios::binary | std::ios::trunc) << text;
    std::string source = ReadText(dir / "content/levels/Example.yaml");
    // 16 is the length of the text being replaced.
    source.replace(source.find("display_list: 10"), 16, "display_list: 16");
    for (const char* name : {"Example", "Second"})
        std::ofstream(dir / ("content/levels/" + std::string(name) + ".yaml"), std::ios::binary) << source;
    std::string report;
    EXPECT_FALSE(BuildContent(dir / "content", dir / "out", &report));
    for (const char* name : {"Example", "Second"})
        EXPECT_NE(report.find("levels/" + std::string(name) + ".yaml:"), std::string::npos) << report;
}

TEST(SceneSourceTest, ALevelSourceOfNoLevelIsReported) {
    TempDir dir;
    std::filesystem::copy(kExample, dir / "content", std::filesystem::copy_options::recursive);
    // The copy has the same content as the source in use, so what sets it apart is a name that the
    // game file does not list.
    std::filesystem::copy(dir / "content/levels/Example.yaml", dir / "content/levels/Stray.yaml");
    std::string report;
    EXPECT_FALSE(BuildContent(dir / "content", dir / "out", &report));
    EXPECT_NE(report.find("Stray.yaml: no level of the game file has the scene file \"Stray\""), std::string::npos)
        << report;
    // A failed build must not leave a manifest in the output directory.
    EXPECT_FALSE(std::filesystem::exists(dir / "out/content.manifest"));
}

}  // namespace
}  // namespace kelc
