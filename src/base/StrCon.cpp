/*
 * Implements the header's 1-based search, splitting, cleaning and replacing routines on top of two
 * private helpers. Find works in 0-based indices and returns npos when there is no match.
 * StartIndex turns a caller's 1-based Start into a 0-based index. Results go back to callers by
 * adding 1, so a missing match becomes 0. Ignoring case goes through Up, so only the ASCII letters
 * a–z and A–Z compare equal across case.
 */
#include "base/StrCon.h"

#include <cctype>

namespace qen
{

namespace
{

// Upper-casing is byte-wise ASCII: the texts handled here are file lines,
// names and extensions, and the result must not depend on the locale.
char Up(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// 0-based index of Sub in S at or after from, npos when absent.
size_t Find(std::string_view Sub, std::string_view S, size_t from, bool ignoreCase)
{
    // The fit test is written as Sub.size() > S.size() - from so it cannot wrap below zero. An
    // empty Sub is never found, unlike with std::string_view::find.
    if (Sub.empty() || from > S.size() || Sub.size() > S.size() - from)
        return std::string_view::npos;
    if (!ignoreCase)
        return S.find(Sub, from);
    for (size_t i = from; i + Sub.size() <= S.size(); ++i) {
        size_t k = 0;
        while (k < Sub.size() && Up(S[i + k]) == Up(Sub[k]))
            ++k;
        if (k == Sub.size())
            return i;
    }
    return std::string_view::npos;
}

// The match covers S[at, at+len). It stands as a word when each neighbouring character that exists
// is in Delims; the text's start and end count as delimiters.
bool StandsAsWord(std::string_view S, size_t at, size_t len, const CharSet& Delims)
{
    if (at > 0 && !Delims.Has(S[at - 1]))
        return false;
    if (at + len < S.size() && !Delims.Has(S[at + len]))
        return false;
    return true;
}

size_t StartIndex(int Start)
{
    // A Start of 0 or below counts as 1; for example Start 3 gives index 2.
    return Start <= 1 ? 0 : static_cast<size_t>(Start - 1);
}

} // namespace

int StrPosFrom(std::string_view Sub, std::string_view S, bool IgnoreCase, int Start)
{
    const size_t at = Find(Sub, S, StartIndex(Start), IgnoreCase);
    // For example "b" in "abc" is found at index 1 and reported as 2.
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int StrLastPos(std::string_view Sub, std::string_view S, bool IgnoreCase)
{
    if (Sub.empty() || Sub.size() > S.size())
        return 0;
    // Scans from the last index where Sub still fits down to 0. The test i-- > 0 runs before the
    // decrement, so i reaches 0 without wrapping. For "ab" in "abab", i starts at 2 and the result
    // is 3.
    for (size_t i = S.size() - Sub.size() + 1; i-- > 0;) {
        size_t k = 0;
        while (k < Sub.size() && (IgnoreCase ? Up(S[i + k]) == Up(Sub[k]) : S[i + k] == Sub[k]))
            ++k;
        if (k == Sub.size())
            return static_cast<int>(i) + 1;
    }
    return 0;
}

int StrWordPos(std::string_view Sub, std::string_view S, const CharSet& Delims)
{
    if (Sub.empty())
        return 0;
    size_t start = 0;
    while (start <= S.size()) {
        const size_t at = Find(Sub, S, start, false);
        if (at == std::string_view::npos)
            return 0;
        if (StandsAsWord(S, at, Sub.size(), Delims))
            return static_cast<int>(at) + 1;
        // The next search starts Sub.size() past this match, so an occurrence overlapping it is
        // not tried. Once start passes S.size(), Find returns npos and the loop ends.
        start += Sub.size();
    }
    return 0;
}

bool StrHasChar(char Ch, std::string_view S)
{
    return S.find(Ch) != std::string_view::npos;
}

bool StrHasWord(std::string_view Word, std::string_view S)
{
    // Here only a space separates words.
    return StrWordPos(Word, S, CharSet(" ")) > 0;
}

std::string StrBefore(std::string_view Sub, std::string_view S, int Start)
{
    const size_t at = Find(Sub, S, StartIndex(Start), false);
    // Without a match the whole text comes back, while StrAfter returns empty.
    if (at == std::string_view::npos)
        return std::string(S);
    return std::string(S.substr(0, at));
}

std::string StrAfter(std::string_view Sub, std::string_view S, int Start)
{
    const size_t at = Find(Sub, S, StartIndex(Start), false);
    if (at == std::string_view::npos)
        return {};
    return std::string(S.substr(at + Sub.size()));
}

std::string StrBeforeLast(std::string_view Sub, std::string_view S)
{
    const int p = StrLastPos(Sub, S);
    if (p == 0)
        return std::string(S);
    // p - 1 is the 0-based index of the last match; "." in "a.b.c" gives p 4 and so "a.b".
    return std::string(S.substr(0, static_cast<size_t>(p - 1)));
}

std::string StrAfterLast(std::string_view Sub, std::string_view S)
{
    const int p = StrLastPos(Sub, S);
    if (p == 0)
        return {};
    return std::string(S.substr(static_cast<size_t>(p - 1) + Sub.size()));
}

std::string StrMid(std::string_view S, int Index, int Count)
{
    if (Count <= 0)
        return {};
    const size_t from = StartIndex(Index);
    if (from >= S.size())
        return {};
    // substr cuts Count at the text's end; StrMid("hello", 2, 10) gives "ello".
    return std::string(S.substr(from, static_cast<size_t>(Count)));
}

std::string StrCollapse(std::string_view S, char Ch)
{
    // Leading and trailing runs of Ch are dropped and each inner run shrinks to one; "--a---b-"
    // with '-' gives "a-b", and a text of only Ch gives empty.
    size_t first = 0;
    while (first < S.size() && S[first] == Ch)
        ++first;
    if (first == S.size())
        return {};
    size_t last = S.size();
    while (last > first && S[last - 1] == Ch)
        --last;
    std::string out;
    out.reserve(last - first);
    for (size_t i = first; i < last; ++i) {
        if (S[i] == Ch && !out.empty() && out.back() == Ch)
            continue;
        out.push_back(S[i]);
    }
    return out;
}

std::string StrKeepChars(std::string_view S, const CharSet& Chars)
{
    std::string out;
    for (char c : S)
        if (Chars.Has(c))
            out.push_back(c);
    return out;
}

std::string StrRemoveChars(std::string_view S, const CharSet& Chars)
{
    std::string out;
    for (char c : S)
        if (!Chars.Has(c))
            out.push_back(c);
    return out;
}

std::string StrRemoveChar(std::string_view S, char Ch)
{
    CharSet set;
    set.Add(Ch);
    return StrRemoveChars(S, set);
}

std::string StrUpper(std::string_view S)
{
    std::string out(S);
    for (char& c : out)
        c = Up(c);
    return out;
}

void StrReplaceNext(std::string_view Old, std::string_view New, std::string& S, bool WholeWord,
                    bool MatchCase, const CharSet& Delims, int& Pos)
{
    if (Old.empty()) {
        Pos = 0;
        return;
    }
    size_t from = StartIndex(Pos);
    while (true) {
        const size_t at = Find(Old, S, from, !MatchCase);
        if (at == std::string::npos) {
            Pos = 0;
            return;
        }
        if (!WholeWord || StandsAsWord(S, at, Old.size(), Delims)) {
            S.replace(at, Old.size(), New);
            // Pos becomes the 1-based position just after the insertion; replacing "ab" at index 2
            // by "xyz" gives Pos 6.
            Pos = static_cast<int>(at + New.size()) + 1;
            return;
        }
        // A match rejected as a word moves the search on by one character only, so overlapping
        // candidates are still tried, unlike in StrWordPos.
        from = at + 1;
    }
}

std::string StrReplaceAllEx(std::string_view Old, std::string_view New, std::string_view S,
                            bool WholeWord, bool MatchCase, const CharSet& Delims)
{
    std::string out(S);
    int pos = 1;
    // Each call resumes after the previous insertion, so a New that contains Old does not loop.
    // The loop stops once StrReplaceNext sets pos to 0, which happens at once for an empty Old.
    do {
        StrReplaceNext(Old, New, out, WholeWord, MatchCase, Delims, pos);
    } while (pos != 0);
    return out;
}

std::string StrReplaceAll(std::string_view Old, std::string_view New, std::string_view S)
{
    return StrReplaceAllEx(Old, New, S, false, true, CharSet());
}

} // namespace qen
