#include "settings/ProfileSlots.h"

#include <array>

namespace qen
{

namespace
{

using K = SlotKind;
using L = ChoiceList;

constexpr SlotBinding Page1[] = {
    {1, K::Colour, "Edit1", "Button1", "RRI"},
    {2, K::Colour, "Edit2", "Button2", "Pa&nel"},
    {3, K::Colour, "Edit3", "Button3", "Plot&Back"},
    {4, K::Colour, "Edit4", "Button4", "&Grid"},
    {5, K::Colour, "Edit5", "Button5", "&Axis"},
    {7, K::Colour, "Edit7", "Button7", "Marker1"},
    {8, K::Colour, "Edit8", "Button8", "Marker2"},
    {9, K::Colour, "Edit9", "Button14", "&Cursor"},
    {10, K::Flag, "CheckBox1", nullptr, "No B&ack"},
    {11, K::Flag, "CheckBox2", nullptr, "Gradient &Visible"},
    {12, K::Colour, "Edit34", "Button84", "SBP"},
    {13, K::Colour, "Edit27", "Button78", "MBP"},
    {14, K::Colour, "Edit35", "Button85", "DBP"},
    {18, K::Colour, "Edit18", "Button13", "Segment"},
    {24, K::Colour, "Edit37", "Button86", "Event m."},
    {46, K::Index, "ComboBox1", nullptr, "Direction:", L::Direction},
    {47, K::Flag, "CheckWiderPen", nullptr, "Wider Pen"},
    {48, K::Colour, "Edit48", "Button39", "End Color"},
    {49, K::Colour, "Edit41", "Button91", "PP"},
};

constexpr SlotBinding Page2[] = {
    {20, K::Colour, "SPanelEdit", "SPanel", "Panel"},
    {21, K::Colour, "SGridEdit", "SGrid", "Subtitles Back"},
    {22, K::Colour, "STitleEdit", "STitle", "Title"},
    {23, K::Colour, "SResults1Edit", "Sresults1", "Results"},
};

constexpr SlotBinding Page3[] = {
    {39, K::Flag, "CheckSGWP", nullptr, "Wider Lines"},
    {40, K::Flag, "CheckSGNB", nullptr, "No B&ack"},
    {41, K::Flag, "CheckSGGV", nullptr, "Gradient &Visible"},
    {102, K::Colour, "Edit102", "Button23", "Plot&Back"},
    {103, K::Colour, "Edit103", "Button22", "Pa&nel"},
    {104, K::Colour, "Edit104", "Button50", "End Color"},
    {105, K::Index, "ComboSGGrad", nullptr, "Direction:", L::Direction},
    {106, K::Colour, "Edit106", "Button21", "m"},
    {107, K::Colour, "Edit107", "Button46", "m + std"},
    {108, K::Colour, "Edit108", "Button47", "m +/- std"},
    {109, K::Colour, "Edit109", "Button49", "Time D."},
    {110, K::Colour, "Edit110", "Button51", "Segment"},
    {111, K::Colour, "Edit111", "Button48", "&Cursor"},
    {112, K::Colour, "Edit112", "Button24", "&Grid"},
    {113, K::Colour, "Edit113", "Button44", "&Axis"},
    {114, K::Colour, "Edit114", "Button45", "&Title"},
    {116, K::Colour, "Edit116", "Button52", "&std"},
};

constexpr SlotBinding Page5[] = {
    {147, K::Colour, "Edit147", "Button17", "Plot&Back"},
    {148, K::Colour, "Edit148", "Button16", "Pa&nel"},
    {149, K::Colour, "Edit149", "Button65", "End Color"},
    {150, K::Colour, "Edit150", "Button25", "Bar Plot"},
    {151, K::Colour, "Edit151", "Button15", "Line Plot"},
    {152, K::Colour, "Edit152", "Button26", "Gauss"},
    {153, K::Colour, "Edit153", "Button28", "Stat."},
    {154, K::Colour, "Edit154", "Button27", "&Cursor"},
    {155, K::Colour, "Edit155", "Button18", "&Grid"},
    {156, K::Colour, "Edit156", "Button19", "&Axis"},
    {157, K::Colour, "Edit157", "Button20", "&Title"},
    {158, K::Index, "ComboHGrad", nullptr, "Direction:", L::Direction},
    {159, K::Flag, "CheckHNB", nullptr, "No B&ack"},
    {160, K::Flag, "CheckHGV", nullptr, "Gradient &Visible"},
    {161, K::Flag, "CheckHWP", nullptr, "Wider Plot Line"},
    {162, K::Flag, "CheckRG", nullptr, "Rect. Gradient"},
    {163, K::Flag, "CheckPV", nullptr, "Stairs"},
    {164, K::Flag, "CheckHWG", nullptr, "Wider Gauss Line"},
    {165, K::Index, "ComboPattern", nullptr, "Pattern:", L::Pattern},
};

constexpr SlotBinding Page6[] = {
    {15, K::Colour, "Edit36", "Button87", "ULF"},
    {16, K::Colour, "Edit38", "Button88", "VHF"},
    {25, K::Index, "ComboArea4", nullptr, "VHF Pattern:", L::Pattern},
    {31, K::Index, "ComboArea0", nullptr, "ULF Pattern:", L::Pattern},
    {78, K::Colour, "Edit78", "Button29f", "Line Plot"},
    {79, K::Colour, "Edit79", "Button30", "Pa&nel"},
    {80, K::Colour, "Edit80", "Button31", "Plot&Back"},
    {81, K::Colour, "Edit81", "Button32", "&Grid"},
    {82, K::Colour, "Edit82", "Button33", "&Axis"},
    {83, K::Colour, "Edit83", "Button34", "&Title"},
    {84, K::Colour, "Edit84", "Button37", "&Cursor"},
    {86, K::Colour, "Edit86", "Button40", "End Color"},
    {87, K::Colour, "Edit87", "Button35", "Bar Plot"},
    {88, K::Colour, "Edit88", "Button36", "VLF"},
    {89, K::Colour, "Edit89", "Button38", "LF"},
    {90, K::Colour, "Edit90", "Button29", "HF"},
    {92, K::Colour, "Edit92", "Button42", "Foot"},
    {93, K::Flag, "CheckFNB", nullptr, "No B&ack"},
    {94, K::Flag, "CheckFGV", nullptr, "Gradient &Visible"},
    {95, K::Flag, "CheckFWP", nullptr, "Wider Plot Line"},
    {96, K::Index, "ComboFGrad", nullptr, "Direction:", L::Direction},
    {97, K::Colour, "Edit97", "Button43", "Smooth"},
    {98, K::Flag, "CheckFWS", nullptr, "Wider Smooth Line"},
    {171, K::Index, "ComboArea1", nullptr, "VLF Pattern:", L::Pattern},
    {172, K::Index, "ComboArea2", nullptr, "LF Pattern:", L::Pattern},
    {173, K::Index, "ComboArea3", nullptr, "HF Pattern:", L::Pattern},
};

constexpr SlotBinding Page7[] = {
    {117, K::Colour, "Edit117", "Button55", "Plot&Back"},
    {118, K::Colour, "Edit118", "Button54", "Pa&nel"},
    {119, K::Colour, "Edit119", "Button63", "End Color"},
    {120, K::Colour, "Edit120", "Button60", "Trend"},
    {121, K::Colour, "Edit121", "Button53", "Sg. Trend"},
    {122, K::Colour, "Edit122", "Button62", "Time D."},
    {123, K::Colour, "Edit123", "Button64", "Segment"},
    {124, K::Colour, "Edit124", "Button61", "&Cursor"},
    {125, K::Colour, "Edit125", "Button56", "&Grid"},
    {126, K::Colour, "Edit126", "Button57", "&Axis"},
    {127, K::Colour, "Edit127", "Button58", "&Title"},
    {128, K::Index, "ComboTGrad", nullptr, "Direction:", L::Direction},
    {129, K::Flag, "CheckTNB", nullptr, "No B&ack"},
    {130, K::Flag, "CheckTGV", nullptr, "Gradient &Visible"},
    {131, K::Flag, "CheckTWP", nullptr, "Wider Plot Line"},
    {140, K::Colour, "Edit140", "Button59", "Zoomed"},
};

constexpr SlotBinding Page8[] = {
    {17, K::Colour, "Edit39", "Button89", "ULF"},
    {19, K::Colour, "Edit40", "Button90", "VHF"},
    {30, K::Index, "ComboArea4AR", nullptr, "VHF Pattern:", L::Pattern},
    {42, K::Index, "ComboArea0AR", nullptr, "ULF Pattern:", L::Pattern},
    {198, K::Colour, "Edit10", "Button9", "Line Plot"},
    {199, K::Colour, "Edit24", "Button75", "Foot"},
    {200, K::Colour, "Edit16", "Button69", "VLF"},
    {201, K::Colour, "Edit20", "Button71", "LF"},
    {202, K::Colour, "Edit22", "Button73", "HF"},
    {203, K::Colour, "Edit19", "Button70", "&Cursor"},
    {204, K::Colour, "Edit11", "Button12", "&Grid"},
    {205, K::Colour, "Edit12", "Button66", "&Axis"},
    {207, K::Colour, "Edit17", "Button11", "Plot&Back"},
    {208, K::Colour, "Edit14", "Button10", "Pa&nel"},
    {209, K::Colour, "Edit21", "Button72", "End Color"},
    {210, K::Flag, "CheckARNB", nullptr, "No B&ack"},
    {211, K::Flag, "CheckARGV", nullptr, "Gradient &Visible"},
    {212, K::Flag, "CheckARWP", nullptr, "Wider Plot Line"},
    {213, K::Index, "ComboArea1AR", nullptr, "VLF Pattern:", L::Pattern},
    {214, K::Index, "ComboArea2AR", nullptr, "LF Pattern:", L::Pattern},
    {215, K::Index, "ComboArea3AR", nullptr, "HF Pattern:", L::Pattern},
    {216, K::Index, "ComboARGrad", nullptr, "Direction:", L::Direction},
};

constexpr SlotBinding Page9[] = {
    {51, K::Colour, "Edit28", "Button67", "Plot&Back"},
    {52, K::Colour, "Edit25", "Button41", "Pa&nel"},
    {53, K::Colour, "Edit30", "Button80", "End Color"},
    {54, K::Colour, "Edit26", "Button77", "Points"},
    {55, K::Colour, "Edit6", "Button6", "Trend"},
    {56, K::Colour, "Edit29", "Button79", "&Cursor"},
    {57, K::Colour, "Edit13", "Button68", "&Grid"},
    {58, K::Colour, "Edit15", "Button74", "&Axis"},
    {59, K::Index, "CombosGrad1", nullptr, "Direction:", L::Direction},
    {60, K::Flag, "CheckBox3", nullptr, "No B&ack"},
    {61, K::Flag, "CheckBox4", nullptr, "Gradient &Visible"},
    {62, K::Flag, "CheckBox5", nullptr, "Wider Trend Line"},
    {64, K::Colour, "Edit23", "Button76", "P. Border"},
    {65, K::Colour, "Edit31", "Button81", "SD1"},
    {66, K::Colour, "Edit32", "Button82", "SD2"},
    {67, K::Flag, "CheckBox6", nullptr, "Wider SD Line"},
    {68, K::Colour, "Edit33", "Button83", "Ellipse"},
    {69, K::Flag, "CheckBox7", nullptr, "Wider Ellipse Line"},
};

constexpr std::array<const char*, 7> Directions = {
    "Top Bottom",  "Bottom Top",    "Left Right",      "Right Left",
    "From Center", "From Top Left", "From Bottom Left"};
constexpr std::array<const char*, 8> Patterns = {"Solid",    "None",          "Horizontal",
                                                 "Vertical", "Diagonal",      "Back. Diagonal",
                                                 "Cross",    "Diagonal Cross"};

constexpr std::array<const char*, ProfilePageCount + 1> PageTitles = {
    "",          "Time Diagram", "Statistics", "Segmented Statistics", "System",
    "Histogram", "FFT",          "Trend",      "AR Spectrum",          "Scatterogram"};

} // namespace

std::string_view ProfilePageTitle(int page)
{
    if (page < 1 || page > ProfilePageCount)
        return {};
    return PageTitles[size_t(page)];
}

std::span<const SlotBinding> ProfilePageSlots(int page)
{
    switch (page) {
    case 1:
        return Page1;
    case 2:
        return Page2;
    case 3:
        return Page3;
    case 5:
        return Page5;
    case 6:
        return Page6;
    case 7:
        return Page7;
    case 8:
        return Page8;
    case 9:
        return Page9;
    default:
        return {};
    }
}

const SlotBinding* FindSlot(int page, int slot)
{
    for (const SlotBinding& b : ProfilePageSlots(page))
        if (b.slot == slot)
            return &b;
    return nullptr;
}

std::span<const char* const> DirectionItems()
{
    return Directions;
}
std::span<const char* const> PatternItems()
{
    return Patterns;
}

std::span<const char* const> ListItems(ChoiceList list)
{
    switch (list) {
    case ChoiceList::Direction:
        return Directions;
    case ChoiceList::Pattern:
        return Patterns;
    default:
        return {};
    }
}

int64_t ControlValueFromSlot(const SlotBinding& b, int64_t slot)
{
    switch (b.kind) {
    case SlotKind::Flag:
        return slot == 1 ? 1 : 0;
    case SlotKind::Index: {
        const auto n = int64_t(ListItems(b.list).size());
        return (slot >= 0 && slot < n) ? slot : -1;
    }
    case SlotKind::Colour:
        break;
    }
    return slot;
}

std::vector<int64_t> ReadProfilePage(const SettingsRecord& profile, int page)
{
    std::vector<int64_t> values;
    for (const SlotBinding& b : ProfilePageSlots(page))
        values.push_back(ControlValueFromSlot(b, profile[size_t(b.slot)]));
    return values;
}

void StoreProfilePage(SettingsRecord& profile, int page, std::span<const int64_t> values)
{
    const auto rows = ProfilePageSlots(page);
    for (size_t i = 0; i < rows.size() && i < values.size(); ++i)
        profile[size_t(rows[i].slot)] = ControlValueFromSlot(rows[i], values[i]);
}

uint8_t ValidDesktop(int64_t desktop)
{
    return (desktop >= 1 && desktop <= ProfileCount) ? uint8_t(desktop) : uint8_t(1);
}

} // namespace qen
