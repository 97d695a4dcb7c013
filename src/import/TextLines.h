#pragma once
// The lines of a text held in memory, as the converters read their files.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qen::convert
{

// Walks the lines of a text; a line ends with LF, CR LF or a lone CR. A last
// line without an end is a line; the end of the text after a line end is not.
class TextLines
{
  public:
    explicit TextLines(std::string_view text) : text_(text) {}
    bool AtEnd() const { return pos_ >= text_.size(); }
    // The next line without its end; empty at the end of the text.
    std::string_view Next();
    // Reads and drops up to n lines.
    void Skip(int64_t n);

  private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Lines of a text, counting no further than upTo.
int64_t CountLines(std::string_view text, int64_t upTo);

} // namespace qen::convert
