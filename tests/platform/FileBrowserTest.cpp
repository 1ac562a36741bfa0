// The desktop dialog's folder listing and name handling, on a real folder.
#include "engine/platform/FileBrowser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "support/TempDir.h"

namespace {

using platform::BrowseOutcome;
using platform::FileBrowser;
using platform::FileDialogRequest;

// Beyond what the row notes say, the table fixes these rules: '*' may stand for nothing, so ".sav"
// passes "*.sav"; '?' takes exactly one character; an empty pattern lets a name through; and a
// backslash does not escape a star, or the last row would match.
TEST(FilePattern, MatchesLikeTheDialogFilters) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"game.sav", "*.sav", true},
        {"GAME.SAV", "*.sav", true},       // case is ignored
        {"game.sav.bak", "*.sav", false},  // the whole name must match
        {"sav", "*.sav", false},
        {".sav", "*.sav", true},
        {"run.rep", "*.sav;*.rep", true},    // several patterns
        {"run.rep", "*.sav; *.rep ", true},  // spaces around them
        {"run.txt", "*.sav;*.rep", false},
        {"a.sav", "?.sav", true},
        {"ab.sav", "?.sav", false},
        {"noext", "*.*", true},  // every file
        {"anything", "", true},
        {"a*b", "a\\*b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::MatchesFilePattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(FilePattern, ManyStarsOnALongNameFinish) {
    // The name holds no 'b', so the first pattern has to fail, but a matcher that tried every way
    // of sharing 4000 letters among the stars would in practice never return.
    const std::string name(4000, 'a');
    EXPECT_FALSE(platform::MatchesFilePattern(name, "*a*a*a*a*a*a*a*a*a*a*b"));
    // With a 'b' at the end the same pattern must succeed, which catches a matcher that stays
    // quick by giving up early.
    EXPECT_TRUE(platform::MatchesFilePattern(name + "b", "*a*a*a*a*a*a*a*a*a*a*b"));
}

// GoogleTest builds a new fixture object for each test, so each starts from its own folder and may
// add files without disturbing the others.
class FileBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The names differ in case so that sorting and matching can be seen to ignore it, c.rep
        // falls outside the "*.sav" filter, and the files below Zeta, alpha and .git are there to
        // bring those folders into being.
        dir.Write("b.sav", {1});
        dir.Write("A.SAV", {2});
        dir.Write("c.rep", {3});
        dir.Write(".hidden.sav", {4});
        dir.Write("Zeta/inner.sav", {5});
        dir.Write("alpha/deep/x.sav", {6});
        dir.Write(".git/config", {7});
    }
    FileDialogRequest Request(bool save, bool mustExist = false) const {
        FileDialogRequest r;
        r.save = save;
        r.filterName = save ? "Saved Files (*.sav)" : "Load Files (*.sav)";
        r.pattern = "*.sav";
        // This is what turns a typed "slot" into "slot.sav" in the save tests.
        r.defaultExtension = "sav";
        r.initialDirectory = dir.path();
        r.mustExist = mustExist;
        return r;
    }
    // Flattens the entries so that one comparison checks names, order and kind together; a folder
    // gets a trailing slash, which makes the parent entry "../".
    static std::vector<std::string> Names(const FileBrowser& b) {
        std::vector<std::string> out;
        for (const auto& e : b.Entries()) out.push_back(e.name + (e.folder ? "/" : ""));
        return out;
    }
    TempDir dir;
};

TEST_F(FileBrowserTest, ListsParentThenFoldersThenMatchingFilesSortedWithoutHiddenOnes) {
    FileBrowser b(Request(false));
    EXPECT_EQ(b.Directory(), dir.path());
    EXPECT_FALSE(b.ListFailed());
    // A plain byte order would put "Zeta" before "alpha", since 'Z' is 0x5A and 'a' is 0x61; this
    // order holds only when case is ignored.
    EXPECT_EQ(Names(b), (std::vector<std::string>{"../", "alpha/", "Zeta/", "A.SAV", "b.sav"}));
    dir.Write("aa.sav", {8});
    b.Refresh();
    // Without regard to case "a.sav" still comes before "aa.sav", because '.' sorts below the
    // letters.
    EXPECT_EQ(Names(b), (std::vector<std::string>{"../", "alpha/", "Zeta/", "A.SAV", "aa.sav", "b.sav"}));
}

TEST_F(FileBrowserTest, NavigatesIntoFoldersAndBackUp) {
    FileBrowser b(Request(false));
    ASSERT_TRUE(b.Enter("alpha"));
    EXPECT_EQ(b.Directory(), dir / "alpha");
    // Only the folder's own level is listed: x.sav matches the filter but lies one level further
    // down, in deep.
    EXPECT_EQ(Names(b), (std::vector<std::string>{"../", "deep/"}));
    ASSERT_TRUE(b.Enter("DEEP"));  // folder names match without regard to case, as everywhere
    // The path takes the folder's spelling on disk, not the one that was passed in.
    EXPECT_EQ(b.Directory(), dir / "alpha/deep");
    b.GoUp();
    b.GoUp();
    EXPECT_EQ(b.Directory(), dir.path());
    // Enter takes the name of one folder directly inside the current one. A missing name, a file
    // and a path of two parts each return false, and the directory must stay where it was.
    EXPECT_FALSE(b.Enter("missing"));
    EXPECT_FALSE(b.Enter("b.sav"));
    EXPECT_FALSE(b.Enter("alpha/deep"));
    EXPECT_EQ(b.Directory(), dir.path());
}

