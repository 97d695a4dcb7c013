/*
 * Drives one conversion. It first refuses a source that is, or would become, its own VOR output.
 * It then repeats a cycle of reading the file, recognising it, running the dialog and checking the
 * choice until the format accepts. After that it stores the settings, runs the format's pass under
 * a progress guard and writes the VOR file atomically. Every early return leaves result.again at
 * its default of true, so only the full path through to the end sets it false.
 */
#include "import/ConvertFrame.h"

#include <algorithm>
#include <cmath>

#include "import/VorOutput.h"

namespace qen::convert
{

ConvertResult RunConverter(ConvertFormat& format, const ConvertRequest& request,
                           ConvertServices& sv)
{
    ConvertResult result;
    TImportSettings& s = result.settings;
    s = request.settings;
    ConvertFacts& f = result.facts;
    const std::string& source = request.source;

    // A source that would be its own output is never overwritten.
    if (HasVorExtension(source)) {
        sv.messages.Error(MsgSourceIsVor);
        return result;
    }
    const std::string plannedOutput =
        sv.redirectFromCdRom(VorOutputName(source), format.TellsRedirectFirst());
    // Comparing the names catches identical strings, and SameFile catches another spelling of the
    // same existing file.
    if (plannedOutput == source || sv.files.SameFile(plannedOutput, source)) {
        sv.messages.Error(MsgSourceIsVor);
        return result;
    }
    // An old VOR file of that name stays as it is until the new one is complete.

    std::string text;
    for (;;) {
        ++f.dialogCycles;
        // Read anew for every cycle, as the user may have changed the file meanwhile.
        auto bytes = sv.files.ReadAll(source);
        if (!bytes) {
            sv.messages.Error(CannotReadText(source));
            return result;
        }
        text = std::move(*bytes);
        // The counter was raised just above, so firstReading is true only on the first cycle.
        if (!format.Recognise(source, text, f.dialogCycles == 1, sv.messages))
            return result;

        ColumnDialogSetup setup;
        format.Prepare(source, text, s, setup);
        // This is set after Prepare, so the dialog shows the settings as Prepare adjusted them to
        // the file.
        setup.columns = s;
        const auto choice = sv.dialog.Run(setup);
        if (!choice)
            return result;
        s = *choice;
        // The user's choice is held to the format's limits, so an Offset of -3 becomes 0.
        s.Offset = std::clamp(s.Offset, 0, format.OffsetLimit());
        s.EcgFormat =
            static_cast<int16_t>(std::clamp<int>(s.EcgFormat, 0, format.EcgFormatLimit()));

        // The gain is used unless the file holds heart rates.
        if (s.EcgFormat != EcgHeartRate &&
            !(std::isfinite(s.Gain) && s.Gain >= setup.gainMin && s.Gain <= setup.gainMax)) {
            sv.messages.Beep();
            sv.messages.Error(InvalidGainText(setup.gainMin, setup.gainMax));
            // Goes back to a fresh read and the dialog, with s kept as the user left it.
            continue;
        }
        if (format.Accept(text, s, sv.messages))
            break;
    }

    StoreImportSettings(sv.settings, format.Format(), s);

    std::string output;
    ConversionPass pass;
    {
        ProgressGuard guard(sv.progress);
        // This second look always tells the user about a redirection, whatever the format said for
        // the first one.
        output = sv.redirectFromCdRom(VorOutputName(source), true);
        // A 1000-byte text with a line length of 40 gives 25. A line length of 0 is taken as 1,
        // and the estimate is never below 1.
        const int64_t lineEstimate = std::max<int64_t>(
            1, int64_t(text.size()) / std::max<int64_t>(1, int64_t(format.LineLength())));
        pass = format.Convert(text, s, lineEstimate, [&](int p) { sv.progress.Position(p); });
        format.Passed(s, sv, result);
        std::string error;
        // On a failed write the error is shown while the guard is still alive, so the progress
        // display ends only afterwards, and result.again stays true.
        if (!sv.files.WriteAtomic(output, pass.vor, error)) {
            sv.messages.Error(error);
            return result;
        }
    }
    format.Written(output, s, sv, result);
    if (const std::string notice = SkippedRowsNotice(pass.skipped); !notice.empty())
        sv.messages.Information(notice);
    if (!pass.notice.empty())
        sv.messages.Information(pass.notice);

    f.linesRead = pass.linesRead;
    f.linesWritten = pass.linesWritten;
    f.outputName = output;
    result.again = false;
    return result;
}

} // namespace qen::convert
