#pragma once

#include "ui/dialogs/PlainDialog.h"

class QLabel;
class QPushButton;
class TClickLabel;
class TDataFiles;
class TShell;

// The About window: the product's logo and version, and the maker's logo,
// which opens the maker's web site in the browser while the WebSite setting
// names one.
class TAboutForm final : public TPlainDialog {
    Q_OBJECT

public:
    TAboutForm(TDataFiles& files, TShell& shell, QWidget* parent = nullptr);

    // Shows the window modally; nothing while it is showing already.
    void ShowAbout();

    static constexpr QSize ClientSize{329, 232};

    QLabel* Image1() const { return image1_; }
    QLabel* Label1() const { return label1_; }
    TClickLabel* LogoImage() const { return logoImage_; }
    QPushButton* OkButton() const { return okButton_; }

protected:
    void FormShow() override;

private:
    void CreateControls();
    void LogoImageClick();

    TDataFiles& files_;
    TShell& shell_;

    QLabel* image1_ = nullptr;
    QLabel* label1_ = nullptr;
    TClickLabel* logoImage_ = nullptr;
    QPushButton* okButton_ = nullptr;
};
