/*
 * Holds an INI text as a list of lines, each with its text, its own line end and what it is: a
 * section header, a key line or anything else. Load or Parse splits the text with SplitLines, and
 * Classify tags each line. Reads go through FindKey, which walks the lines tracking the current
 * section. Writes edit a key line in place or insert new lines through InsertLine and set the
 * modified flag. Text joins the lines back unchanged for Save, which writes them with
 * ReplaceFileContents.
 */
#include "base/IniDocument.h"

#include "base/CompilerQuirks.h"
#include "base/FileIO.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "base/NumText.h"

namespace qen
{

namespace
{

// The UTF-8 byte order mark; Parse strips it and Text writes it back.
constexpr std::string_view Bom = "\xEF\xBB\xBF";

// Only spaces and tabs count as blanks; SplitLines has already taken off a CR that comes before an
// LF.
std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Only ASCII letters change, so SameName compares all other bytes exactly.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlankLine(std::string_view s)
{
    return TrimBlanks(s).empty();
}

// A value must stay on its line.
std::string OneLine(std::string_view value)
{
    // Each CR or LF becomes a space, so "a\r\nb" is stored as "a  b".
    std::string out(value);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

} // namespace

bool ReplaceFileContents(const std::string& path, std::string_view content, std::string* error)
{
    const FileStatus st = WriteFileAtomic(path, content);
    // error is filled only on failure, and only when the caller passed one.
    if (!st.ok && error)
        *error = st.message;
    return st.ok;
}

void SplitLines(std::string_view text, std::vector<std::string>& lines,
                std::vector<std::string>* lineEnds)
{
    // Empty text gives no lines, and a final LF adds no empty last line: "a\r\nb\n" gives lines
    // "a" and "b" with ends "\r\n" and "\n".
    lines.clear();
    if (lineEnds)
        lineEnds->clear();
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            lines.emplace_back(text.substr(pos));
            if (lineEnds)
                lineEnds->emplace_back();
            break;
        }
        size_t end = nl;
        // The end > pos test keeps an empty line ("\n") from looking at the previous line's last
        // byte.
        const bool cr = end > pos && text[end - 1] == '\r';
        if (cr)
            --end;
        lines.emplace_back(text.substr(pos, end - pos));
        if (lineEnds)
            lineEnds->emplace_back(cr ? "\r\n" : "\n");
        pos = nl + 1;
    }
}

bool SameName(std::string_view a, std::string_view b)
{
    // Different lengths never match.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

IniDocument::Line IniDocument::Classify(std::string text, std::string end)
{
    Line line;
    line.text = std::move(text);
    line.end = std::move(end);
    const std::string_view t = TrimBlanks(line.text);
    // Blank and comment lines stay Kind::Other with no name.
    if (t.empty() || t.front() == ';' || t.front() == '#')
        return line;
    // A line starting with '[' is never a key, even with an '='. "[ Main ]" names section "Main",
    // while "[Main" without ']' stays Other.
    if (t.front() == '[') {
        const size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.kind = Kind::Section;
            line.name = std::string(TrimBlanks(t.substr(1, close - 1)));
        }
        return line;
    }
    // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c".
    const size_t eq = line.text.find('=');
    if (eq == std::string::npos)
        return line;
    const std::string_view key = TrimBlanks(std::string_view(line.text).substr(0, eq));
    if (key.empty())
        return line;
    line.kind = Kind::Key;
    line.name = std::string(key);
    line.valueStart = eq + 1;
    return line;
}

void IniDocument::Clear()
{
    lines_.clear();
    bom_ = false;
    // path_ is left alone, so Parse and a failed Load keep the save target.
    newLineEnd_ = "\r\n";
    modified_ = false;
}

void IniDocument::Parse(std::string_view text)
{
    Clear();
    if (text.substr(0, Bom.size()) == Bom) {
        bom_ = true;
        text.remove_prefix(Bom.size());
    }
    std::vector<std::string> texts, ends;
    SplitLines(text, texts, &ends);
    lines_.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        lines_.push_back(Classify(std::move(texts[i]), std::move(ends[i])));
    // The first line that has an end decides: "a=1\nb=2" makes new lines end in "\n". A text with
    // no line end keeps the CR LF from Clear.
    for (const Line& l : lines_)
        if (!l.end.empty()) {
            newLineEnd_ = l.end;
            break;
        }
}

bool IniDocument::Load(const std::string& path)
{
    // path_ is set before opening, so Save after a failed Load creates that file.
    path_ = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Clear();
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        Clear();
        return false;
    }
    Parse(ss.str());
    return true;
}

std::string IniDocument::Text() const
{
    std::string out;
    if (bom_)
        out.append(Bom);
    for (const Line& l : lines_) {
        out += l.text;
        out += l.end;
    }
    return out;
}

