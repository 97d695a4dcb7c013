/*
 * Runs the command-line tools pdftotext and pdfinfo on a PDF and parses what they print: plain
 * text, a page's words with their boxes, and the page count, title and page size. PrinterToFile
 * points the program's report printer at a PDF file for as long as it lives, and puts back the
 * previous format and file name when destroyed.
 */
#include "support/PdfTools.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include "platform/ReportOutput.h"

#include <gtest/gtest.h>

namespace qen::test
{

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The C locale keeps the tools' numbers and messages in one form, so the parsing below does
    // not depend on the machine's language.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    proc.setProcessEnvironment(env);
    proc.start(program, args);
    // The tool gets 30 seconds; a time-out or a non-zero exit is a test failure, but whatever was
    // printed is still returned.
    EXPECT_TRUE(proc.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(proc.exitCode(), 0) << program.toStdString() << ": "
                                  << proc.readAllStandardError().toStdString();
    return QString::fromUtf8(proc.readAllStandardOutput());
}

QString PdfText(const QString& pdf)
{
    // -layout keeps the page's columns and "-" writes to standard output. The ligature characters
    // U+FB00 to U+FB04 become their plain letters, so searching for "file" finds a word typeset
    // with an fi ligature.
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
        .replace(QChar(0xFB00), QStringLiteral("ff"))
        .replace(QChar(0xFB01), QStringLiteral("fi"))
        .replace(QChar(0xFB02), QStringLiteral("fl"))
        .replace(QChar(0xFB03), QStringLiteral("ffi"))
        .replace(QChar(0xFB04), QStringLiteral("ffl"));
}

PdfPage PdfWords(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    // -bbox prints HTML with the page size and a box for each word; -f and -l with the same number
    // limit it to that one page.
    const QString html =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), n,
                                              QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
    PdfPage out;
    static const QRegularExpression pageTag(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
    // Without a page tag the size stays at its default.
    if (const auto m = pageTag.match(html); m.hasMatch())
        out.size = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    static const QRegularExpression wordTag(QStringLiteral(
        R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re"));
    // Each word's box runs from (xMin, yMin) to (xMax, yMax), and its text is unescaped from HTML,
    // so "&amp;" becomes "&".
    for (auto it = wordTag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        out.words.push_back(
            {QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText(), QRectF(from, to)});
    }
    return out;
}

PdfInfo ReadPdfInfo(const QString& pdf)
{
    PdfInfo info;
    // pdfinfo prints "Key: value" lines; mid(6) skips "Pages:" or "Title:".
    for (const QString& line : RunTool(QStringLiteral("pdfinfo"), {pdf}).split('\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            info.pages = line.mid(6).trimmed().toInt();
        if (line.startsWith(QStringLiteral("Title:")))
            info.title = line.mid(6).trimmed();
        if (line.startsWith(QStringLiteral("Page size:"))) {
            // mid(10) skips "Page size:"; "595.28 x 841.89 pts" splits into 595.28, x, 841.89, and
            // so on, so parts 0 and 2 are width and height.
            const QStringList parts = line.mid(10).simplified().split(' ');
            info.width = parts.value(0).toDouble();
            info.height = parts.value(2).toDouble();
        }
    }
    return info;
}

// The current format and file name are saved before the printer is switched to PDF output.
PrinterToFile::PrinterToFile(const QString& file)
    : format_(platform::ReportPrinter().outputFormat()),
      name_(platform::ReportPrinter().outputFileName())
{
    platform::ReportPrinter().setOutputFormat(QPrinter::PdfFormat);
    platform::ReportPrinter().setOutputFileName(file);
}

PrinterToFile::~PrinterToFile()
{
    // The file name is restored first and the format last, because Qt can change the output format
    // when the file name is set, and the saved format must be the one that stands.
    platform::ReportPrinter().setOutputFileName(name_);
    platform::ReportPrinter().setOutputFormat(format_);
}

} // namespace qen::test
