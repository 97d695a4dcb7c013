#pragma once
// The About box shown by every window's About command.
#include <QDialog>

class QLabel;

namespace qen
{

// Where the hyperlink labels point (a placeholder of our own).
inline constexpr const char* MakerWebSite = "https://qen-analysis.example.org/";

class TAboutBox : public QDialog
{
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent = nullptr);
    void FormCreate();

    QLabel* LabelPrgName = nullptr;
    QLabel* LabelPrg = nullptr;
    QLabel* LabelVer = nullptr;
    QLabel* PhysMem = nullptr;
    QLabel* FreeRes = nullptr;
    QLabel* Picture = nullptr;
    QLabel* LinkLabel = nullptr;
};

void ShowAboutBox();

// The memory captions shared by the About box and the start-up panel.
QString PhysMemText();
QString FreeResText();

} // namespace qen
