#pragma once
// The two start-up panels shown until a recording is loaded: the program's
// identity with its memory figures, and which module to use.
#include <QFrame>

class QLabel;

namespace qen
{

class TUvodPanel : public QFrame
{
    Q_OBJECT
  public:
    explicit TUvodPanel(QWidget* parent = nullptr);
    // Fills the labels (NapisiUvod).
    void NapisiUvod();

    QLabel* LabelPrgName = nullptr;
    QLabel* LabelPrg = nullptr;
    QLabel* LabelLogo = nullptr;
    QLabel* LabelVer = nullptr;
    QLabel* PhysMem = nullptr;
    QLabel* FreeRes = nullptr;
    QLabel* Picture = nullptr;
};

class TUvod1Panel : public QFrame
{
    Q_OBJECT
  public:
    explicit TUvod1Panel(QWidget* parent = nullptr);
    void Fill();

    QLabel* Label49 = nullptr;
    QLabel* Picture = nullptr;
};

// The module hint of the second panel.
QString ModuleHintText();

} // namespace qen
