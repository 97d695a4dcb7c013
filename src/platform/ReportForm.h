#pragma once
// A printed report as plain data: paper, margins and the elements of the page
// at the positions the report layouts give (screen pixels of the form at 96
// per inch, or millimetres, measured from the page's top left corner).
// ReportRenderer lays the form out on a page and paints it; ReportOutput.h
// sends it to a printer, a PDF file or the print preview.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <QColor>
#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QPaintDevice;
class QFont;

namespace qen::platform
{

// Raised when a report cannot be laid out, drawn or written; what() says what
// failed in words fit for a message box.
class ReportError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

enum class ReportPaper { A4, Letter };

// The paper of the report forms: 0 chooses A4, every other value Letter.
ReportPaper PaperForReportFormat(int32_t reportFormat);

// Paper size in millimetres (portrait).
QSizeF PaperSizeMm(ReportPaper paper);

// Units of the positions in a form.
enum class ReportUnit {
    FormPixel, // a screen pixel of the form designer, 1/96 inch
    Millimetre,
};

struct ReportMargins {
    double top = 15.0; // millimetres
    double bottom = 20.0;
    double left = 21.5;
    double right = 18.0;
};

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pixels = 13.0; // height of the em in form pixels (96 per inch)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool fixedPitch = false; // prefer a monospaced substitute
    QColor colour = Qt::black;

    // Sizes given in points (1/72 inch) or in form pixels.
    static ReportFont Points(const QString& family, double points, bool bold = false,
                             bool underline = false);
    static ReportFont Pixels(const QString& family, double pixels, bool bold = false,
                             bool underline = false);
    ReportFont& Colour(const QColor& c)
    {
        colour = c;
        return *this;
    }
};

// Which pages an element appears on.
enum class ReportBand {
    PageHead,  // every page (logo strip, program line, title)
    FirstPage, // the first page only (charts, boxes, one-page content)
    PageFoot,  // every page (bottom rule, date and time of printing)
};

// A line of text. With a zero width the box grows from the edge that the
// alignment names (left edge for left, right edge for right, centre for
// centre); with a zero height it is one line high. Text is never cut: with
// shrinkToFit a text wider than a box of non-zero width is drawn in a font
// just small enough to fit it, otherwise it runs on beyond the box.
struct ReportLabel {
    QString text;
    QRectF box;
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    QColor background = Qt::transparent;
    bool shrinkToFit = false;
};

// The date and time of printing, drawn like a label.
struct ReportDateTime {
    QRectF box;
    ReportFont font;
    Qt::Alignment align = Qt::AlignRight | Qt::AlignTop;
};

enum class ReportShapeKind {
    Rectangle,
    HorizontalLine, // through the vertical middle of the box
    VerticalLine,   // through the horizontal middle of the box
};

struct ReportShape {
    ReportShapeKind kind = ReportShapeKind::Rectangle;
    QRectF box;
    double penWidth = 1.0; // form pixels; 0 draws no outline
    QColor penColour = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor fill = Qt::transparent; // rectangles only
};

// A chart drawn by the chart layer. The painter's unit is one form pixel
// (1/96 inch, scaled with the page), the rectangle is the chart's box in
// those units and painting is clipped to it. Every output device of the
// reports works at 96 dots per inch, so fonts given in points come out at
// their screen size relative to the chart.
using ReportDrawFunction = std::function<void(QPainter&, const QRectF&)>;

struct ReportChart {
    QRectF box;
    ReportDrawFunction draw;
};

struct ReportTableColumn {
    double left = 0; // page position, form units
    double width = 0;
    Qt::Alignment align = Qt::AlignLeft;
};