TEST_F(FileBrowserTest, RootHasNoParentAndAMissingStartFolderFallsBackToTheCurrentOne) {
    FileDialogRequest r = Request(false);
    r.initialDirectory = "/";
    FileBrowser root(r);
    EXPECT_EQ(root.Directory(), "/");
    // Guards the index on the next line; an empty list ends the test here instead of reading past
    // it.
    ASSERT_FALSE(root.Entries().empty());
    EXPECT_NE(root.Entries()[0].name, "..");
    // Going up from the root is allowed and changes nothing.
    root.GoUp();
    EXPECT_EQ(root.Directory(), "/");

    r.initialDirectory = dir / "no such folder";
    EXPECT_EQ(FileBrowser(r).Directory(), platform::CurrentDirectory().value());
    // An empty start folder falls back in the same way as one that does not exist.
    r.initialDirectory.clear();
    EXPECT_EQ(FileBrowser(r).Directory(), platform::CurrentDirectory().value());
}

TEST_F(FileBrowserTest, SaveNamesGetTheExtensionAndExistingFilesAreQuestioned) {
    struct Case {
        const char* typed;
        BrowseOutcome outcome;
        // Left empty where the row expects no path, and then the path is not compared.
        std::string path;  // relative to the folder
    };
    // The extension is added unless the name already ends in it in either case, so "slot.txt"
    // becomes "slot.txt.sav". The overwrite check comes after that step: "b" is questioned because
    // of b.sav. For "a" the existing A.SAV is found without regard to case, yet the path keeps the
    // typed spelling, "a.sav".
    const std::vector<Case> cases = {
        {"slot", BrowseOutcome::Accept, "slot.sav"},
        {"  slot  ", BrowseOutcome::Accept, "slot.sav"},
        {"slot.SAV", BrowseOutcome::Accept, "slot.SAV"},
        {"slot.txt", BrowseOutcome::Accept, "slot.txt.sav"},
        {"Zeta/new", BrowseOutcome::Accept, "Zeta/new.sav"},
        {"b", BrowseOutcome::AskOverwrite, "b.sav"},
        {"b.sav", BrowseOutcome::AskOverwrite, "b.sav"},
        {"a", BrowseOutcome::AskOverwrite, "a.sav"},  // A.SAV is the file the save would replace
        {"", BrowseOutcome::Nothing, ""},
        {"   ", BrowseOutcome::Nothing, ""},
        {"*.sav", BrowseOutcome::Refused, ""},
        {"missing/slot", BrowseOutcome::Refused, ""},
        {"missing/", BrowseOutcome::Refused, ""},
    };
    for (const Case& c : cases) {
        // A new browser for each row, because Submit can move the browser to another folder and so
        // change what the next relative name means.
        FileBrowser b(Request(true));
        const auto r = b.Submit(c.typed);
        EXPECT_EQ(r.outcome, c.outcome) << c.typed;
        if (!c.path.empty()) {
            EXPECT_EQ(r.path, dir / c.path) << c.typed;
        }
        if (c.outcome == BrowseOutcome::Refused) {
            EXPECT_FALSE(r.message.empty()) << c.typed;
        }
    }
    FileBrowser b(Request(true));
    // The question names the file with the added extension, not the bare "b" that was typed.
    EXPECT_EQ(b.Submit("b").message, "b.sav already exists.\nDo you want to replace it?");
    EXPECT_EQ(b.Submit(dir / "alpha/deep/y").path, dir / "alpha/deep/y.sav");  // absolute names
}

TEST_F(FileBrowserTest, TypingAFolderNameOpensIt) {
    FileBrowser b(Request(true));
    // An existing folder wins over a new file, even when saving: "alpha" is opened and does not
    // become "alpha.sav". Each later Submit starts from the folder the one before it opened.
    const auto r = b.Submit("alpha");
    EXPECT_EQ(r.outcome, BrowseOutcome::OpenedFolder);
    EXPECT_EQ(b.Directory(), dir / "alpha");
    EXPECT_EQ(b.Submit("..").outcome, BrowseOutcome::OpenedFolder);
    EXPECT_EQ(b.Directory(), dir.path());
    EXPECT_EQ(b.Submit(dir / "Zeta").outcome, BrowseOutcome::OpenedFolder);
    EXPECT_EQ(b.Directory(), dir / "Zeta");
}

TEST_F(FileBrowserTest, OpenFindsExistingFilesAndRefusesMissingOnes) {
    FileBrowser b(Request(false, true));
    // Here the default extension helps to find a file: "b" does not exist as typed, but b.sav
    // does.
    auto r = b.Submit("b");
    EXPECT_EQ(r.outcome, BrowseOutcome::Accept);
    EXPECT_EQ(r.path, dir / "b.sav");
    r = b.Submit("a.sav");  // the file's own name comes back
    EXPECT_EQ(r.outcome, BrowseOutcome::Accept);
    EXPECT_EQ(r.path, dir / "A.SAV");
    // The pattern limits what is listed, not what may be typed, and a name that exists as given
    // gets no extension added.
    r = b.Submit("c.rep");  // any existing file may be named
    EXPECT_EQ(r.outcome, BrowseOutcome::Accept);
    EXPECT_EQ(r.path, dir / "c.rep");
    r = b.Submit("missing");
    EXPECT_EQ(r.outcome, BrowseOutcome::Refused);
    // The message repeats the name as typed, without the extension that was tried.
    EXPECT_EQ(r.message, "missing\nFile not found.\nCheck the file name and try again.");

    FileBrowser lenient(Request(false, false));
    r = lenient.Submit("missing");
    EXPECT_EQ(r.outcome, BrowseOutcome::Accept);
    // With mustExist off a missing file is accepted for opening too, and its path gets the default
    // extension as in a save.
    EXPECT_EQ(r.path, dir / "missing.sav");
}

}  // namespace
