// The resolution list: which modes are kept, the order the selection sort
// leaves, the texts and the first selection.
#include "app/app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<DisplayMode> offered;   // what the fake system visits, in its order

void visitOffered(DisplayModeVisitor visit, void* context)
{
    for (const DisplayMode& m : offered) visit(context, m.width, m.height, m.bitsPerPixel);
}

struct Built {
    std::vector<DisplayMode> modes;
    std::vector<std::string> texts;
    int preselected;
};

Built build(const std::vector<DisplayMode>& system)
{
    offered = system;
    DisplayModeList list{};
    fillDisplayModeList(&list, visitOffered);
    Built built{{}, {}, preselectedMode(list)};
    for (int32_t i = 0; i < list.count; ++i) {
        built.modes.push_back(list.modes[i]);
        char text[ModeTextSize];
        formatModeText(list.modes[i], text);
        built.texts.push_back(text);
    }
    freeDisplayModeList(&list);
    return built;
}

std::vector<std::string> sizes(const Built& built)
{
    std::vector<std::string> out;
    for (const DisplayMode& m : built.modes)
        out.push_back(std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.bitsPerPixel));
    return out;
}
}

TEST(DisplayModes, ListsFromTheSystemsModes)
{
    struct Case {
        const char* what;
        std::vector<DisplayMode> system;
        std::vector<std::string> listed;   // width x height x bits, in list order
        int preselected;
    };
    const Case cases[] = {
        {"three sizes sort by width, 1024 x 768 preselected",
         {{640, 480, 32}, {1024, 768, 32}, {800, 600, 32}},
         {"640x480x32", "800x600x32", "1024x768x32"},
         2},
        {"modes differing only in refresh rate appear once",
         {{1024, 768, 32}, {1024, 768, 32}, {800, 600, 32}, {1024, 768, 32}},
         {"800x600x32", "1024x768x32"},
         1},
        {"without 1024 x 768 the first entry",
         {{1280, 1024, 32}, {800, 600, 32}, {1920, 1080, 32}},
         {"800x600x32", "1280x1024x32", "1920x1080x32"},
         0},
        {"fewer than 32 bits per pixel are left out",
         {{640, 480, 16}, {800, 600, 24}, {1024, 768, 8}, {1280, 720, 32}, {1600, 900, 64}},
         {"1280x720x32", "1600x900x64"},
         0},
        {"width before height",
         {{800, 600, 32}, {640, 1024, 32}, {800, 480, 32}},
         {"640x1024x32", "800x480x32", "800x600x32"},
         0},
        // Position 0 takes 640 by swapping it with the first 800 x 600, which
        // so moves behind the other: not the order a stable sort keeps.
        {"equal sizes keep the order the swaps leave",
         {{800, 600, 32}, {800, 600, 48}, {640, 480, 32}},
         {"640x480x32", "800x600x48", "800x600x32"},
         0},
        {"the last of two 1024 x 768 entries is preselected",
         {{1024, 768, 48}, {1024, 768, 32}, {640, 480, 32}},
         {"640x480x32", "1024x768x32", "1024x768x48"},
         2},
        {"no deep mode: an empty list", {{640, 480, 16}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Built built = build(c.system);
        EXPECT_EQ(sizes(built), c.listed);
        EXPECT_EQ(built.preselected, c.preselected);
    }
}

TEST(DisplayModes, TextsHaveTwoLeadingSpaces)
{
    const Built built = build({{640, 480, 32}, {1024, 768, 32}, {800, 600, 32}, {10000, 10000, 32}});
    EXPECT_EQ(built.texts, (std::vector<std::string>{"  640x480", "  800x600", "  1024x768", "  10000x10000"}));
}

TEST(DisplayModes, AppendingKeepsEveryEntry)
{
    // Each append moves the list into a new block: earlier entries must come along.
    DisplayModeList list{};
    for (int i = 0; i < 40; ++i) addDisplayMode(&list, 100 + i, 50, 32);
    addDisplayMode(&list, 120, 50, 32);   // already there
    addDisplayMode(&list, 120, 50, 24);   // another depth is another entry
    ASSERT_EQ(list.count, 41);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(list.modes[i].width, 100 + i);
    EXPECT_EQ(list.modes[40].bitsPerPixel, 24);
    freeDisplayModeList(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.modes, nullptr);
}
