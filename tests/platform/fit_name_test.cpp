// ctest-labels: screens report
// A text naming a recording, fitted to its room as screens and reports fit
// it: the name gives way in its middle, as little as it must, and the rest
// of the text stays whole.
#include <cstdlib>

#include <QChar>
#include <QString>

#include <gtest/gtest.h>

#include "platform/FitName.h"

namespace qen
{
namespace
{

using platform::FitName;

// Every character one unit wide: room 104 holds 100 (a little is kept to
// spare for a printer's wider glyphs). The rooms below lie between whole
// counts, clear of rounding.
double Units(const QString& t)
{
    return double(t.size());
}

const QString Name = QStringLiteral("Subject_0123_supine_rest_2026-12-15_s2_visit0.VOR"); // 49
const QString Text = QStringLiteral("Histogram of ") + Name + QStringLiteral(" from 0 to 400 s");

TEST(FitName, ShortensOnlyTheNameAndOnlyAsMuchAsItMust)
{
    struct Case {
        const char* what;
        double room; // in units, before the spare
        QString text, name;
        bool shortened;
    };
    const Case cases[] = {
        {"fits", 104, Text, Name, false},
        {"fits with little to spare", (Text.size() + 0.2) * 1.04, Text, Name, false},
        {"one too long", (Text.size() - 0.5) * 1.04, Text, Name, true},
        {"half the room", 52, Text, Name, true},
        {"no name in the text", 10, Text, QStringLiteral("other.VOR"), false},
        {"no name given", 10, Text, QString(), false},
        {"the name alone", 21.3, Name, Name, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString fitted = FitName(c.text, c.name, Units, c.room);
        if (!c.shortened) {
            EXPECT_EQ(fitted, c.text);
            continue;
        }
        const qsizetype at = c.text.indexOf(c.name);
        const QString before = c.text.left(at), after = c.text.mid(at + c.name.size());
        ASSERT_TRUE(fitted.startsWith(before)) << fitted.toStdString();
        ASSERT_TRUE(fitted.endsWith(after)) << fitted.toStdString();
        const QString shown =
            fitted.mid(before.size(), fitted.size() - before.size() - after.size());
        ASSERT_EQ(shown.count(QChar(0x2026)), 1);
        const qsizetype dots = shown.indexOf(QChar(0x2026));
        EXPECT_TRUE(c.name.startsWith(shown.left(dots)));
        EXPECT_TRUE(c.name.endsWith(shown.mid(dots + 1)));
        // Its middle: the two parts differ by one character at most.
        EXPECT_LE(std::abs(dots - (shown.size() - dots - 1)), 1);
        EXPECT_LE(Units(fitted) * 1.04, c.room);
        EXPECT_GT((Units(fitted) + 1) * 1.04, c.room) << "one more character would fit";
    }
}

TEST(FitName, NothingButTheRestLeavesAnEllipsis)
{
    EXPECT_EQ(FitName(Text, Name, Units, 5), QStringLiteral("Histogram of \u2026 from 0 to 400 s"));
}

// A character outside the basic plane is two UTF-16 units: it is kept whole
// or left out, never cut in half.
TEST(FitName, NeverSplitsACharacter)
{
    QString name;
    for (int i = 0; i < 40; ++i)
        name += QString::fromUcs4(U"\U0001F600");
    for (double room = 3; room < 60; room += 1) {
        SCOPED_TRACE(room);
        const QString fitted = FitName(name, name, Units, room);
        for (qsizetype i = 0; i < fitted.size(); ++i) {
            if (fitted[i].isHighSurrogate()) {
                EXPECT_TRUE(i + 1 < fitted.size() && fitted[i + 1].isLowSurrogate());
            }
            if (fitted[i].isLowSurrogate()) {
                EXPECT_TRUE(i > 0 && fitted[i - 1].isHighSurrogate());
            }
        }
    }
}

} // namespace
} // namespace qen
