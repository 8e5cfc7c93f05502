#include "ui/About.h"

#include "ui/platform/GuiPlatform.h"

#include <QFrame>
#include <QIcon>
#include <QPushButton>
#include <QStyle>

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox()
{
    setObjectName("AboutBox");
    setWindowTitle(QStringLiteral("バージョン情報"));
    setFont(ProgramFont(13));
    MakeDialogFrame(this, 314, 165);

    // Two bevels: the outer one lowered, the inner one raised.
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SetBounds(Panel1, 8, 8, 297, 105);
    auto* inner = new QFrame(Panel1);
    inner->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // One pixel in on each side of Panel1: 297 - 2 = 295 wide and 105 - 2 = 103 high.
    SetBounds(inner, 1, 1, 295, 103);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName("ProgramIcon");
    SetBounds(ProgramIcon, 16, 16, 32, 32);
    ProgramIcon->setScaledContents(true);

    ProductName = new TLabel("ProductName", Panel1);
    SetBounds(ProductName, 64, 16, 128, 18);
    ProductName->SetText(QStringLiteral("すうゆうちょう"));
    Version = new TLabel("Version", Panel1);
    SetBounds(Version, 192, 40, 86, 18);
    Version->SetText(QStringLiteral("Version 1.01"));
    Copyright = new TLabel("Copyright", Panel1);
    SetBounds(Copyright, 8, 72, 7, 18);
    Copyright->SetText(QStringLiteral("X"));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName("OKButton");
    SetBounds(OKButton, 111, 122, 90, 31);
    OKButton->setDefault(true);
    OKButton->setFocus();
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

    FormCreate();
}

void TAboutBox::FormCreate() { Copyright->SetText(QStringLiteral("Copyright (C) 2026 数遊帳をつくるなかま")); }

void TAboutBox::ShowAbove(const QWidget* owner)
{
    // The button's icon doubles as the sign that the pictures are set, so later showings skip this
    // block.
    if (OKButton->icon().isNull()) {
        // The pictures wait for the first showing: most runs of the program never open the box.
        // At the screen's own density, so that a screen of twice the pixels gets the 64-pixel picture.
        ProgramIcon->setPixmap(::ProgramIcon().pixmap(QSize(32, 32), devicePixelRatioF()));
        OKButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    }
    // m_placed goes in by reference: ShowModeless sets it at the first showing, and after that the
    // box reopens where it was left.
    ShowModeless(this, owner, m_placed, [this, owner] { return CentredOn(owner, this); });
    OKButton->setFocus();
}

void TAboutBox::ApplyNotation(bool kanji)
{
    ProductName->SetText(NotationText { "すうゆうちょう", "数遊帳" }.In(kanji));
}

void TAboutBox::OKButtonClick() { close(); }
