#pragma once
// The record types of a recording and its analysis, the capacities and the
// settings record: what every computation reads, without any instance.
//
// Arrays keep the index bases the rest of the program uses: beat and
// resampled arrays from 0, statistics/settings/vocabulary arrays from 1
// (element 0 unused). Readers stay within BeatLast and ResCount.
#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qen
{

constexpr int MaxBeats = 175001;     // indexes 0..175000
constexpr int MaxResampled = 175001; // indexes 0..175000
constexpr int SeriesCount = 5;       // 1 RRI, 2 SBP, 3 MBP, 4 DBP, 5 PP
constexpr int BPSeriesCount = 4;     // 1 SBP, 2 MBP, 3 DBP, 4 PP
constexpr int SettingsSlots = 250;
constexpr int ProfileCount = 3; // 1 Standard, 2 Presentation, 3 Custom
constexpr int BandCount = 5;    // ULF, VLF, LF, HF, VHF
constexpr int MaxEventMarkers = 255;
constexpr int MaxSegmentsHeld = 200; // segments the segmented-statistics window works with
constexpr int PatientRecordLines = 12;

// A statistic that cannot be computed (too few values, zero divisor) holds
// NotComputable(); every writer of numbers turns it into "n/a".
inline double NotComputable()
{
    return std::numeric_limits<double>::quiet_NaN();
}
inline bool IsComputable(double v)
{
    return v == v && v - v == 0.0;
}

template <typename T, int N> using Array1 = std::array<T, N + 1>; // 1-based: element 0 unused

// Room for one series of up to N values, indexed from 0, that reads 0 where
// nothing was written. The room is taken as zero pages the system backs with
// memory only where they are written: a recording costs the memory of what it
// holds, and making a fresh series clears nothing. The capacity limits the
// counts (BeatLast, ResCount); readers stay within them.
float* AllocateSeriesRoom(size_t count);
void FreeSeriesRoom(float* room, size_t count);

template <int N> class SeriesStore
{
  public:
    using value_type = float;
    SeriesStore() : p_(AllocateSeriesRoom(N)) {}
    ~SeriesStore() { FreeSeriesRoom(p_, N); }
    SeriesStore(const SeriesStore& other) : p_(AllocateSeriesRoom(N)) { *this = other; }
    // Not noexcept: the moved-from series keeps room of its own, which is an allocation.
    // NOLINTNEXTLINE(performance-noexcept-move-constructor)
    SeriesStore(SeriesStore&& other) : p_(AllocateSeriesRoom(N)) { std::swap(p_, other.p_); }
    SeriesStore& operator=(const SeriesStore& other)
    {
        if (this != &other)
            std::copy(other.begin(), other.end(), begin());
        return *this;
    }
    SeriesStore& operator=(SeriesStore&& other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    void swap(SeriesStore& other) noexcept { std::swap(p_, other.p_); }

    static constexpr size_t size() { return size_t(N); }
    float* data() { return p_; }
    const float* data() const { return p_; }
    float* begin() { return p_; }
    float* end() { return p_ + N; }
    const float* begin() const { return p_; }
    const float* end() const { return p_ + N; }
    float& operator[](size_t i) { return p_[i]; }
    const float& operator[](size_t i) const { return p_[i]; }
    operator std::span<float>() { return {p_, size_t(N)}; }
    operator std::span<const float>() const { return {p_, size_t(N)}; }

  private:
    float* p_;
};

struct TBeatSeries {
    SeriesStore<MaxBeats> BeatTime; // s from the first kept beat
    SeriesStore<MaxBeats> BeatRRI;  // ms
    SeriesStore<MaxBeats> BeatSBP;  // mmHg
    SeriesStore<MaxBeats> BeatMBP;
    SeriesStore<MaxBeats> BeatDBP;
    SeriesStore<MaxBeats> BeatPP; // SBP - DBP
    int32_t BeatLast = 0;         // index of the last beat

    // Series 1..5 (RRI, SBP, MBP, DBP, PP).
    const SeriesStore<MaxBeats>& Series(int k) const;
    SeriesStore<MaxBeats>& Series(int k);
};

struct TResampledSeries {
    SeriesStore<MaxResampled> ResRRI;
    SeriesStore<MaxResampled> ResSBP;
    SeriesStore<MaxResampled> ResMBP;
    SeriesStore<MaxResampled> ResDBP;
    SeriesStore<MaxResampled> ResPP;
    int32_t ResCount = 0;
    double SampleStep = 0.5; // s; 0.1 in the QZ edition

    const SeriesStore<MaxResampled>& Series(int k) const;
    SeriesStore<MaxResampled>& Series(int k);
};

// Exchanges the arrays and counts of two sets of series, without a copy.
void SwapSeries(TBeatSeries& a, TBeatSeries& b) noexcept;
void SwapSeries(TResampledSeries& a, TResampledSeries& b) noexcept;

struct TTimeRange {
    double RecordDuration = 0; // s
    double SelStart = 0, SelEnd = 0;
    double RangeStart = 0, RangeEnd = 0;
    double RangeEndClipped = 0;
    int32_t SelFirst = 0, SelLast = 0;
    int32_t SelFirstDrawn = 0;
    int32_t SelLastClipped = 0;
    int32_t SelCount = 0;
    int32_t RangeFirstBeat = 0, RangeLastBeat = 0, RangeBeatCount = 0;
    int32_t SegmentBeatCount = 0;
};

// The two-segment t-test of the segmented-statistics window; it outlives the
// window.
struct TSegmentTest {
    int32_t TestIndex1 = -1, TestIndex2 = -1;
    int32_t TestSegNo1 = 0, TestSegNo2 = 0;
    double TestTValueRRI = 0, TestTValueBP = 0;
    uint8_t TestBP = 0;
    bool TestDone = false;
    // What the last completed test was made on; it is shown again only on
    // the same recording, range and segment length.
    std::string TestFileName;
    int32_t TestBeatLast = -1;
    double TestRangeStart = 0, TestRangeEnd = 0;
    int32_t TestSegmentLength = 0;
};

struct TBandLimits {
    std::array<bool, BandCount> BandEnabled{};
    std::array<double, BandCount> BandMin{}; // Hz
    std::array<double, BandCount> BandMax{}; // Hz
};

struct TEventMarkerList {
    Array1<double, 256> EventMarkerTime{}; // s (ms when collected by the Finometer converter)
    Array1<std::string, 256> EventMarkerText{};
    uint8_t EventMarkerCount = 0;
    bool EventMarkersShown = false;
    bool EventMarkerFileExists = false;
    std::string EventMarkerFileName;
};

struct TImportSettings {
    double Gain = 0;
    uint8_t ColRRI = 0, ColSBP = 0, ColMBP = 0, ColDBP = 0;
    uint8_t ColMarkers = 0;
    int16_t EcgFormat = 0; // 0 RR in ms, 1 heart rate in bpm, 2 running time in ms
    int32_t Offset = 0;    // head lines to skip
    bool MBPRecorded = false;
    bool ShowMarkers = false;
};

// The record a settings slot belongs to: the common settings or a display
// profile. The slot's type says it, so a slot of one record cannot index
// the other.
enum class SlotRecord : uint8_t { Common, Profile };

template <SlotRecord R> class SettingsRecord;
struct SlotNumber;

// Only the slot table (state/SettingsSlots.h) makes slots: a slot's
// constructor runs while compiling and calls this, which is not constexpr,
// from any other file, so that the build refuses the slot there.
void SlotMadeOutsideTheSlotTable();
consteval bool InSlotTable(const char* file)
{
    constexpr const char table[] = "state/SettingsSlots.h";
    size_t n = 0;
    while (file[n] != '\0')
        ++n;
    const size_t m = sizeof(table) - 1;
    if (n < m || (n > m && file[n - m - 1] != '/'))
        return false;
    for (size_t i = 0; i < m; ++i)
        if (file[n - m + i] != table[i])
            return false;
    return true;
}

// One slot of a settings record (SettingsSlots.h names them all): its
// number, the value used when neither the file nor its template holds a
// usable one, and, for the slots whose values are checked on reading, the
// accepted range. Its number is the record's and the settings files'
// (SlotNumber) alone: code names the slot.
template <SlotRecord R> class SettingSlot
{
  public:
    // No slot (a page without a title colour).
    constexpr SettingSlot() = default;
    consteval SettingSlot(int number, const char* text, int64_t fallbackValue = 0,
                          bool rangeChecked = false, int64_t low = 0, int64_t high = 0,
                          const char* madeIn = __builtin_FILE())
        : name(text), fallback(fallbackValue), checked(rangeChecked), min(low), max(high),
          index_(number)
    {
        if (!InSlotTable(madeIn))
            SlotMadeOutsideTheSlotTable();
    }

    constexpr bool IsNone() const { return index_ == 0; }

    const char* name = "";
    int64_t fallback = 0;
    bool checked = false; // values outside min..max are replaced on reading
    int64_t min = 0, max = 0;

    // The same slot: the same number of the same record.
    friend constexpr bool operator==(const SettingSlot& a, const SettingSlot& b)
    {
        return a.index_ == b.index_;
    }

  private:
    friend class SettingsRecord<R>;
    friend struct SlotNumber;
    int index_ = 0; // 1..SettingsSlots; 0: none
};
using CommonSlot = SettingSlot<SlotRecord::Common>;
using ProfileSlot = SettingSlot<SlotRecord::Profile>;

// A measuring marker of the main window.
struct TMeasureMarker {
    double Index = -1; // sample index; -1 = not placed
    double RRI = 0, SBP = 0, MBP = 0, DBP = 0, PP = 0;
    double Time = 0; // s
    int32_t SampleIndex = 0;
};

// The values of a settings file by slot number (1..250, element 0 unused),
// as the files are read and written. Slot values are 64-bit so that scaled
// settings never overflow.
using SlotValues = Array1<int64_t, SettingsSlots>;

// A settings record, indexed only by a named slot of its own record
// (state/SettingsSlots.h): a number, a cast or a slot of the other record
// does not compile. The values by number are reached only where a whole
// file is read or written, through FileValues(), which scripts/check-shape
// allows nowhere else.
template <SlotRecord R> class SettingsRecord
{
  public:
    SettingsRecord() = default;

    // A template, so that a braced list ({55}) makes no slot here.
    template <class S>
    requires std::same_as<S, SettingSlot<R>> int64_t& operator[](const S& s)
    {
        return values_[size_t(s.index_)];
    }
    template <class S>
    requires std::same_as<S, SettingSlot<R>> int64_t operator[](const S& s) const
    {
        return values_[size_t(s.index_)];
    }

    // Every value by slot number, as a settings file holds them.
    SlotValues& FileValues() { return values_; }
    const SlotValues& FileValues() const { return values_; }

    friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;

  private:
    SlotValues values_{};
};
using CommonRecord = SettingsRecord<SlotRecord::Common>;
using ProfileRecord = SettingsRecord<SlotRecord::Profile>;

enum class EditionKind : uint8_t { Standard = 0, QZ = 1 };

} // namespace qen
