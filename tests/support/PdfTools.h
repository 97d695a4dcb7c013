#pragma once
// The PDF files of the tests: the program's printer writing them, and a look
// into them with poppler's command-line tools.
#include <vector>

#include <QPrinter>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace qen::test
{

// The program's printer writing PDF files into file, put back after.
class PrinterToFile
{
  public:
    explicit PrinterToFile(const QString& file);
    ~PrinterToFile();
    PrinterToFile(const PrinterToFile&) = delete;
    PrinterToFile& operator=(const PrinterToFile&) = delete;

  private:
    QPrinter::OutputFormat format_;
    QString name_;
};

// Runs a program (LC_ALL=C) and returns its standard output; a failure to
// run or a non-zero exit fails the current test.
QString RunTool(const QString& program, const QStringList& args);

// The text of a PDF (pdftotext -layout), with the ligatures some fonts
// write ("\uFB01" for "fi") spelled out.
QString PdfText(const QString& pdf);

// A word of a PDF page and the box it covers (points from the top left).
struct PdfWord {
    QString text;
    QRectF box;
};
// The words of one page (1-based; pdftotext -bbox) in reading order, and
// the page's size in points.
struct PdfPage {
    std::vector<PdfWord> words;
    QSizeF size;
};
PdfPage PdfWords(const QString& pdf, int page = 1);

struct PdfInfo {
    int pages = 0;
    double width = 0, height = 0; // points
    QString title;                // the document's title: the report's name
};
PdfInfo ReadPdfInfo(const QString& pdf);

} // namespace qen::test
