#pragma once
// How a converter talks to the user, and the texts the converters share.
#include <array>
#include <cstdint>
#include <string>

namespace qen::convert
{

class ConvertMessages
{
  public:
    virtual ~ConvertMessages() = default;
    virtual void Beep() = 0;
    // Modal boxes with one OK button.
    virtual void Information(const std::string& text) = 0;
    virtual void Warning(const std::string& text) = 0;
    virtual void Error(const std::string& text) = 0;
    // The "Information" window that reports a file as not of a format and
    // names its example file (examples: this program, the sibling, the QZ
    // editions of both; empty: none).
    virtual void NotOfFormat(bool isPlaceholder, const std::string& formatName,
                             const std::string& extra,
                             const std::array<std::string, 4>& examples) = 0;
};

// Messages shared by the converters.
inline constexpr const char* MsgSameColumn =
    "The parameters are set incorrectly.\r\n\r\nThe ECG and BP signals are in the same column.";
inline constexpr const char* MsgSbpDbpSameColumn =
    "The SBP and DBP signals are in the same column.";
inline constexpr const char* MsgSourceIsVor =
    "The selected file is a VOR file: it cannot be converted into itself.";
std::string InvalidGainText(double minValue, double maxValue);
std::string InvalidOffsetText(double minValue, double maxValue);
std::string CannotReadText(const std::string& name);
// A file with fewer lines than its format needs to be recognised.
std::string TooShortText(int64_t lines, int needed);

} // namespace qen::convert
