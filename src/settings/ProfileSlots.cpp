/*
 * Tables of SlotBinding rows, one per page of the display-profile dialog, tie each control to the
 * profile slot it shows. ProfilePageSlots picks a page's table. ReadProfilePage and
 * StoreProfilePage both walk that table in order, so the position of a row is the position of its
 * value in the vector the dialog fills or reads. ControlValueFromSlot normalises values in both
 * directions. Compile-time checks tie the band arrays to BandCount and to the controls of both
 * spectrum pages.
 */
#include "settings/ProfileSlots.h"

#include <array>

namespace qen
{

namespace
{

using K = SlotKind;
using L = ChoiceList;

// Row order is value order for ReadProfilePage and StoreProfilePage: moving a row moves its value
// in those vectors. Colour rows name an edit and a button. Flag and Index rows have no button, and
// Index rows name their item list.
constexpr SlotBinding Page1[] = {
    {timeview::RRIColour, K::Colour, "Edit1", "Button1", "RRI"},
    {timeview::Panel, K::Colour, "Edit2", "Button2", "Pa&nel"},
    {timeview::PlotBack, K::Colour, "Edit3", "Button3", "Plot&Back"},
    {timeview::Grid, K::Colour, "Edit4", "Button4", "&Grid"},
    {timeview::Axis, K::Colour, "Edit5", "Button5", "&Axis"},
    {timeview::Marker1Colour, K::Colour, "Edit7", "Button7", "Marker1"},
    {timeview::Marker2Colour, K::Colour, "Edit8", "Button8", "Marker2"},
    {timeview::Cursor, K::Colour, "Edit9", "Button14", "&Cursor"},
    {timeview::NoBack, K::Flag, "CheckBox1", nullptr, "No B&ack"},
    {timeview::GradientVisible, K::Flag, "CheckBox2", nullptr, "Gradient &Visible"},
    {timeview::SBPColour, K::Colour, "Edit34", "Button84", "SBP"},
    {timeview::MBPColour, K::Colour, "Edit27", "Button78", "MBP"},
    {timeview::DBPColour, K::Colour, "Edit35", "Button85", "DBP"},
    {timeview::SegmentColour, K::Colour, "Edit18", "Button13", "Segment"},
    {timeview::EventMarkerColour, K::Colour, "Edit37", "Button86", "Event m."},
    {timeview::GradientDirection, K::Index, "ComboBox1", nullptr, "Direction:", L::Direction},
    {timeview::WiderPen, K::Flag, "CheckWiderPen", nullptr, "Wider Pen"},
    {timeview::EndColour, K::Colour, "Edit48", "Button39", "End Color"},
    {timeview::PPColour, K::Colour, "Edit41", "Button91", "PP"},
};

// Only colour rows here, so every value passes through ControlValueFromSlot unchanged.
constexpr SlotBinding Page2[] = {
    {statistics::Panel, K::Colour, "SPanelEdit", "SPanel", "Panel"},
    {statistics::SubtitlesBack, K::Colour, "SGridEdit", "SGrid", "Subtitles Back"},
    {statistics::Subtitles, K::Colour, "STitleEdit", "STitle", "Title"},
    {statistics::Results, K::Colour, "SResults1Edit", "Sresults1", "Results"},
};

// Rows mix this page's own slots with members of segmented::Look; ProfileSlot equality alone tells
// them apart.
constexpr SlotBinding Page3[] = {
    {segmented::WiderLines, K::Flag, "CheckSGWP", nullptr, "Wider Lines"},
    {segmented::Look.noBack, K::Flag, "CheckSGNB", nullptr, "No B&ack"},
    {segmented::Look.gradientVisible, K::Flag, "CheckSGGV", nullptr, "Gradient &Visible"},
    {segmented::Look.plotBack, K::Colour, "Edit102", "Button23", "Plot&Back"},
    {segmented::Look.panel, K::Colour, "Edit103", "Button22", "Pa&nel"},
    {segmented::Look.endColour, K::Colour, "Edit104", "Button50", "End Color"},
    {segmented::Look.direction, K::Index, "ComboSGGrad", nullptr, "Direction:", L::Direction},
    {segmented::MeanColour, K::Colour, "Edit106", "Button21", "m"},
    {segmented::MeanPlusSDColour, K::Colour, "Edit107", "Button46", "m + std"},
    {segmented::MeanSDColour, K::Colour, "Edit108", "Button47", "m +/- std"},
    {segmented::SourceColour, K::Colour, "Edit109", "Button49", "Time D."},
    {segmented::SegmentMarksColour, K::Colour, "Edit110", "Button51", "Segment"},
    {segmented::Look.cursor, K::Colour, "Edit111", "Button48", "&Cursor"},
    {segmented::Look.grid, K::Colour, "Edit112", "Button24", "&Grid"},
    {segmented::Look.axis, K::Colour, "Edit113", "Button44", "&Axis"},
    {segmented::Look.title, K::Colour, "Edit114", "Button45", "&Title"},
    {segmented::SDColour, K::Colour, "Edit116", "Button52", "&std"},
};

// There is no table for page 4, the System page; ProfilePageSlots returns an empty span for it.
constexpr SlotBinding Page5[] = {
    {histogram::Look.plotBack, K::Colour, "Edit147", "Button17", "Plot&Back"},
    {histogram::Look.panel, K::Colour, "Edit148", "Button16", "Pa&nel"},
    {histogram::Look.endColour, K::Colour, "Edit149", "Button65", "End Color"},
    {histogram::BarColour, K::Colour, "Edit150", "Button25", "Bar Plot"},
    {histogram::LineColour, K::Colour, "Edit151", "Button15", "Line Plot"},
    {histogram::GaussColour, K::Colour, "Edit152", "Button26", "Gauss"},
    {histogram::StatColour, K::Colour, "Edit153", "Button28", "Stat."},
    {histogram::Look.cursor, K::Colour, "Edit154", "Button27", "&Cursor"},
    {histogram::Look.grid, K::Colour, "Edit155", "Button18", "&Grid"},
    {histogram::Look.axis, K::Colour, "Edit156", "Button19", "&Axis"},
    {histogram::Look.title, K::Colour, "Edit157", "Button20", "&Title"},
    {histogram::Look.direction, K::Index, "ComboHGrad", nullptr, "Direction:", L::Direction},
    {histogram::Look.noBack, K::Flag, "CheckHNB", nullptr, "No B&ack"},
    {histogram::Look.gradientVisible, K::Flag, "CheckHGV", nullptr, "Gradient &Visible"},
    {histogram::WiderPlotLine, K::Flag, "CheckHWP", nullptr, "Wider Plot Line"},
    {histogram::RectGradient, K::Flag, "CheckRG", nullptr, "Rect. Gradient"},
    {histogram::Stairs, K::Flag, "CheckPV", nullptr, "Stairs"},
    {histogram::WiderGauss, K::Flag, "CheckHWG", nullptr, "Wider Gauss Line"},
    {histogram::Pattern, K::Index, "ComboPattern", nullptr, "Pattern:", L::Pattern},
};

// Band rows are not in band order: index 0 and 4 come first and 1 to 3 later. BindsEvery searches
// the whole page, so order does not matter to the checks, but it does set where each value sits.
constexpr SlotBinding Page6[] = {
    {fft::AreaColours[0], K::Colour, "Edit36", "Button87", "ULF"},
    {fft::AreaColours[4], K::Colour, "Edit38", "Button88", "VHF"},
    {fft::AreaPatterns[4], K::Index, "ComboArea4", nullptr, "VHF Pattern:", L::Pattern},
    {fft::AreaPatterns[0], K::Index, "ComboArea0", nullptr, "ULF Pattern:", L::Pattern},
    {fft::LineColour, K::Colour, "Edit78", "Button29f", "Line Plot"},
    {fft::Look.panel, K::Colour, "Edit79", "Button30", "Pa&nel"},
    {fft::Look.plotBack, K::Colour, "Edit80", "Button31", "Plot&Back"},
    {fft::Look.grid, K::Colour, "Edit81", "Button32", "&Grid"},
    {fft::Look.axis, K::Colour, "Edit82", "Button33", "&Axis"},
    {fft::Look.title, K::Colour, "Edit83", "Button34", "&Title"},
    {fft::Look.cursor, K::Colour, "Edit84", "Button37", "&Cursor"},
    {fft::Look.endColour, K::Colour, "Edit86", "Button40", "End Color"},
    {fft::BarColour, K::Colour, "Edit87", "Button35", "Bar Plot"},
    {fft::AreaColours[1], K::Colour, "Edit88", "Button36", "VLF"},
    {fft::AreaColours[2], K::Colour, "Edit89", "Button38", "LF"},
    {fft::AreaColours[3], K::Colour, "Edit90", "Button29", "HF"},
    {fft::FootColour, K::Colour, "Edit92", "Button42", "Foot"},
    {fft::Look.noBack, K::Flag, "CheckFNB", nullptr, "No B&ack"},
    {fft::Look.gradientVisible, K::Flag, "CheckFGV", nullptr, "Gradient &Visible"},
    {fft::WiderLine, K::Flag, "CheckFWP", nullptr, "Wider Plot Line"},
    {fft::Look.direction, K::Index, "ComboFGrad", nullptr, "Direction:", L::Direction},
    {fft::SmoothedColour, K::Colour, "Edit97", "Button43", "Smooth"},
    {fft::WiderSmoothed, K::Flag, "CheckFWS", nullptr, "Wider Smooth Line"},
    {fft::AreaPatterns[1], K::Index, "ComboArea1", nullptr, "VLF Pattern:", L::Pattern},
    {fft::AreaPatterns[2], K::Index, "ComboArea2", nullptr, "LF Pattern:", L::Pattern},
    {fft::AreaPatterns[3], K::Index, "ComboArea3", nullptr, "HF Pattern:", L::Pattern},
};

// Same look members as pages 3, 5, 6, 8 and 9, plus this page's own colours and its wider-pen
// flag.
constexpr SlotBinding Page7[] = {
    {trend::Look.plotBack, K::Colour, "Edit117", "Button55", "Plot&Back"},
    {trend::Look.panel, K::Colour, "Edit118", "Button54", "Pa&nel"},
    {trend::Look.endColour, K::Colour, "Edit119", "Button63", "End Color"},
    {trend::TrendColour, K::Colour, "Edit120", "Button60", "Trend"},
    {trend::SegmentTrendColour, K::Colour, "Edit121", "Button53", "Sg. Trend"},
    {trend::SourceColour, K::Colour, "Edit122", "Button62", "Time D."},
    {trend::SegmentColour, K::Colour, "Edit123", "Button64", "Segment"},
    {trend::Look.cursor, K::Colour, "Edit124", "Button61", "&Cursor"},
    {trend::Look.grid, K::Colour, "Edit125", "Button56", "&Grid"},
    {trend::Look.axis, K::Colour, "Edit126", "Button57", "&Axis"},
    {trend::Look.title, K::Colour, "Edit127", "Button58", "&Title"},
    {trend::Look.direction, K::Index, "ComboTGrad", nullptr, "Direction:", L::Direction},
    {trend::Look.noBack, K::Flag, "CheckTNB", nullptr, "No B&ack"},
    {trend::Look.gradientVisible, K::Flag, "CheckTGV", nullptr, "Gradient &Visible"},
    {trend::WiderPen, K::Flag, "CheckTWP", nullptr, "Wider Plot Line"},
    {trend::ZoomedColour, K::Colour, "Edit140", "Button59", "Zoomed"},
};

// Band rows follow the same out-of-order layout as page 6.
constexpr SlotBinding Page8[] = {
    {ar::AreaColour[0], K::Colour, "Edit39", "Button89", "ULF"},
    {ar::AreaColour[4], K::Colour, "Edit40", "Button90", "VHF"},
    {ar::AreaPattern[4], K::Index, "ComboArea4AR", nullptr, "VHF Pattern:", L::Pattern},
    {ar::AreaPattern[0], K::Index, "ComboArea0AR", nullptr, "ULF Pattern:", L::Pattern},
    {ar::Line, K::Colour, "Edit10", "Button9", "Line Plot"},
    {ar::Foot, K::Colour, "Edit24", "Button75", "Foot"},
    {ar::AreaColour[1], K::Colour, "Edit16", "Button69", "VLF"},
    {ar::AreaColour[2], K::Colour, "Edit20", "Button71", "LF"},
    {ar::AreaColour[3], K::Colour, "Edit22", "Button73", "HF"},
    {ar::Look.cursor, K::Colour, "Edit19", "Button70", "&Cursor"},
    {ar::Look.grid, K::Colour, "Edit11", "Button12", "&Grid"},
    {ar::Look.axis, K::Colour, "Edit12", "Button66", "&Axis"},
    {ar::Look.plotBack, K::Colour, "Edit17", "Button11", "Plot&Back"},
    {ar::Look.panel, K::Colour, "Edit14", "Button10", "Pa&nel"},
    {ar::Look.endColour, K::Colour, "Edit21", "Button72", "End Color"},
    {ar::Look.noBack, K::Flag, "CheckARNB", nullptr, "No B&ack"},
    {ar::Look.gradientVisible, K::Flag, "CheckARGV", nullptr, "Gradient &Visible"},
    {ar::WiderLines, K::Flag, "CheckARWP", nullptr, "Wider Plot Line"},
    {ar::AreaPattern[1], K::Index, "ComboArea1AR", nullptr, "VLF Pattern:", L::Pattern},
    {ar::AreaPattern[2], K::Index, "ComboArea2AR", nullptr, "LF Pattern:", L::Pattern},
    {ar::AreaPattern[3], K::Index, "ComboArea3AR", nullptr, "HF Pattern:", L::Pattern},
    {ar::Look.direction, K::Index, "ComboARGrad", nullptr, "Direction:", L::Direction},
};

// Flag rows here use generic check-box names; only the row's slot and kind decide what value it
// carries.
constexpr SlotBinding Page9[] = {
    {poincare::Look.plotBack, K::Colour, "Edit28", "Button67", "Plot&Back"},
    {poincare::Look.panel, K::Colour, "Edit25", "Button41", "Pa&nel"},
    {poincare::Look.endColour, K::Colour, "Edit30", "Button80", "End Color"},
    {poincare::PointsColour, K::Colour, "Edit26", "Button77", "Points"},
    {poincare::TrendColour, K::Colour, "Edit6", "Button6", "Trend"},
    {poincare::Look.cursor, K::Colour, "Edit29", "Button79", "&Cursor"},
    {poincare::Look.grid, K::Colour, "Edit13", "Button68", "&Grid"},
    {poincare::Look.axis, K::Colour, "Edit15", "Button74", "&Axis"},
    {poincare::Look.direction, K::Index, "CombosGrad1", nullptr, "Direction:", L::Direction},
    {poincare::Look.noBack, K::Flag, "CheckBox3", nullptr, "No B&ack"},
    {poincare::Look.gradientVisible, K::Flag, "CheckBox4", nullptr, "Gradient &Visible"},
    {poincare::WiderTrend, K::Flag, "CheckBox5", nullptr, "Wider Trend Line"},
    {poincare::PointBorder, K::Colour, "Edit23", "Button76", "P. Border"},
    {poincare::SD1Colour, K::Colour, "Edit31", "Button81", "SD1"},
    {poincare::SD2Colour, K::Colour, "Edit32", "Button82", "SD2"},
    {poincare::WiderSD, K::Flag, "CheckBox6", nullptr, "Wider SD Line"},
    {poincare::EllipseColour, K::Colour, "Edit33", "Button83", "Ellipse"},
    {poincare::WiderEllipse, K::Flag, "CheckBox7", nullptr, "Wider Ellipse Line"},
};

// Every band has its area colour and pattern in both spectrum windows, and
// each of them a control on its window's page: a band added to BandCount
// without them does not compile.
static_assert(std::size(fft::AreaColours) == BandCount &&
                  std::size(fft::AreaPatterns) == BandCount &&
                  std::size(ar::AreaColour) == BandCount && std::size(ar::AreaPattern) == BandCount,
              "every band needs its area colour and pattern slots");

// True when each element of slots appears in at least one row of page with that kind. Being
// constexpr, it runs inside the static_asserts below. Dropping the row of one band's pattern from
// Page6 makes the first assert fail to compile.
template <typename Slots>
constexpr bool BindsEvery(std::span<const SlotBinding> page, const Slots& slots, SlotKind kind)
{
    for (const auto& slot : slots) {
        bool bound = false;
        for (const SlotBinding& b : page)
            bound = bound || (b.slot == slot && b.kind == kind);
        if (!bound)
            return false;
    }
    return true;
}
// Covers the FFT page.
static_assert(BindsEvery(Page6, fft::AreaColours, K::Colour) &&
                  BindsEvery(Page6, fft::AreaPatterns, K::Index),
              "every band's FFT area colour and pattern needs its control");
// Covers the AR spectrum page.
static_assert(BindsEvery(Page8, ar::AreaColour, K::Colour) &&
                  BindsEvery(Page8, ar::AreaPattern, K::Index),
              "every band's AR area colour and pattern needs its control");

// A combo's item index is the value stored in the slot, so this order fixes what stored indices
// mean. Its 7 items make 0..6 the valid range in ControlValueFromSlot.
constexpr std::array<const char*, 7> Directions = {
    "Top Bottom",  "Bottom Top",    "Left Right",      "Right Left",
    "From Center", "From Top Left", "From Bottom Left"};
// 8 items, so pattern slots hold 0..7; reordering would change what stored values show.
constexpr std::array<const char*, 8> Patterns = {"Solid",    "None",          "Horizontal",
                                                 "Vertical", "Diagonal",      "Back. Diagonal",
                                                 "Cross",    "Diagonal Cross"};

// Entry 0 is empty so a page number indexes directly; ProfileSlots page 4 gives "System".
constexpr std::array<const char*, ProfilePageCount + 1> PageTitles = {
    "",          "Time Diagram", "Statistics", "Segmented Statistics", "System",
    "Histogram", "FFT",          "Trend",      "AR Spectrum",          "Scatterogram"};

} // namespace

std::string_view ProfilePageTitle(int page)
{
    // Outside 1..ProfilePageCount the result is an empty view, not an out-of-range read.
    if (page < 1 || page > ProfilePageCount)
        return {};
    return PageTitles[size_t(page)];
}

std::span<const SlotBinding> ProfilePageSlots(int page)
{
    // SystemPage (4) falls to default: its empty span makes ReadProfilePage return an empty vector
    // and StoreProfilePage change nothing.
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

const SlotBinding* FindSlot(int page, const ProfileSlot& slot)
{
    // Linear search that returns the first matching row. A page without a table, such as 4, always
    // gives null.
    for (const SlotBinding& b : ProfilePageSlots(page))
        if (b.slot == slot)
            return &b;
    return nullptr;
}

std::span<const char* const> DirectionItems()
{
    // The arrays are namespace-scope constexpr, so the returned spans stay valid for the whole
    // run.
    return Directions;
}
std::span<const char* const> PatternItems()
{
    return Patterns;
}

std::span<const char* const> ListItems(ChoiceList list)
{
    // ChoiceList::None gives an empty list, so an Index row with no list maps every value to -1.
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
        // Only exactly 1 is checked: 2 or -1 both read as 0, and a store writes them back as 0.
        return slot == 1 ? 1 : 0;
    case SlotKind::Index: {
        // For a Direction combo (7 items), 3 stays 3 while 7 or -2 become -1. On store, an empty
        // combo's -1 is written into the slot.
        const auto n = int64_t(ListItems(b.list).size());
        return (slot >= 0 && slot < n) ? slot : -1;
    }
    case SlotKind::Colour:
        break;
    }
    // Colour values pass through unchanged, in both directions.
    return slot;
}

std::vector<int64_t> ReadProfilePage(const ProfileRecord& profile, int page)
{
    std::vector<int64_t> values;
    // One value per row, in table order; the vector's size equals the page's row count.
    for (const SlotBinding& b : ProfilePageSlots(page))
        values.push_back(ControlValueFromSlot(b, profile[b.slot]));
    return values;
}

void StoreProfilePage(ProfileRecord& profile, int page, std::span<const int64_t> values)
{
    const auto rows = ProfilePageSlots(page);
    // Stops at the shorter of the two: extra values are ignored, and rows without a value keep
    // their slot's old content.
    for (size_t i = 0; i < rows.size() && i < values.size(); ++i)
        profile[rows[i].slot] = ControlValueFromSlot(rows[i], values[i]);
}

uint8_t ValidDesktop(int64_t desktop)
{
    // Values outside 1..ProfileCount, e.g. 0 or -5, fall back to 1; a valid value is returned as
    // it is.
    return (desktop >= 1 && desktop <= ProfileCount) ? uint8_t(desktop) : uint8_t(1);
}

} // namespace qen
