#pragma once
// The display-profile dialog: one page per kind of window plus the System
// page. Only the page named by PreferencesPage is shown; only the Custom
// profile can be confirmed (the System page always can).
#include <functional>
#include <map>
#include <string>

#include <QDialog>
#include <QFrame>

#include "settings/ProfileSlots.h"
#include "settings/SystemSettings.h"

class QTabWidget;
class QPushButton;
class QLineEdit;
class QButtonGroup;
class QComboBox;
class QCheckBox;
class QLabel;

namespace qen
{

// A small colour swatch holding a raw profile colour value.
class TColourEdit : public QFrame
{
    Q_OBJECT
  public:
    explicit TColourEdit(QWidget* parent = nullptr);
    int64_t colour() const { return value_; }
    void setColour(int64_t value);

  private:
    int64_t value_ = 0;
};

// What the Time Diagram page previews on the main window while Custom is current.
class ProfilePreview
{
  public:
    virtual ~ProfilePreview() = default;
    virtual void PreviewSeriesColour(int series, int64_t colour) = 0; // 1 RRI, 2..5 SBP..PP
    virtual void PreviewPanelColour(int64_t colour) = 0;              // chart colour + gradient end
    virtual void PreviewGradientStart(int64_t colour) = 0;
    virtual void PreviewGradientVisible(bool visible) = 0;
    virtual void PreviewGradientDirection(int direction) = 0;
    virtual void PreviewGridColour(int64_t colour) = 0;
    virtual void PreviewAxisColour(int64_t colour) = 0;
    virtual void PreviewMarkerColour(int marker, int64_t colour) = 0; // 1, 2
    virtual void PreviewCursorColour(int64_t colour) = 0;
    virtual void PreviewSegmentColour(int64_t colour) = 0;
    virtual void PreviewRRIPenWidth(int width) = 0;
};

class TDesktopForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TDesktopForm(QWidget* parent = nullptr);
    ~TDesktopForm() override;

    // Runs the activation steps and shows the dialog modally:
    // 1 = OK, 2 = Cancel (also the close box).
    int ShowModal();

    // Fills the controls of a profile page from a profile.
    void FillPage(int page, const ProfileRecord& profile);
    // The control values of a page in slot-table order.
    std::vector<int64_t> PageValues(int page) const;

    void FillSystemPage(const SystemPageValues& v);
    SystemPageValues ReadSystemPage() const;

    void setPreview(ProfilePreview* preview) { preview_ = preview; }
    bool livePreview() const { return LivePreview; }

    QWidget* control(const char* name) const;

    // Handlers with the names of the form.
    void FormCreate();
    void ButtonOKClick();
    void InicializirajCl();
    void ColourButtonClick(const SlotBinding& binding);
    void CheckRGClick();
    void ResultsDirButton1Click();

  private:
    void BuildProfilePage(int page, QWidget* sheet);
    void BuildSystemPage(QWidget* sheet);
    void ApplyPreview(const SlotBinding& binding, int64_t colour);

    QTabWidget* PageControl1 = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QLineEdit* ResultsDirEdit = nullptr;
    QButtonGroup* RadioGroup3 = nullptr;
    QButtonGroup* RadioGroup1 = nullptr;
    QLineEdit* TXTextEdit = nullptr;
    QLineEdit* OUTTextEdit = nullptr;
    std::map<std::string, QWidget*> controls_;
    ProfilePreview* preview_ = nullptr;
    bool LivePreview = false;
};

// The one dialog, created at start-up.
extern TDesktopForm* DesktopForm;

// The Preferences protocol of every window: show the window's page filled
// from the current profile; unless Cancel, make Custom current and apply it;
// redraw either way. Returns the dialog's result (1 OK, 2 Cancel).
int RunPreferences(int page, const std::function<void()>& applyProfile,
                   const std::function<void()>& redraw);

// The System command's dialog part: fills page 4 (CurrentSystemPage), shows
// it and, unless Cancel, stores what it shows (StoreSystemPage). Returns
// true when confirmed.
bool RunSystemPage();

} // namespace qen
