/*
 * Walks the lines of a text held in memory, handing out views into that text rather than copies,
 * so the text must outlive every line returned.
 */
#include "import/TextLines.h"

namespace qen::convert
{

std::string_view TextLines::Next()
{
    if (AtEnd())
        return {};
    const size_t start = pos_;
    size_t i = pos_;
    while (i < text_.size() && text_[i] != '\n' && text_[i] != '\r')
        ++i;
    std::string_view line = text_.substr(start, i - start);
    if (i < text_.size()) {
        // CR LF is one line end, and a lone CR or LF is one end too, so "a\r\rb" gives "a", "" and
        // "b".
        if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n')
            i += 2;
        else
            i += 1;
    }
    pos_ = i;
    return line;
}

int64_t CountLines(std::string_view text, int64_t upTo)
{
    TextLines reader(text);
    int64_t n = 0;
    // Stops at upTo, so the whole text is not walked when only a minimum matters.
    while (n < upTo && !reader.AtEnd()) {
        reader.Next();
        ++n;
    }
    return n;
}

void TextLines::Skip(int64_t n)
{
    for (int64_t k = 0; k < n && !AtEnd(); ++k)
        Next();
}

} // namespace qen::convert
