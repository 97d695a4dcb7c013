#pragma once
// The "Information" window that names the example file of the format a
// chosen file should have had.
#include <array>
#include <string>

#include <QDialog>

class QLabel;

namespace qen
{

class TExForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TExForm(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Picture = nullptr;
};

// Fills the window for a file that is not of formatName (examples for the
// flavours 'c', 'd', 'h', 'i') and shows it modally. The window lives for
// the program; ExFormInstance gives it (tests look at its labels).
void ExMessage(bool isPlaceholder, const std::string& formatName, const std::string& extra,
               const std::array<std::string, 4>& examples);
TExForm& ExFormInstance();
// Drops the window (tests; the program keeps it to the end).
void DestroyExForm();

} // namespace qen