bool IniDocument::Save(std::string* error)
{
    if (path_.empty()) {
        if (error)
            *error = "No file name for the settings.";
        return false;
    }
    if (!ReplaceFileContents(path_, Text(), error))
        return false;
    // modified_ stays set when the write fails, so the caller can try again.
    modified_ = false;
    return true;
}

int IniDocument::FindSection(std::string_view section) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, section))
            return static_cast<int>(i);
    return -1;
}

int IniDocument::FindKey(std::string_view section, std::string_view key) const
{
    // Keys above the first header are never found. Sections with the same name are all searched,
    // and the first matching key line wins.
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.kind == Kind::Section)
            inSection = SameName(l.name, section);
        else if (inSection && l.kind == Kind::Key && SameName(l.name, key))
            return static_cast<int>(i);
    }
    return -1;
}

bool IniDocument::SectionExists(std::string_view section) const
{
    return FindSection(section) >= 0;
}

bool IniDocument::ValueExists(std::string_view section, std::string_view key) const
{
    return FindKey(section, key) >= 0;
}

std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view key) const
{
    const int i = FindKey(section, key);
    if (i < 0)
        return std::nullopt;
    const Line& l = lines_[static_cast<size_t>(i)];
    // Everything after '=' is the value, including text such as "1 ; note" in "a = 1 ; note".
    return std::string(TrimBlanks(std::string_view(l.text).substr(l.valueStart)));
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key,
                                    const std::string& fallback) const
{
    auto v = Value(section, key);
    return v ? *v : fallback;
}

int64_t IniDocument::ReadInteger(std::string_view section, std::string_view key,
                                 int64_t fallback) const
{
    auto v = Value(section, key);
    if (!v)
        return fallback;
    // "12" and " -3 " parse, but "1.5" or "0x10" give the fallback.
    auto n = TryParseInteger(*v);
    return n ? *n : fallback;
}

bool IniDocument::ReadBool(std::string_view section, std::string_view key, bool fallback) const
{
    auto v = Value(section, key);
    if (!v)
        return fallback;
    // "2" is true, "0" false and "TRUE" true. "yes" gives the fallback.
    if (auto n = TryParseInteger(*v))
        return *n != 0;
    if (SameName(*v, "true"))
        return true;
    if (SameName(*v, "false"))
        return false;
    return fallback;
}

void IniDocument::InsertLine(size_t at, std::string text)
{
    // The line before a new line needs an end of its own.
    if (at > 0 && lines_[at - 1].end.empty())
        lines_[at - 1].end = newLineEnd_;
    // at must be at most the line count. The inserted line always gets newLineEnd_, even when it
    // becomes the last line.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                  Classify(std::move(text), newLineEnd_));
}

void IniDocument::WriteString(std::string_view section, std::string_view key,
                              std::string_view value)
{
    const std::string v = OneLine(value);
    const int i = FindKey(section, key);
    if (i >= 0) {
        Line& l = lines_[static_cast<size_t>(i)];
        // Everything up to and including '=' is kept: "Size = 10" written with "20" becomes "Size
        // =20". An identical value leaves modified_ unchanged.
        std::string text = l.text.substr(0, l.valueStart) + v;
        if (text != l.text) {
            l.text = std::move(text);
            modified_ = true;
        }
        return;
    }
    const std::string keyLine = std::string(key) + "=" + v;
    const int s = FindSection(section);
    if (s >= 0) {
        // The key goes after the last key line of the first section with that name, or right after
        // the header when the section has none. Comments after that key stay below it.
        size_t at = static_cast<size_t>(s) + 1;
        for (size_t j = at; j < lines_.size() && lines_[j].kind != Kind::Section; ++j)
            if (lines_[j].kind == Kind::Key)
                at = j + 1;
        InsertLine(at, keyLine);
    } else {
        size_t at = lines_.size();
        // Trailing blank lines stay at the end, after the new section.
        while (at > 0 && IsBlankLine(lines_[at - 1].text))
            --at;
        QEN_GCC12_STRING_COPY_BEGIN
        InsertLine(at, "[" + std::string(section) + "]");
        QEN_GCC12_STRING_COPY_END
        InsertLine(at + 1, keyLine);
    }
    modified_ = true;
}

void IniDocument::WriteInteger(std::string_view section, std::string_view key, int64_t value)
{
    WriteString(section, key, std::to_string(value));
}

void IniDocument::WriteBool(std::string_view section, std::string_view key, bool value)
{
    // ReadBool reads 1 and 0 back through its integer path.
    WriteString(section, key, value ? "1" : "0");
}

} // namespace qen
