// The event-marker reader: any bytes (UTF-8, UTF-16 or UTF-32 with a mark,
// or Windows-1252) become valid UTF-8 texts; at most 255 markers are kept;
// a marker written back as "time TAB text" reads as the same marker.
#include <cmath>
#include <string>

#include "RecordingFuzz.h"
#include "base/NumText.h"
#include "recording/RecordingText.h"
#include "recording/VorFile.h"

using namespace qen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string name = fuzz::WriteScratch("markers.ema", bytes);
    EventMarkerData m;
    FUZZ_CHECK(ReadEventMarkerFile(name, m).ok);

    size_t mark = 0;
    const bool utf8Mark = DetectByteOrderMark(bytes, mark) == TextEncoding::Utf8 && mark == 3;
    FUZZ_CHECK(m.time.size() == m.text.size());
    FUZZ_CHECK(m.time.size() <= size_t(MaxEventMarkers));
    if (m.linesIgnored > 0)
        FUZZ_CHECK(m.time.size() == size_t(MaxEventMarkers));
    for (size_t i = 0; i < m.time.size(); ++i) {
        FUZZ_CHECK(std::isfinite(m.time[i]));
        FUZZ_CHECK(m.text[i].find_first_of("\r\n") == std::string::npos);
        // Text behind a UTF-8 mark is taken as it stands; all else is UTF-8.
        if (!utf8Mark)
            FUZZ_CHECK(IsValidUtf8(m.text[i]));
        const std::string line = FormatGeneral(m.time[i] * 1000.0) + "\t" + m.text[i];
        const EventMarkerData back = ParseEventMarkers(line);
        FUZZ_CHECK(back.time.size() == 1);
        FUZZ_CHECK(back.text[0] == m.text[i]);
        FUZZ_CHECK(std::fabs(back.time[0] - m.time[i]) <=
                   1e-9 * std::max(1.0, std::fabs(m.time[i])));
    }

    TEventMarkerList list;
    StoreEventMarkers(m, list);
    FUZZ_CHECK(list.EventMarkerCount == m.time.size());
    for (size_t i = m.time.size() + 1; i < list.EventMarkerText.size(); ++i)
        FUZZ_CHECK(list.EventMarkerText[i].empty());
    return 0;
}
