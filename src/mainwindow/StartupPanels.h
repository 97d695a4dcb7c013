#pragma once
// The two start-up panels shown until a recording is loaded: the program's
// identity with its memory figures, and which module to use.
#include <QFrame>

class QLabel;

namespace qen
{

class TIntroPanel : public QFrame
{
    Q_OBJECT
  public:
    explicit TIntroPanel(QWidget* parent = nullptr);
    // Fills the labels (WriteIntro).
    void WriteIntro();

    QLabel* LabelPrgName = nullptr;
    QLabel* LabelPrg = nullptr;
    QLabel* LabelLogo = nullptr;
    QLabel* LabelVer = nullptr;
    QLabel* PhysMem = nullptr;
    QLabel* FreeRes = nullptr;
    QLabel* Picture = nullptr;
};

class TIntroHintPanel : public QFrame
{
    Q_OBJECT
  public:
    explicit TIntroHintPanel(QWidget* parent = nullptr);
    void Fill();

    QLabel* Label49 = nullptr;
    QLabel* Picture = nullptr;
};

// The module hint of the second panel.
QString ModuleHintText();

} // namespace qen
