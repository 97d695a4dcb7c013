#pragma once
// Looking into PDF files the tests wrote, with poppler's command-line tools.
#include <QString>
#include <QStringList>

namespace qen::test
{

// Runs a program (LC_ALL=C) and returns its standard output; a failure to
// run or a non-zero exit fails the current test.
QString RunTool(const QString& program, const QStringList& args);

// The text of a PDF (pdftotext -layout), with the ligatures some fonts
// write ("\uFB01" for "fi") spelled out.
QString PdfText(const QString& pdf);

struct PdfInfo {
    int pages = 0;
    double width = 0, height = 0; // points
};
PdfInfo ReadPdfInfo(const QString& pdf);

} // namespace qen::test
