#pragma once
// The frame every converter runs in: the checks of the source, the dialog
// cycle, the conversion pass and the VOR file written. A converter gets its
// inputs in a ConvertRequest and gives back a ConvertResult; it reads and
// writes no global data. What differs between the formats is a ConvertFormat.
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/ColumnDialog.h"
#include "import/ConvertFiles.h"
#include "import/ConvertMessages.h"
#include "import/ConvertProgress.h"
#include "import/EcgIntervals.h"
#include "import/ImportSettings.h"
#include "import/SkippedRows.h"
#include "model/DataTypes.h"
#include "recording/OpenCheck.h"

namespace qen::convert
{

// The program's CD-ROM redirection: where a file derived from fileName goes
// (the results folder when fileName lies on a read-only volume), telling the
// user so when showMessage.
using RedirectFn = std::function<std::string(const std::string& fileName, bool showMessage)>;

// Everything a converter needs of the world around it.
struct ConvertServices {
    ColumnDialog& dialog;
    ConvertMessages& messages;
    SettingsSections& settings;
    ConvertFileSystem& files;
    ConvertProgress& progress;
    RedirectFn redirectFromCdRom;
};

// The placeholder test of the opening side serves the converters too.
using qen::IsNoteFile;

// What a conversion starts from.
struct ConvertRequest {
    std::string source;       // the file to convert
    TImportSettings settings; // the format's column settings as last used
};

// Facts a conversion collected, for the caller and the tests.
struct ConvertFacts {
    int dialogCycles = 0;
    int64_t linesRead = 0;      // lines of the conversion pass, accepted or not
    int64_t linesWritten = 0;   // VOR lines
    std::string outputName;     // the VOR file written
    std::string markerFileName; // the event-marker file written, if any
};

// An event marker a converter collected: the running time of its beat (ms).
struct ConvertedMarker {
    double timeMs = 0;
    std::string text;
};

// What a conversion leaves for the caller.
struct ConvertResult {
    // The open dialog is to be shown again: Back, a file not of the format,
    // a file that cannot be read or written. False: facts.outputName names
    // the VOR file written.
    bool again = true;
    // The column settings as the user left them, also when again.
    TImportSettings settings;
    // The recording's event markers from now on; nothing when the
    // conversion leaves them as they are.
    std::optional<std::vector<ConvertedMarker>> eventMarkers;
    ConvertFacts facts;
};

// What the VOR lines of a conversion pass came from.
struct ConversionPass {
    std::string vor;
    int64_t linesRead = 0;
    int64_t linesWritten = 0;
    SkippedRows skipped;
    // What the user is told once the VOR file is written; empty: nothing.
    std::string notice;
};

// The steps of one format, in the order the frame calls them. One object
// serves one conversion and keeps what a step found for the next.
class ConvertFormat
{
  public:
    virtual ~ConvertFormat() = default;
    // Whether the first look at the output name tells the user about a
    // redirection (the second, when the file is written, always does).
    virtual bool TellsRedirectFirst() const = 0;
    // Limits the choice of the dialog is held to.
    virtual int OffsetLimit() const { return INT_MAX; }
    virtual int EcgFormatLimit() const { return EcgRunningTime; }
    // Recognises the source as read at the start of a dialog cycle
    // (firstReading: of the first); false, after telling the user, when the
    // file is not taken and the open dialog is shown again.
    virtual bool Recognise(const std::string& source, std::string_view text, bool firstReading,
                           ConvertMessages& messages) = 0;
    // Fills what the dialog shows, s among it (setup.columns is set from s
    // after this step, which may adjust it to the file).
    virtual void Prepare(const std::string& source, std::string_view text, TImportSettings& s,
                         ColumnDialogSetup& setup) = 0;
    // The checks of the user's choice after the gain's; false, after telling
    // the user, when the dialog is shown again.
    virtual bool Accept(std::string_view text, TImportSettings& s, ConvertMessages& messages) = 0;
    // The format whose section keeps the settings once the checks passed.
    virtual ImportFormat Format() const = 0;
    // Length of one data line, for the estimate of the line count.
    virtual size_t LineLength() const = 0;
    virtual ConversionPass Convert(std::string_view text, const TImportSettings& s,
                                   int64_t lineEstimate,
                                   const std::function<void(int)>& progress) = 0;
    // After the pass, before the VOR file is written.
    virtual void Passed(TImportSettings&, ConvertServices&, ConvertResult&) {}
    // After the VOR file output was written.
    virtual void Written(const std::string& /*output*/, const TImportSettings&, ConvertServices&,
                         ConvertResult&)
    {
    }
};

// Runs the conversion of request.source in the format's steps.
ConvertResult RunConverter(ConvertFormat& format, const ConvertRequest& request,
                           ConvertServices& sv);

} // namespace qen::convert
