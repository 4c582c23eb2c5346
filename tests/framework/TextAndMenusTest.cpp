/*
 * Tests the framework's text helpers, file-type filter text, folder-item streams, the open-file
 * dialog's folder memory and menu-tree lookups. Table-driven cases run through InStr and report
 * each failing row. The dialog test swaps out the dialog provider, the configuration folder and a
 * temporary folder tree, and restores each one through small structs whose destructors run on any
 * exit. The MenuTree fixture builds one shared tree in SetUp for the menu tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "framework/Dialogs.h"
#include "framework/Exceptions.h"
#include "framework/FolderItem.h"
#include "framework/Menus.h"
#include "framework/Text.h"
#include "framework/testing/Simulate.h"

namespace {

// The extremes check the full int32 range, including the minimum, which has no positive int32
// counterpart.
TEST(Str, GivesDecimalTextWithSignOnlyWhenNegative) {
    EXPECT_EQ(fw::Str(0), "0");
    EXPECT_EQ(fw::Str(7), "7");
    EXPECT_EQ(fw::Str(-1), "-1");
    EXPECT_EQ(fw::Str(-40), "-40");
    EXPECT_EQ(fw::Str(INT32_MAX), "2147483647");
    EXPECT_EQ(fw::Str(INT32_MIN), "-2147483648");
}

// One InStr row: start is the 1-based position where the search begins, and an expected value of 0
// means not found.
struct InStrCase {
    const char* text;
    std::int32_t start;
    const char* sought;
    std::int32_t expected;
};

// Worked case: in "Tag Count: 12" the 'C' sits at zero-based byte 4, so it is reported as 5.
// Starts 0, 1 and 5 all find it, and start 6 begins after it.
TEST(InStr, FindsOneBasedPositionsFromTheStart) {
    const InStrCase cases[] = {
        {"Tag Count: 12", 0, "Count", 5},
        {"Tag Count: 12", 1, "Count", 5},
        {"Tag Count: 12", 5, "Count", 5},
        {"Tag Count: 12", 6, "Count", 0},  // starts past the only match
        {"abcabc", 2, "abc", 4},
        {"abcabc", -3, "abc", 1},          // below 1 means the first byte
        {"abc", 3, "c", 3},
        {"abc", 4, "c", 0},                // past the end
        {"abc", INT32_MAX, "c", 0},
        {"abc", 0, "", 0},                 // an empty text is never found
        {"", 0, "a", 0},
        {"abc", 0, "abcd", 0},
        {"Map", 0, "map", 0},              // case matters
    };
    // The streamed message names the row, since every row shares one test.
    for (const auto& c : cases)
        EXPECT_EQ(fw::InStr(c.text, c.start, c.sought), c.expected)
            << '"' << c.text << "\" from " << c.start << " for \"" << c.sought << '"';
}

TEST(InStr, TreatsBytesAboveAsciiAndZeroBytesAsPlainBytes) {
    // The explicit length of 4 keeps the embedded zero byte, which a plain C-string constructor
    // would stop at.
    const std::string text("a\0\xE9z", 4);
    EXPECT_EQ(fw::InStr(text, 0, std::string("\xE9", 1)), 3);
    EXPECT_EQ(fw::InStr(text, 0, std::string("\0", 1)), 2);
}

// Extensions split on ';' with empty pieces dropped, each becoming "*.ext". An empty list gives
// "*".
TEST(FileType, FilterTextListsEveryExtensionAsPattern) {
    EXPECT_EQ((fw::FileType{"map", "GamD", "map"}.FilterText()), "map (*.map)");
    EXPECT_EQ((fw::FileType{"maps", "GamD", "map;bak"}.FilterText()), "maps (*.map *.bak)");
    EXPECT_EQ((fw::FileType{"maps", "GamD", ";map;;bak;"}.FilterText()), "maps (*.map *.bak)");
    EXPECT_EQ((fw::FileType{"any", "????", ""}.FilterText()), "any (*)");
}

TEST(FolderItem, OffersNoReadOnlyStreamAndNoStreamForAMissingFile) {
    const fw::FolderItem missing("/nonexistent/dir/x.map");
    EXPECT_EQ(missing.Path(), "/nonexistent/dir/x.map");
    EXPECT_EQ(missing.OpenAsBinaryFile(true), nullptr);
    EXPECT_EQ(fw::FolderItem("/dev/null").OpenAsBinaryFile(false), nullptr);
}

TEST(OpenFileDialog, StartsInTheFolderOfTheFileLastChosenInIt) {
    // The toolkit's dialog is shown only while no other provider is installed.
    struct ToolkitDialogs {
        // Installing nullptr removes any test provider so the toolkit dialog is used. The
        // destructor puts the previous provider back even when an ASSERT returns early.
        std::shared_ptr<fw::DialogProvider> previous = fw::SetDialogProvider(nullptr);
        ~ToolkitDialogs() { fw::SetDialogProvider(previous); }
    } toolkit;
    std::string pattern = testing::TempDir() + "opendialogXXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it needs the writable buffer. nullptr means no
    // folder was made.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root = pattern;
    // The toolkit's dialog keeps settings of its own in the user's
    // configuration folder; here it keeps them in the test's folder.
    struct ScopedEnvironment {
        const char* name;
        std::optional<std::string> previous;
        ScopedEnvironment(const char* variable, const std::string& value) : name(variable) {
            if (const char* old = std::getenv(name)) previous = old;
            setenv(name, value.c_str(), 1);
        }
        // Restores the old value, or removes the variable if it was unset before.
        ~ScopedEnvironment() { previous ? setenv(name, previous->c_str(), 1) : unsetenv(name); }
    } configHome("XDG_CONFIG_HOME", (root / "config").string());
    // Declared after configHome, so it is destroyed first and deletes the whole temporary tree on
    // any exit.
    struct RemoveAfter {
        std::filesystem::path folder;
        ~RemoveAfter() { std::filesystem::remove_all(folder); }
    } removeAfter{root};
    const std::filesystem::path folderA = root / "a", folderB = root / "b";
    std::filesystem::create_directory(folderA);
    std::filesystem::create_directory(folderB);
    std::ofstream(folderA / "one.map") << "map";
    std::ofstream(folderB / "two.map") << "map";
    const fw::FileType maps{"map", "GamD", "map"};

    // Each step answers one dialog and gives the folder it opened in.
    auto choose = [&](const std::filesystem::path& file) {
        std::string shown;
        // The callback records the folder the dialog opened in before the file is chosen.
        fw::testing::ChooseInNextFileDialog(file.string(), [&](const std::string& folder) { shown = folder; });
        const auto chosen = fw::GetOpenFolderItem(maps);
        EXPECT_TRUE(chosen && chosen->Path() == file.string()) << file;
        return shown;
    };
    auto cancelIn = [&](const std::filesystem::path& folder) {
        std::string shown;
        fw::testing::CancelNextFileDialogIn(folder.string(), [&](const std::string& opened) { shown = opened; });
        EXPECT_EQ(fw::GetOpenFolderItem(maps), nullptr);
        return shown;
    };
    // This first choice seeds the remembered folder, so the folder it opened in is not checked.
    choose(folderA / "one.map");
    // A folder only looked into, with nothing chosen there, is not remembered.
    EXPECT_EQ(cancelIn(folderB), folderA.string());
    // The dialog still opens in a, since b was only looked into. Choosing b/two.map then makes b
    // the folder the next dialog opens in.
    EXPECT_EQ(choose(folderB / "two.map"), folderA.string());
    EXPECT_EQ(cancelIn(folderA), folderB.string());
}

// Builds a named, childless item to be wired into the fixture's tree.
std::shared_ptr<fw::MenuItem> Entry(const std::string& name) {
    auto item = std::make_shared<fw::MenuItem>();
    item->SetName(name);
    return item;
}

// MenuBar1 > FileMenu > FileQuit, EditMenu > EditCopy, Recent > FileQuit.
class MenuTree : public testing::Test {
protected:
    // deepQuit reuses the name FileQuit one level deeper than quit, so Lookup's search order can
    // be observed.
    void SetUp() override {
        bar->SetName("MenuBar1");
        bar->Append(file);
        bar->Append(edit);
        file->Append(quit);
        edit->Append(copy);
        edit->Append(recent);
        recent->Append(deepQuit);
    }
    std::shared_ptr<fw::MenuBar> bar = std::make_shared<fw::MenuBar>();
    std::shared_ptr<fw::MenuItem> file = Entry("FileMenu");
    std::shared_ptr<fw::MenuItem> edit = Entry("EditMenu");
    std::shared_ptr<fw::MenuItem> quit = Entry("FileQuit");
    std::shared_ptr<fw::MenuItem> copy = Entry("EditCopy");
    std::shared_ptr<fw::MenuItem> recent = Entry("Recent");
    std::shared_ptr<fw::MenuItem> deepQuit = Entry("FileQuit");
};

TEST_F(MenuTree, ChildFindsOnlyDirectChildren) {
    EXPECT_EQ(bar->Child("FileMenu"), file);
    EXPECT_EQ(bar->Child("EditMenu"), edit);
    EXPECT_EQ(bar->Child("FileQuit"), nullptr);
    EXPECT_EQ(bar->Child("MenuBar1"), nullptr);
    EXPECT_EQ(edit->Child("Recent"), recent);
}

TEST_F(MenuTree, LookupSearchesTheWholeSubtreeDepthFirst) {
    EXPECT_EQ(bar->Lookup("EditCopy"), copy);
    // FileMenu's subtree is searched before EditMenu's, so quit is met before deepQuit.
    EXPECT_EQ(bar->Lookup("FileQuit"), quit);      // the first one met depth first
    EXPECT_EQ(edit->Lookup("FileQuit"), deepQuit);  // two levels down
    EXPECT_EQ(bar->Lookup("MenuBar1"), nullptr);    // the entry itself is not below itself
    EXPECT_EQ(file->Lookup("EditCopy"), nullptr);
    EXPECT_EQ(bar->Lookup("editcopy"), nullptr);
}

TEST_F(MenuTree, ItemsKeepTheirAppendOrderAndRefuseBadIndexes) {
    ASSERT_EQ(edit->Count(), 2);
    EXPECT_EQ(edit->Item(0), copy);
    EXPECT_EQ(edit->Item(1), recent);
    EXPECT_THROW(edit->Item(2), fw::OutOfBoundsException);
    EXPECT_THROW(edit->Item(-1), fw::OutOfBoundsException);
}

TEST_F(MenuTree, AppendRefusesAnEmptyItem) {
    // The count stays at 1, so a refused append leaves the existing children unchanged.
    EXPECT_THROW(file->Append(nullptr), fw::NilObjectException);
    EXPECT_EQ(file->Count(), 1);
}

}  // namespace
