/*
 * Builds a small modal box of fixed size with an icon, the product line, three ruled lines and one
 * button. The constructor places everything, and each showing first runs FormShow, which sets the
 * product line and centres the button.
 */
#include "app/VNAboutForm.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "app/Widgets.h"
#include "platform/ErrorBox.h"

namespace varnelo {

TVNAboutForm::TVNAboutForm(QWidget* parent) : QDialog(parent) {
    setObjectName("VNAboutForm");
    setWindowTitle("Info");
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(343, 253);

    Image1 = Named<QLabel>("Image1", this);
    Image1->setGeometry(15, 15, 43, 37);
    Image1->setPixmap(QIcon(":/varnelo/varnelo-32.png").pixmap(32, 32));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    PNameLabel = Named<QLabel>("PNameLabel", this);
    PNameLabel->move(65, 15);

    int index = 0;
    // index names the bevel before tops[index++] moves it on, so the three lines lie at 55, 170
    // and 200.
    for (QFrame** bevel : {&Bevel1, &Bevel2, &Bevel3}) {
        constexpr int tops[] = {55, 170, 200};
        *bevel = new QFrame(this);
        (*bevel)->setObjectName(QStringLiteral("Bevel%1").arg(index + 1));
        (*bevel)->setFrameShape(QFrame::HLine);
        (*bevel)->setFrameShadow(QFrame::Sunken);
        (*bevel)->setGeometry(8, tops[index++], 328, 5);
    }

    OKButton = Named<QPushButton>("OKButton", "OK", this);
    OKButton->setGeometry(0, 216, 95, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TVNAboutForm::FormShow() {
    PNameLabel->setText("Varnelo Version 1.0 beta 4");
    PNameLabel->adjustSize();
    // (343 - 95) / 2 puts the button at x = 124; the 0 from the constructor holds only until then.
    OKButton->move((width() - OKButton->width()) / 2, OKButton->y());
}

// QDialog also sends the title bar's close button here, so that way out gives Accepted too.
void TVNAboutForm::reject() { accept(); }

void TVNAboutForm::showEvent(QShowEvent* event) {
    Guarded([this] { FormShow(); });
    QDialog::showEvent(event);
}

}  // namespace varnelo