// Rows of text in columns. Rows that do not fit above box.bottom() continue
// on further pages, where the table starts at continuedTop (the box's own top
// when negative) and repeats its head.
struct ReportTable {
    QRectF box;
    double continuedTop = -1.0;
    std::vector<ReportTableColumn> columns;
    QStringList head;              // one text per column; empty: no head row
    std::vector<QStringList> rows; // one text per column
    ReportFont headFont;
    ReportFont font;
    double rowHeight = 0;                    // form units; 0: the font's line spacing
    QColor headBackground = Qt::transparent; // a bar behind the head row
    double headRuleWidth = 0;                // a rule under the head row; 0: none
};

using ReportItem = std::variant<ReportLabel, ReportDateTime, ReportShape, ReportChart, ReportTable>;

struct ReportElement {
    ReportBand band = ReportBand::FirstPage;
    ReportItem item;
};

struct ReportForm {
    // The report's name, no other report's: the preview window's and the
    // print job's title, the PDF's title and the file a print proposes.
    QString caption;
    ReportPaper paper = ReportPaper::A4;
    ReportUnit unit = ReportUnit::FormPixel;
    ReportMargins margins;
    std::vector<ReportElement> elements; // drawn in this order

    ReportForm& Add(ReportItem item, ReportBand band = ReportBand::FirstPage)
    {
        ReportElement& e = elements.emplace_back();
        e.band = band;
        e.item = std::move(item);
        return *this;
    }
};

// Form pixels per form unit.
double FormPixelsPerUnit(ReportUnit unit);

// How wide a text is set in a font, form pixels (as a label measures it).
double ReportTextWidth(const QString& text, const ReportFont& font);

// How a form lies on its paper: positions are taken in form pixels from the
// page corner; content that would reach outside the margins is scaled down
// evenly (and centred across) so that all of it lies inside them.
struct ReportPageLayout {
    QSizeF pageSize;    // form pixels
    QRectF printable;   // page less the margins, form pixels
    QRectF content;     // what the elements cover on any page, form pixels
    double scale = 1.0; // form pixels -> page form pixels
    QPointF offset;     // page position of form pixel (0, 0) after scaling
    int pageCount = 1;

    QPointF Map(const QPointF& formPixel) const { return offset + formPixel * scale; }
    QRectF Map(const QRectF& r) const { return {Map(r.topLeft()), r.size() * scale}; }
};

struct ReportRenderOptions {
    QDateTime printTime = QDateTime::currentDateTime(); // what the date-time elements show
};

// Text of a date-time element.
QString ReportDateTimeText(const QDateTime& t);

// Lays out and paints a form. Throws ReportError on a form that cannot be
// laid out (a table whose box holds no row) and lets an exception of a chart's
// draw function pass.
class ReportRenderer
{
  public:
    explicit ReportRenderer(const ReportForm& form, ReportRenderOptions options = {});
    ReportRenderer(ReportForm&&, ReportRenderOptions = {}) = delete; // keeps a reference

    const ReportPageLayout& Layout() const { return layout_; }
    int PageCount() const { return layout_.pageCount; }
    // Where element i of the form lies (form pixels, before the page layout):
    // what its text, line or box covers on the first page.
    QRectF ElementRect(std::size_t i) const;

    // Paints page `page` (0-based) of the form onto a painter whose device
    // shows the whole paper with its origin at the page's top left corner.
    void PaintPage(QPainter& painter, int page) const;

  private:
    struct TablePlan {
        std::size_t element;
        std::vector<std::size_t> firstRowOfPage; // index of the first row on each page
        double rowHeight;
        double headHeight;
    };

    QRectF ItemExtent(const ReportItem& item) const;
    void PaintLabel(QPainter& p, const QString& text, const QRectF& box, ReportFont font,
                    Qt::Alignment align, const QColor& background, bool shrinkToFit) const;
    void PaintTable(QPainter& p, const ReportTable& t, const TablePlan& plan, int page) const;

    const ReportForm& form_;
    ReportRenderOptions options_;
    ReportPageLayout layout_;
    std::vector<TablePlan> tables_;
};

} // namespace qen::platform
