// The patient-file reader: at most twelve lines, each without a line end and
// valid UTF-8 (what is not UTF-8 is read as Windows-1252); the record written
// back by the patient dialog reads as the same record.
#include <string>
#include <vector>

#include "RecordingFuzz.h"
#include "recording/RecordingText.h"
#include "recording/VorFile.h"
#include "state/MainCommands.h"

using namespace qen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string name = fuzz::WriteScratch("patient.rec", bytes);
    Array1<std::string, PatientRecordLines> rec;
    rec[3] = "left from before";
    FUZZ_CHECK(ReadPatientFile(name, rec).ok);

    size_t mark = 0;
    const bool utf8Mark = DetectByteOrderMark(bytes, mark) == TextEncoding::Utf8 && mark == 3;
    std::vector<std::string> lines;
    for (int i = 1; i <= PatientRecordLines; ++i) {
        FUZZ_CHECK(rec[i].find_first_of("\r\n") == std::string::npos);
        if (!utf8Mark)
            FUZZ_CHECK(IsValidUtf8(rec[i]));
        lines.push_back(rec[i]);
    }
    if (size == 0)
        FUZZ_CHECK(rec[3].empty());

    // A leading U+FEFF would read as a byte-order mark; text behind a UTF-8
    // mark that is not UTF-8 would read as Windows-1252 once written without.
    if (utf8Mark || rec[1].rfind("\xEF\xBB\xBF", 0) == 0)
        return 0;
    std::string error;
    const std::string copy = fuzz::ScratchFolder() + "/written.rec";
    FUZZ_CHECK(WritePatientFile(copy, lines, &error));
    Array1<std::string, PatientRecordLines> again;
    FUZZ_CHECK(ReadPatientFile(copy, again).ok);
    for (int i = 1; i <= PatientRecordLines; ++i)
        FUZZ_CHECK(again[i] == rec[i]);
    return 0;
}
