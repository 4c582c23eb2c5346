/*
 * Tests check that controls built from property lists show the expected text, enabled state,
 * geometry, names and rows through the toolkit, as read back by the fw::testing helpers. Each test
 * builds a window from a Recipe whose Controls callback adds named controls. It then fetches them
 * by name and compares what the framework reports with what the toolkit shows. The tests cover
 * byte-exact list rows, paint and insertion counts, row height and key moves, label line breaks,
 * field limits, pushing buttons, and property lists that throw PropertyListException.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Controls.h"
#include "framework/Exceptions.h"
#include "framework/Window.h"
#include "framework/testing/Simulate.h"
#include "tests/framework/TestWindows.h"

namespace {

using fwtest::Build;
using fwtest::RecipeWindow;
namespace sim = fw::testing;

// The UTF-8 form of text shown one character per byte.
std::string Latin1ToUtf8(const std::string& bytes) {
    // Bytes below 0x80 are copied as they are; each other byte becomes two UTF-8 bytes, so 0xE9
    // gives 0xC3 (0xC0 | 3) then 0xA9 (0x80 | 0x29).
    std::string out;
    for (unsigned char byte : bytes) {
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

TEST(Controls, LayoutListsChangeWhatTheToolkitShows) {
    auto window = Build(fwtest::Recipe().Controls([](RecipeWindow& w) {
        w.Add<fw::PushButton>("Load", fwtest::ButtonLayout(6, 6, "Load Map", true));
        // Then adds an Enabled false entry to the button's layout, so the button is built disabled
        // rather than disabled afterwards.
        w.Add<fw::PushButton>("Prot", fwtest::Then(fwtest::ButtonLayout(6, 219, "Protect Map"),
                                                   fw::PropertyList().AddBoolean("Enabled", false)));
        w.Add<fw::Listbox>("taglist", fwtest::ListLayout(6, 38, 424, 175, "Tags:", 1));
        w.Add<fw::StaticText>("tagcount_disp", fwtest::LabelLayout(303, 6, 127, 20, "Tag Count:", 3));
    }));

    auto load = window->Control<fw::PushButton>("Load");
    EXPECT_EQ(sim::ShownText(*load), "Load Map");
    EXPECT_TRUE(load->Default());
    EXPECT_TRUE(sim::ShownEnabled(*load));
    // ButtonLayout is given only a position here, yet the toolkit is expected to show an 80 by 20
    // button.
    EXPECT_EQ(sim::GeometryOf(*load), (sim::Rect{6, 6, 80, 20}));

    auto prot = window->Control<fw::PushButton>("Prot");
    // The framework's flag and the toolkit's state must agree, and SetEnabled must reach the
    // toolkit without an event pass.
    EXPECT_FALSE(prot->Enabled());
    EXPECT_FALSE(sim::ShownEnabled(*prot));
    prot->SetEnabled(true);
    EXPECT_TRUE(sim::ShownEnabled(*prot));

    auto list = window->Control<fw::Listbox>("taglist");
    EXPECT_EQ(sim::ShownText(*list), "Tags:");
    EXPECT_TRUE(sim::HeadingShown(*list));
    EXPECT_EQ(sim::GeometryOf(*list), (sim::Rect{6, 38, 424, 175}));
    list->SetHasHeading(false);
    EXPECT_FALSE(sim::HeadingShown(*list));

    auto label = window->Control<fw::StaticText>("tagcount_disp");
    EXPECT_EQ(sim::ShownText(*label), "Tag Count:");
    label->SetText("Tag Count: 12");
    EXPECT_EQ(sim::ShownText(*label), "Tag Count: 12");
}

TEST(Controls, AccessibleNamesAreTheVisibleTextsAndObjectNamesTheControlNames) {
    auto window = Build(fwtest::Recipe().Controls([](RecipeWindow& w) {
        w.Add<fw::StaticText>("StaticText1", fwtest::LabelLayout(20, 14, 100, 20, "Tag Message:", 0));
        w.Add<fw::EditField>("TagInPut", fwtest::FieldLayout(20, 46, 316, 1));
        w.Add<fw::PushButton>("PushButton1", fwtest::ButtonLayout(270, 80, "Continue", true, false, 2));
        w.Add<fw::Listbox>("taglist", fwtest::ListLayout(6, 100, 200, 80, "Tags:", 3));
    }));
    struct Expected {
        const char* name;
        const char* accessible;
    };
    // The field has no text of its own and is expected to take the label "Tag Message:" as its
    // accessible name; every other control's name is its own visible text.
    for (auto [name, accessible] :
         {Expected{"StaticText1", "Tag Message:"}, Expected{"TagInPut", "Tag Message:"},
          Expected{"PushButton1", "Continue"}, Expected{"taglist", "Tags:"}}) {
        auto control = window->ControlByName(name);
        EXPECT_EQ(sim::AccessibleName(*control), accessible) << name;
        EXPECT_EQ(sim::ObjectName(*control), name);
    }
}

TEST(Controls, ListRowsOfEveryHighByteComeBackExactly) {
    auto window = Build(fwtest::Recipe().Controls([](RecipeWindow& w) {
        w.Add<fw::Listbox>("taglist", fwtest::ListLayout(6, 38, 424, 175, "Tags:"));
    }));
    auto list = window->Control<fw::Listbox>("taglist");
    std::string everyHighByte;
    // These 128 bytes, 0x80 to 0xFF, are not valid UTF-8 taken together, so the row is shown one
    // character per byte.
    for (int byte = 0x80; byte <= 0xFF; ++byte) everyHighByte += static_cast<char>(byte);
    // Valid UTF-8 is shown decoded, its byte-order mark kept; other bytes
    // are shown one character per byte.
    struct Row {
        std::string bytes;
        std::string shown;
    };
    // The rows test an embedded NUL kept in a 3-byte row, an empty row, backslashes kept, a BOM
    // row decoded with U+FEFF kept, and "caf\xC3", whose cut-off sequence makes 0xC3 show as 0xC3
    // 0x83.
    const Row rows[] = {{everyHighByte, Latin1ToUtf8(everyHighByte)},
                        {std::string("a\0b", 3), std::string("a\0b", 3)},
                        {"", ""},
                        {"weapons\\pistol", "weapons\\pistol"},
                        {"\xEF\xBB\xBF" "Gr\xC3\xBC\xC3\x9F" "e", "\uFEFFGr\u00FC\u00DFe"},
                        {"caf\xC3", Latin1ToUtf8("caf\xC3")}};
    for (const auto& row : rows) list->AddRow(row.bytes);

    const auto count = static_cast<std::int32_t>(std::size(rows));
    ASSERT_EQ(list->RowCount(), count);
    for (int i = 0; i < count; ++i) {
        // RowText gives back the bytes as added, not the decoded form the toolkit shows.
        EXPECT_EQ(list->RowText(i), rows[i].bytes) << i;
        EXPECT_EQ(sim::ShownRowText(*list, i), rows[i].shown) << i;
    }
    // An index past the end or below zero gives an empty string rather than failing.
    EXPECT_EQ(list->RowText(count), "");
    EXPECT_EQ(list->RowText(-1), "");

    list->DeleteAllRows();
    EXPECT_EQ(list->RowCount(), 0);
    // Once the list is emptied, index 0 is out of range and also gives an empty string.
    EXPECT_EQ(list->RowText(0), "");
}

TEST(Controls, AShownListHearsOfItsRowsAndPaintsThemOnceWhenTheyComeAndWhenTheyGo) {
    auto window = Build(fwtest::Recipe().Controls([](RecipeWindow& w) {
        w.Add<fw::Listbox>("taglist", fwtest::ListLayout(6, 38, 424, 175, "Tags:"));
    }));
    auto list = window->Control<fw::Listbox>("taglist");
    // The window's first events are processed and both counters read once, so the counts checked
    // below start from zero.
    sim::ProcessEvents();
    sim::RowAreaPaints(*list);
    sim::RowInsertionsTold(*list);
    // A few rows fit; a full index brings the scroll bar, which narrows the
    // rows' area, and emptying the list takes it away again. The view hears
    // of a fill's rows all at once, however many there are: told of them row
    // by row, it would lay the list out once for every row.
    std::int64_t expected = 0;
    std::int64_t fills = 0;
    // Counts add up across the three rounds: after 3 rows the paints are 1 and emptied 2, after
    // 65535 rows 3 and 4, after 1 row 5 and 6, with insertions 1, 2 and 3.
    for (int rows : {3, 65535, 1}) {
        for (int i = 0; i < rows; ++i) list->AddRow("weapons\\pistol\\pistol " + std::to_string(i));
        sim::ProcessEvents();
        EXPECT_EQ(list->RowCount(), rows);
        // The last row, at index rows - 1, checks that every added row arrived in order.
        EXPECT_EQ(list->RowText(rows - 1), "weapons\\pistol\\pistol " + std::to_string(rows - 1));
        EXPECT_EQ(sim::RowInsertionsTold(*list), ++fills) << rows << " rows";
        EXPECT_EQ(sim::RowAreaPaints(*list), ++expected) << rows << " rows";
        list->DeleteAllRows();
        sim::ProcessEvents();
        EXPECT_EQ(sim::RowAreaPaints(*list), ++expected) << rows << " rows, emptied";
    }
}

TEST(Controls, AListFilledWhileHiddenIsPaintedOnceWhenShown) {
    auto window = Build(fwtest::Recipe().Controls([](RecipeWindow& w) {
        w.Add<fw::Listbox>("taglist", fwtest::ListLayout(6, 38, 424, 175, "Tags:"));
    }));
    auto list = window->Control<fw::Listbox>("taglist");
    // The window is hidden before the rows come, so filling it must cause no paint at all.
    window->SetVisible(false);
    sim::ProcessEvents();
    sim::RowAreaPaints(*list);
    for (int i = 0; i < 65535; ++i) list->AddRow("sound\\sfx\\ambience " + std::to_string(i));
    sim::ProcessEvents();
    EXPECT_EQ(sim::RowAreaPaints(*list), 0);

    window->SetVisible(true);
    sim::ProcessEvents();
    // Showing the window paints the 65535 rows in one pass, not once per row.
    EXPECT_EQ(sim::RowAreaPaints(*list), 1);
}

TEST(Controls, AListsRowsFitItsFontAndKeysMoveAsInAList) {
    auto window = Build(fwtest::Recipe().Controls([](RecipeWindow& w) {
        w.Add<fw::Listbox>("taglist", fwtest::ListLayout(6, 38, 424, 100, "Tags:", 0));
        // TextSize 30 makes this list's font larger, so its rows must be taller than those of the
        // default list.
        w.Add<fw::Listbox>("large", fwtest::Then(fwtest::ListLayout(6, 150, 424, 100, "Tags:", 1),
                                                 fw::PropertyList().AddInteger("TextSize", 30)));
        w.Add<fw::EditField>("TagInPut", fwtest::FieldLayout(20, 260, 316, 2));
    }));
    auto list = window->Control<fw::Listbox>("taglist");
    auto large = window->Control<fw::Listbox>("large");
    // A row is never shorter than one line of the list's font.
    EXPECT_GE(sim::ShownRowHeight(*list), sim::LineHeight(*list));
    EXPECT_GE(sim::ShownRowHeight(*large), sim::LineHeight(*large));
    EXPECT_GT(sim::ShownRowHeight(*large), sim::ShownRowHeight(*list));

    for (auto* each : {list.get(), large.get()})
        for (int i = 0; i < 5; ++i) each->AddRow("row " + std::to_string(i));
    sim::ProcessEvents();
    // Clicking gives the list keyboard focus, which the key moves below need.
    sim::Click(*list);
    ASSERT_EQ(sim::FocusedControlName(*window), "taglist");
    struct Move {
        const char* keys;
        int row;
    };
    // With five rows the last index is 4: End goes to 4, Up to 3, Home to 0, Down to 1, and End
    // back to 4.
    for (auto [keys, row] : {Move{"End", 4}, Move{"Up", 3}, Move{"Home", 0}, Move{"Down", 1}, Move{"End", 4}}) {
        sim::PressShortcut(*window, keys);
        EXPECT_EQ(sim::CurrentRow(*list), row) << keys;
    }
    // Tab follows the last layout argument, 0, 1, 2, so focus goes from taglist to large to
    // TagInPut.
    sim::PressKey(*window, sim::Key::Tab);
    EXPECT_EQ(sim::FocusedControlName(*window), "large");
    sim::PressKey(*window, sim::Key::Tab);
    EXPECT_EQ(sim::FocusedControlName(*window), "TagInPut");
}

TEST(Controls, LabelsShowACarriageReturnAsALineBreakAndKeepTheirBytes) {
    auto window = Build(fwtest::Recipe().Controls([](RecipeWindow& w) {
        w.Add<fw::StaticText>("StaticText1",
                              fwtest::LabelLayout(20, 14, 431, 134, "Tagshroud\r\rSpecial \xA9", 0, true));
    }));
    auto label = window->Control<fw::StaticText>("StaticText1");
    // Text keeps the carriage returns and the raw 0xA9 byte as given.
    EXPECT_EQ(label->Text(), "Tagshroud\r\rSpecial \xA9");
    // Each \r is shown as \n, and 0xA9 is shown one character per byte as U+00A9.
    EXPECT_EQ(sim::ShownText(*label), "Tagshroud\n\nSpecial \u00A9");
    EXPECT_TRUE(label->Multiline());
}

TEST(Controls, AFieldGivesBackWhatWasTypedAsUtf8) {
    auto window = Build(fwtest::Recipe().Controls(
        [](RecipeWindow& w) { w.Add<fw::EditField>("TagInPut", fwtest::FieldLayout(20, 46, 316)); }));
    auto field = window->Control<fw::EditField>("TagInPut");
    EXPECT_EQ(field->Text(), "");
    // The text mixes two-, three- and four-byte UTF-8 characters; the emoji lies outside the Basic
    // Multilingual Plane.
    const std::string typed = "Gr\u00FC\u00DFe \u2713 \U0001F600";
    sim::TypeText(*field, typed);
    EXPECT_EQ(field->Text(), typed);
    EXPECT_EQ(sim::ShownText(*field), typed);
}

TEST(Controls, FieldLimitsAndModesReachTheToolkit) {
    auto window = Build(fwtest::Recipe().Controls([](RecipeWindow& w) {
        w.Add<fw::EditField>("Short", fwtest::Then(fwtest::FieldLayout(20, 10, 100),
                                                   fw::PropertyList().AddInteger("LimitText", 3)));
        w.Add<fw::EditField>(
            "Fixed", fwtest::Then(fwtest::FieldLayout(20, 40, 100),
                                  fw::PropertyList().AddString("Text", "keep").AddBoolean("ReadOnly", true)));
        w.Add<fw::EditField>("Open", fwtest::FieldLayout(20, 70, 100));
    }));
    // LimitText 3 drops the typed characters past the third, leaving "abc".
    sim::TypeText(*window->ControlByName("Short"), "abcdef");
    EXPECT_EQ(window->Control<fw::EditField>("Short")->Text(), "abc");

    // A read-only field ignores typing and keeps the Text it was built with.
    sim::TypeText(*window->ControlByName("Fixed"), "xyz");
    EXPECT_EQ(window->Control<fw::EditField>("Fixed")->Text(), "keep");

    const std::string longText(1000, 'n');  // LimitText 0: no limit of the field's own
    sim::TypeText(*window->ControlByName("Open"), longText);
    EXPECT_EQ(window->Control<fw::EditField>("Open")->Text(), longText);
}

TEST(Controls, PushActsLikeAClickAndDoesNothingWhenDisabled) {
    int presses = 0;
    auto window = Build(fwtest::Recipe().Controls([&](RecipeWindow& w) {
        w.Add<fw::PushButton>("Go", fwtest::ButtonLayout(10, 10, "Go"))->BindAction([&] { ++presses; });
    }));
    auto button = window->Control<fw::PushButton>("Go");
    // Push and a simulated click both run the bound action once, giving 2.
    button->Push();
    sim::Click(*button);
    EXPECT_EQ(presses, 2);

    // Once disabled, neither Push nor a click runs the action, so the count stays at 2.
    button->SetEnabled(false);
    button->Push();
    sim::Click(*button);
    EXPECT_EQ(presses, 2);
}

TEST(Controls, AListNamingAnUndeclaredPropertyIsRefused) {
    auto window = Build(fwtest::Recipe());
    // The button is added with no layout, so it starts with no caption and the test can see
    // whether any of the bad list applied.
    auto button = window->New<fw::PushButton>();
    window->AddControl("Go", button);
    // Bogus is not a declared property of the button, so the whole list is refused, Caption
    // included.
    EXPECT_THROW(
        fw::SetProperties(*button, fw::PropertyList().AddString("Caption", "Go").AddBoolean("Bogus", true)),
        fw::PropertyListException);
    EXPECT_EQ(sim::ShownText(*button), "");  // nothing of a bad list applies
    // A property of another control class is not the button's either.
    EXPECT_THROW(fw::SetProperties(*button, fw::PropertyList().AddString("InitialValue", "x")),
                 fw::PropertyListException);
}

}  // namespace
