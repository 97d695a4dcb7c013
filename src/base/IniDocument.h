#pragma once
// An INI text file held in memory line by line. Sections and keys are found
// whatever their case, but every line keeps its own spelling, order, comments
// and line end, so a file that is read and saved unchanged stays byte for
// byte the same. Nothing reaches the disk until Save() is called, and Save()
// replaces the file in one step.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qen
{

// Writes content to path through a temporary file in the same folder that is
// renamed over path when complete, so a failure never leaves a truncated file.
bool ReplaceFileContents(const std::string& path, std::string_view content,
                         std::string* error = nullptr);

// Splits text into lines at LF; a CR before the LF belongs to the line end.
// lineEnds[i] is "\r\n", "\n" or "" (a last line without an end).
void SplitLines(std::string_view text, std::vector<std::string>& lines,
                std::vector<std::string>* lineEnds = nullptr);

// ASCII case-insensitive equality (section and key names).
bool SameName(std::string_view a, std::string_view b);

class IniDocument
{
  public:
    IniDocument() = default;

    // Reads the file; false (and an empty document) when it cannot be read.
    // The document remembers the name for Save() either way.
    bool Load(const std::string& path);
    // Replaces the content by text (no file involved).
    void Parse(std::string_view text);
    void Clear();

    const std::string& Path() const { return path_; }
    void SetPath(const std::string& path) { path_ = path; }

    // The whole document as it would be written.
    std::string Text() const;
    // Writes Text() to Path() in one step. The document stays unchanged.
    bool Save(std::string* error = nullptr);
    bool Modified() const { return modified_; }

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Raw value text (blanks around it removed), or nothing for a missing key.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    std::string ReadString(std::string_view section, std::string_view key,
                           const std::string& fallback) const;
    // A whole decimal number; fallback when missing or not a number.
    int64_t ReadInteger(std::string_view section, std::string_view key, int64_t fallback) const;
    // Non-zero integers are true; "true"/"false" are accepted as well.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    // Sets a key: an existing key line keeps its place and its key spelling;
    // a new key goes after the last key of its section, a new section after
    // the last non-blank line of the document.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int64_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value); // 1 or 0

    // "\r\n" or "\n": the end used for new lines (that of the first line read,
    // CR LF for a new document).
    const std::string& LineEnd() const { return newLineEnd_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }

  private:
    enum class Kind { Other, Section, Key };
    struct Line {
        std::string text; // the line as in the file, without its end
        std::string end;  // "\r\n", "\n" or ""
        Kind kind = Kind::Other;
        std::string name;      // section name, or key name (trimmed)
        size_t valueStart = 0; // Key: offset of the text after '='
    };

    static Line Classify(std::string text, std::string end);
    // Index of the key line, or -1.
    int FindKey(std::string_view section, std::string_view key) const;
    int FindSection(std::string_view section) const;
    void InsertLine(size_t at, std::string text);

    std::string path_;
    std::vector<Line> lines_;
    bool bom_ = false;
    std::string newLineEnd_ = "\r\n";
    bool modified_ = false;
};

} // namespace qen
