#pragma once
// The about box: the product's name and version, and OK.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace varnelo {

class TVNAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TVNAboutForm(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* PNameLabel;
    QFrame* Bevel1;
    QFrame* Bevel2;
    QFrame* Bevel3;
    QPushButton* OKButton;

    // Every showing sets the label and centres OK.
    void FormShow();
    // Escape closes the box with the OK result, as Enter does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace varnelo
