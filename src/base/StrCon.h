#pragma once
// Text routines on single-byte text used to split and clean the lines of
// recording files and to take file names apart. Positions are 1-based,
// 0 meaning "not found". None of them keeps state or throws.
#include <bitset>
#include <string>
#include <string_view>

namespace qen
{

// A set of single-byte characters.
class CharSet
{
  public:
    CharSet() = default;
    CharSet(std::string_view chars)
    {
        for (unsigned char c : chars)
            bits_.set(c);
    }
    CharSet(const char* chars) : CharSet(std::string_view(chars)) {}
    bool Has(char c) const { return bits_.test(static_cast<unsigned char>(c)); }
    CharSet& Add(char c)
    {
        bits_.set(static_cast<unsigned char>(c));
        return *this;
    }

  private:
    std::bitset<256> bits_;
};

// ---- Search
int StrPosFrom(std::string_view Sub, std::string_view S, bool IgnoreCase, int Start);
int StrLastPos(std::string_view Sub, std::string_view S, bool IgnoreCase = false);
int StrWordPos(std::string_view Sub, std::string_view S, const CharSet& Delims);
bool StrHasChar(char Ch, std::string_view S);
bool StrHasWord(std::string_view Word, std::string_view S);

// ---- Splitting
std::string StrBefore(std::string_view Sub, std::string_view S, int Start = 1);
std::string StrAfter(std::string_view Sub, std::string_view S, int Start = 1);
std::string StrBeforeLast(std::string_view Sub, std::string_view S);
std::string StrAfterLast(std::string_view Sub, std::string_view S);
std::string StrMid(std::string_view S, int Index, int Count);

// ---- Cleaning
std::string StrCollapse(std::string_view S, char Ch);
std::string StrKeepChars(std::string_view S, const CharSet& Chars);
std::string StrRemoveChars(std::string_view S, const CharSet& Chars);
std::string StrRemoveChar(std::string_view S, char Ch);
std::string StrUpper(std::string_view S);

// ---- Replacing
// Replaces the first suitable occurrence of Old at or after Pos (0 counts as
// 1) by New; Pos becomes the position just after the inserted text, or 0
// when there was none. The inserted text is never searched again.
void StrReplaceNext(std::string_view Old, std::string_view New, std::string& S, bool WholeWord,
                    bool MatchCase, const CharSet& Delims, int& Pos);
std::string StrReplaceAllEx(std::string_view Old, std::string_view New, std::string_view S,
                            bool WholeWord, bool MatchCase, const CharSet& Delims);
// Case-sensitive, not whole words.
std::string StrReplaceAll(std::string_view Old, std::string_view New, std::string_view S);

} // namespace qen
