#pragma once
// The selection of the time-domain view: publication of the analysed range
// after each redraw, zoom to the measuring markers or to typed times,
// unzoom, paging by time segments, the measuring markers and the checks the
// analysis commands make on the selection. Works on the globals of Variable.
#include <cstdint>
#include <string>

#include "state/Variable.h"

namespace qen
{

inline constexpr const char* ZoomStepsMessage =
    "Zoom in 3 steps:\r\n\r\n1. Fix left marker with left mouse button.\r\n2. Fix right marker "
    "with right mouse button.\r\n3. Click the Zoom icon.";
inline constexpr const char* ZoomOrderMessage = "Invalid ZOOM entry!   (Tmax < Tmin)";
inline constexpr const char* ZoomOutsideMessage =
    "Invalid ZOOM entry!   (entry<Tmin or entry>Tmax)";

// Values of the five resampled series at time t: the first sample after t;
// all 0 at or after the record's end.
struct SeriesValues {
    double RRI = 0, SBP = 0, MBP = 0, DBP = 0, PP = 0;
};
SeriesValues ValuesAtTime(double t);

// Places a marker at the time under the mouse.
void PlaceMarker(TMeasureMarker& marker, double t);
void ResetMarkers();
bool BothMarkersPlaced();

// Paging of the charts: P points per page, page p of pageCount (1-based).
struct PageInfo {
    bool on = false;
    int32_t pointsPerPage = 0;
    int32_t page = 1;
    int32_t pageCount = 1;
};
int32_t PagingPointsPerPage(); // round(SegmentLength / SampleStep)
int32_t PagingPageCount(int32_t points, int32_t pointsPerPage);

// After every redraw: the page (while paging) becomes the selection; while
// zoomed the selection becomes the analysed range; SegmentsAvail, SelCount
// and their kin follow. The markers are reset.
void PublishRange(const PageInfo& paging);

// Whole segments of the selection (the segmented-statistics button).
bool SelectionHasSegments();

enum class ZoomResult { Done, NeedMarkers, Empty };
// Zoom to the span between the two markers (either order).
ZoomResult ZoomToMarkers();

enum class ZoomCheck { Ok, ToNotAfterFrom, OutsideRecord };
ZoomCheck CheckSetZoom(double from, double to);
const char* ZoomCheckMessage(ZoomCheck c);
// Applies an accepted typed zoom.
void ApplySetZoom(double from, double to);

// Back to the whole record.
void UnzoomRange();

// The spectral windows need at least 65 samples of the selection inside
// the record.
constexpr int32_t MinSpectralSamples = 65;
bool SpectralSelectionOk();

// The segmented-statistics window needs 2..100 whole segments.
enum class SegmentCountCheck { Ok, TooFew, TooMany };
SegmentCountCheck CheckSegmentCount(int64_t segments);
const char* SegmentCountMessage(SegmentCountCheck c);

// The event marker (1-based) read out for time t; 0 with no markers.
int NearestEventMarker(double t);

} // namespace qen
