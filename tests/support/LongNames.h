#pragma once
// Recordings with long names, as studies name them, and the check that a
// text shows such a name: whole, or its start and end around an ellipsis.
#include <string>

#include <QChar>
#include <QString>

namespace qen::test
{

// A recording's file name of the given length (at least 5), ending ".VOR".
inline std::string RecordingName(size_t length)
{
    const std::string base = "Subject_0123_supine_rest_2026-12-15_s2";
    std::string stem = base;
    for (int i = 0; stem.size() + 4 < length; ++i)
        stem += "_visit" + std::to_string(i);
    stem.resize(length - 4);
    return stem + ".VOR";
}

// word is name, or name's first and last characters (3 at least of each)
// around one ellipsis.
inline bool ShowsName(const QString& word, const QString& name)
{
    if (word == name)
        return true;
    const qsizetype dots = word.indexOf(QChar(0x2026));
    if (dots < 0 || word.count(QChar(0x2026)) != 1)
        return false;
    const QString head = word.left(dots), tail = word.mid(dots + 1);
    return head.size() >= 3 && tail.size() >= 3 && name.startsWith(head) && name.endsWith(tail);
}

} // namespace qen::test
